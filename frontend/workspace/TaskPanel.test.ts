import { afterEach, describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import { create_workspace, WORKSPACE_KEY } from './state'
import { fake_service, make_task } from './fixtures'
import TaskPanel from './TaskPanel.vue'

function setup(count: number) {
  const ws = create_workspace({ project_id: '1', client: fake_service().client })
  // Every fourth task has an assignee, so its row is taller.
  ws.task_list = Array.from({ length: count }, (_, i) =>
    make_task(i + 1, i % 4 === 0 ? { assignee_id: 1, assignee_name: '张三' } : {}),
  )
  const wrapper = mount(TaskPanel, {
    attachTo: document.body,
    global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
  })
  return { ws, wrapper }
}

/** The room left above and below the drawn rows. */
const room = (w: ReturnType<typeof setup>['wrapper']) => {
  const style = (w.find('.task-list-rows').element as HTMLElement).style
  return [style.marginTop, style.marginBottom]
}
const ids = (w: ReturnType<typeof setup>['wrapper']) =>
  w.findAll('.task-item').map((r) => Number(r.attributes('data-id')))

afterEach(() => {
  document.body.innerHTML = ''
})

describe('TaskPanel with a long list', () => {
  it('draws the rows near the scrolled view, with room around them for the full length', async () => {
    const { wrapper } = setup(2000)
    await nextTick()
    // 500 rows of 81 px and 1500 of 64: 136,500 px in all.
    expect(ids(wrapper)).toEqual(Array.from({ length: 25 }, (_, i) => i + 1))
    expect(room(wrapper)).toEqual(['0px', `${136_500 - (7 * 81 + 18 * 64)}px`])
    expect(wrapper.find('.task-count').text()).toBe('2000 / 2000')

    const list = wrapper.find('.task-list').element as HTMLElement
    list.scrollTop = 68_250 // row 1000 starts here
    await wrapper.find('.task-list').trigger('scroll')
    const rows = wrapper.findAll('.task-item')
    expect(ids(wrapper)).toEqual(Array.from({ length: rows.length }, (_, i) => 976 + i))
    expect(rows[0]!.find('.task-index').text()).toBe('976')
    const before = 244 * 81 + 731 * 64 // rows 0..974
    expect(room(wrapper)[0]).toBe(`${before}px`)

    await rows[0]!.trigger('click')
    expect(wrapper.emitted('open')![0]![0]).toMatchObject({ id: 976 })
  })

  it('draws a list that got short whole again', async () => {
    const { ws, wrapper } = setup(2000)
    ws.search_keyword = '任务19' // 任务19, 任务190..199, 任务1900..1999
    await nextTick()
    expect(room(wrapper)).toEqual(['', ''])
    // over a few frames, as any list drawn whole
    await vi.waitFor(() => expect(wrapper.findAll('.task-item')).toHaveLength(111))
    expect(wrapper.find('.task-count').text()).toBe('111 / 2000')
  })
})

describe('TaskPanel beside the chart', () => {
  it('scrolls with the chart row by row, both ways, and brings a new current row into view', async () => {
    const { ws, wrapper } = setup(40)
    const chart = document.createElement('div')
    ws.ganttRef = chart
    await nextTick()
    await nextTick()
    const list = wrapper.find('.task-list').element as HTMLElement
    // Rows 0, 4, 8… are 81 px, the others 64: row 5 starts at 81 × 2 + 64 × 3 = 354.
    list.scrollTop = 354 + 32
    list.dispatchEvent(new Event('scroll'))
    expect(chart.scrollTop).toBe(5.5 * 50)
    chart.dispatchEvent(new Event('scroll')) // the echo moves nothing back
    expect(list.scrollTop).toBe(386)

    chart.scrollTop = 100 // row 2
    chart.dispatchEvent(new Event('scroll'))
    expect(list.scrollTop).toBe(81 + 64)

    Object.defineProperty(list, 'clientHeight', { value: 300, configurable: true })
    ws.current_task_id = 10 // row 9: 81 × 3 + 64 × 6 = 627 to 691
    await nextTick()
    expect(list.scrollTop).toBe(691 - 300)
    expect(wrapper.find('.task-item.current').attributes('data-id')).toBe('10')
  })

  it("shows a dragged bar's previewed dates in its row only, and the record's after", async () => {
    const { ws, wrapper } = setup(3)
    const date = (id: number) => wrapper.find(`.task-item[data-id="${id}"] .task-date`).text()
    // The list says a drag is on, so that its cards repaint one by one meanwhile.
    const drag_on = () => wrapper.find('.task-list').classes('drag-on')
    ws.drag_preview = { id: 2, start_date: '2024-06-01', end_date: '2024-06-03' }
    await nextTick()
    expect([date(1), date(2)]).toEqual(['2024-05-01 → 2024-05-03', '2024-06-01 → 2024-06-03'])
    expect(drag_on()).toBe(true)
    ws.drag_preview = null
    await nextTick()
    expect(date(2)).toBe('2024-05-01 → 2024-05-03')
    expect(drag_on()).toBe(false)
  })
})

describe('TaskPanel with a plan in a tree', () => {
  it.each([
    ['card', '.task-item'],
    ['table', '.grid-row'],
  ] as const)(
    'the %s view indents rows, shows WBS codes and folds summaries',
    async (view, row) => {
      localStorage.clear()
      const ws = create_workspace({ project_id: '41', client: fake_service().client })
      ws.task_view = view
      ws.task_list = [
        make_task(1, { name: 'Group', is_summary: true, position: 0 }),
        make_task(2, { parent_id: 1, position: 0 }),
        make_task(3, { position: 1 }),
      ]
      const wrapper = mount(TaskPanel, {
        attachTo: document.body,
        global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
      })
      await nextTick()
      const codes = () => wrapper.findAll(`${row} .wbs-code`).map((c) => c.text())
      expect(codes()).toEqual(['1', '1.1', '2'])
      expect(wrapper.find(`${row}[data-id="2"] .outline-mark`).attributes('style')).toContain(
        'padding-left: 14px',
      )
      await wrapper.find(`${row}[data-id="1"] .outline-toggle`).trigger('click')
      expect(codes()).toEqual(['1', '2'])
      expect(wrapper.emitted('open')).toBeUndefined()
      ws.collapse_all(false)
      await nextTick()
      expect(codes()).toEqual(['1', '1.1', '2'])
      ws.collapse_all(true)
      await nextTick()
      expect(codes()).toEqual(['1', '2'])
    },
  )

  it("edits a summary's name in the table, not the dates its subtree sets", async () => {
    const ws = create_workspace({ project_id: '42', client: fake_service().client })
    ws.task_view = 'table'
    ws.task_list = [
      make_task(1, { is_summary: true, position: 0 }),
      make_task(2, { parent_id: 1, position: 0 }),
    ]
    const wrapper = mount(TaskPanel, {
      attachTo: document.body,
      global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
    })
    await nextTick()
    const cell = (id: number, col: string) => wrapper.find(`.grid-row[data-id="${id}"] .col-${col}`)
    for (const col of ['start', 'progress']) {
      await cell(1, col).trigger('dblclick')
      expect(cell(1, col).find('input').exists()).toBe(false)
    }
    await cell(1, 'name').trigger('dblclick')
    expect(cell(1, 'name').find('input').exists()).toBe(true)
    await cell(2, 'start').trigger('dblclick')
    expect(cell(2, 'start').find('input').exists()).toBe(true)
  })

  it('draws a flat plan as before: no outline marks', async () => {
    const { wrapper } = setup(3)
    await nextTick()
    expect(wrapper.findAll('.outline-mark')).toHaveLength(0)
  })
})
