// A row's place in the plan's tree, before its name, in the card and the
// table rows alike: indented by its level, the fold's ▸/▾ on a summary, then
// its WBS code; a leaf's is a single element. Drawn only once the plan has
// summaries, so a flat plan's rows look as they always did. Each row writes
// the mark into its own markup rather than as a component: a long outlined
// list draws one per row, and an instance each cost more than the mark.
import './outline_mark.css'

/** Pixels of indent per level. */
export const INDENT = 14

export const indent = (level: number) => ({ paddingLeft: `${level * INDENT}px` })

const FOLDED = { glyph: '▸', title: '展开' } as const
const UNFOLDED = { glyph: '▾', title: '折叠' } as const

/** A summary's fold toggle, by whether its subtree is folded. */
export const fold_toggle = (collapsed: boolean) => (collapsed ? FOLDED : UNFOLDED)
