// A row's place in the plan's tree, before its name: indented by its level,
// the fold's ▸/▾ on a summary, then its WBS code. Drawn only once the plan
// has summaries, so a flat plan's rows look as they always did. A plain
// function of its row, with no state of its own: a long outlined list
// draws one per row, and a leaf's is a single element.
import { h, type FunctionalComponent, type PropType } from 'vue'
import type { Task } from '@frame/api/types'
import type { TreeRow } from './tree'
import './outline_mark.css'

/** Pixels of indent per level. */
export const INDENT = 14

type Props = { row: TreeRow<Task> }
type Events = { fold: [id: number] }

const stop = (event: Event) => event.stopPropagation()

const OutlineMark: FunctionalComponent<Props, Events> = ({ row }, { emit }) => {
  const indent = { paddingLeft: `${row.level * INDENT}px` }
  if (!row.is_summary)
    return h('span', { class: 'outline-mark outline-leaf wbs-code', style: indent }, row.wbs)
  return h('span', { class: 'outline-mark', style: indent }, [
    h(
      'button',
      {
        type: 'button',
        class: 'outline-toggle',
        title: row.collapsed ? '展开' : '折叠',
        'aria-expanded': !row.collapsed,
        onClick: (event: MouseEvent) => {
          stop(event)
          emit('fold', row.task.id)
        },
        onDblclick: stop,
      },
      row.collapsed ? '▸' : '▾',
    ),
    h('span', { class: 'wbs-code' }, row.wbs),
  ])
}
OutlineMark.props = { row: { type: Object as PropType<TreeRow<Task>>, required: true } }
OutlineMark.emits = ['fold']

export default OutlineMark
