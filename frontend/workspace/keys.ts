// Keyboard rules of the task list: which key does what, and how the current
// row and the selection move. Pure; the listening lives in use_workspace_keys.

export type KeyAction =
  | 'up'
  | 'down'
  | 'extend_up'
  | 'extend_down'
  | 'tick'
  | 'open'
  | 'edit'
  | 'delete'
  | 'copy'
  | 'paste'
  | 'select_all'
  | 'clear'
  | 'indent'
  | 'outdent'
  | 'move_up'
  | 'move_down'
  | 'undo'
  | 'redo'

export interface KeyPress {
  key: string
  /** Ctrl, or ⌘ on a Mac keyboard. */
  ctrl: boolean
  shift: boolean
  alt: boolean
}

interface KeyRule {
  key: string
  ctrl: boolean
  shift: boolean
  alt: boolean
  action: KeyAction
}

const rule = (
  key: string,
  action: KeyAction,
  mods: { ctrl?: boolean; shift?: boolean; alt?: boolean } = {},
) => ({
  key,
  ctrl: mods.ctrl ?? false,
  shift: mods.shift ?? false,
  alt: mods.alt ?? false,
  action,
})

/** Each key with its modifiers; a key pressed with other modifiers does nothing. */
export const KEY_TABLE: readonly KeyRule[] = [
  rule('ArrowUp', 'up'),
  rule('ArrowDown', 'down'),
  rule('ArrowUp', 'extend_up', { shift: true }),
  rule('ArrowDown', 'extend_down', { shift: true }),
  rule(' ', 'tick'),
  rule('Enter', 'open'),
  rule('F2', 'edit'),
  rule('Delete', 'delete'),
  rule('c', 'copy', { ctrl: true }),
  rule('v', 'paste', { ctrl: true }),
  rule('a', 'select_all', { ctrl: true }),
  rule('Escape', 'clear'),
  rule('Tab', 'indent'),
  rule('Tab', 'outdent', { shift: true }),
  rule('ArrowUp', 'move_up', { alt: true }),
  rule('ArrowDown', 'move_down', { alt: true }),
  rule('z', 'undo', { ctrl: true }),
  rule('y', 'redo', { ctrl: true }),
  rule('z', 'redo', { ctrl: true, shift: true }),
]

/** Where typing happens, or a dialog or message box is open: its own keys win there. */
const OWN_KEYS = 'input, textarea, select, [contenteditable], .el-overlay, [role="dialog"]'

/** Whether a key pressed on `target` belongs to a field or dialog, not to the list. */
export function in_field_or_dialog(target: EventTarget | null): boolean {
  return typeof (target as Element | null)?.closest === 'function'
    ? (target as Element).closest(OWN_KEYS) !== null
    : false
}

/** The outline move of each outline key. */
const OUTLINE_MOVES = {
  indent: 'indent',
  outdent: 'outdent',
  move_up: 'up',
  move_down: 'down',
} as const satisfies Partial<Record<KeyAction, string>>

export function key_action(press: KeyPress): KeyAction | null {
  // Letters count whatever the case (Caps Lock, Shift held with Ctrl).
  const key = press.key.length === 1 ? press.key.toLowerCase() : press.key
  const found = KEY_TABLE.find(
    (r) => r.key === key && r.ctrl === press.ctrl && r.shift === press.shift && r.alt === press.alt,
  )
  return found?.action ?? null
}

/**
 * The current row after a step up (−1) or down (+1) through the shown rows:
 * with no current row (or one that is not shown) the first row for a step
 * down and the last for a step up; the ends hold.
 */
export function step_current(
  shown: readonly number[],
  current: number | null,
  step: -1 | 1,
): number | null {
  if (shown.length === 0) return null
  const at = current === null ? -1 : shown.indexOf(current)
  if (at < 0) return step > 0 ? shown[0]! : shown.at(-1)!
  return shown[Math.max(0, Math.min(shown.length - 1, at + step))]!
}

/**
 * Shift with an arrow: the row left and the row reached are both ticked,
 * appended in that order when not ticked yet.
 */
export function extend_selection(
  selected: readonly number[],
  from: number | null,
  to: number | null,
): number[] {
  const out = [...selected]
  for (const id of [from, to]) if (id !== null && !out.includes(id)) out.push(id)
  return out
}

/** What the key handler works on; the page supplies it. */
export interface KeyHost {
  /** Ids of the shown rows, in order. */
  shown(): readonly number[]
  current(): number | null
  set_current(id: number | null): void
  selected(): readonly number[]
  set_selected(ids: number[]): void
  /** Toggles one row's tick. */
  tick(id: number): void
  open(id: number): void
  /** Edits the row in place where the view allows, else as Enter does. */
  edit(id: number): void
  /** Deletes the ticked tasks, else the current one, after confirmation. */
  remove(): void
  copy(): void
  paste(): void
  select_all(): void
  clear(): void
  /**
   * Indents, outdents or moves the ticked rows (else the current one) among
   * their siblings; false when there is nothing to move, so Tab keeps
   * moving the focus.
   */
  outline?(move: 'indent' | 'outdent' | 'up' | 'down'): boolean
  /** The project's undo and redo (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z). */
  undo?(): void
  redo?(): void
  /** Whether a field or a dialog has the keys now, so the list leaves them alone. */
  elsewhere(event: KeyboardEvent): boolean
}

/** The page's keydown listener: one rule of the table per key, or nothing. */
export function create_key_handler(host: KeyHost): (event: KeyboardEvent) => void {
  return (event) => {
    if (event.defaultPrevented || host.elsewhere(event)) return
    const action = key_action({
      key: event.key,
      ctrl: event.ctrlKey || event.metaKey,
      shift: event.shiftKey,
      alt: event.altKey,
    })
    if (!action) return
    if (action in OUTLINE_MOVES) {
      const move = OUTLINE_MOVES[action as keyof typeof OUTLINE_MOVES]
      if (host.outline?.(move)) event.preventDefault()
      return
    }
    event.preventDefault()
    const current = host.current()
    switch (action) {
      case 'up':
      case 'down':
      case 'extend_up':
      case 'extend_down': {
        const step = action === 'up' || action === 'extend_up' ? -1 : 1
        const next = step_current(host.shown(), current, step)
        if (action.startsWith('extend')) {
          host.set_selected(extend_selection(host.selected(), current, next))
        }
        host.set_current(next)
        break
      }
      case 'tick':
        if (current !== null) host.tick(current)
        break
      case 'open':
        if (current !== null) host.open(current)
        break
      case 'edit':
        if (current !== null) host.edit(current)
        break
      case 'delete':
        host.remove()
        break
      case 'copy':
        host.copy()
        break
      case 'paste':
        host.paste()
        break
      case 'select_all':
        host.select_all()
        break
      case 'clear':
        host.clear()
        break
      case 'undo':
        host.undo?.()
        break
      case 'redo':
        host.redo?.()
        break
    }
  }
}
