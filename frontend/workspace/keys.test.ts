import { describe, expect, it, vi } from 'vitest'
import {
  create_key_handler,
  extend_selection,
  in_field_or_dialog,
  key_action,
  step_current,
  type KeyHost,
} from './keys'

describe('key_action', () => {
  it.each([
    // key, ctrl, shift, alt → action
    ['ArrowDown', false, false, false, 'down'],
    ['ArrowUp', false, true, false, 'extend_up'],
    [' ', false, false, false, 'tick'],
    ['Enter', false, false, false, 'open'],
    ['F2', false, false, false, 'edit'],
    ['Delete', false, false, false, 'delete'],
    ['c', true, false, false, 'copy'],
    ['V', true, false, false, 'paste'], // Caps Lock
    ['a', true, false, false, 'select_all'],
    ['Escape', false, false, false, 'clear'],
    ['c', false, false, false, null], // a plain letter is typing
    ['Delete', false, true, false, null], // other modifiers: nothing
    ['ArrowDown', true, false, true, null],
    ['Tab', false, false, false, 'indent'],
    ['Tab', false, true, false, 'outdent'],
    ['ArrowUp', false, false, true, 'move_up'],
    ['ArrowDown', false, false, true, 'move_down'],
    ['Backspace', false, false, false, null],
    ['z', true, false, false, 'undo'],
    ['y', true, false, false, 'redo'],
    ['Z', true, true, false, 'redo'], // Shift makes the letter upper-case
    ['z', false, false, false, null],
    ['y', true, true, false, null],
  ])('%j ctrl %s shift %s alt %s → %s', (key, ctrl, shift, alt, action) => {
    expect(key_action({ key, ctrl, shift, alt })).toBe(action)
  })
})

describe('step_current', () => {
  it.each([
    [[1, 2, 3], 2, 1, 3],
    [[1, 2, 3], 2, -1, 1],
    [[1, 2, 3], 3, 1, 3], // the ends hold
    [[1, 2, 3], 1, -1, 1],
    [[1, 2, 3], null, 1, 1], // none yet: down starts at the top…
    [[1, 2, 3], null, -1, 3], // …up at the bottom
    [[1, 2, 3], 9, 1, 1], // a hidden current row counts as none
    [[], 1, 1, null],
  ] as const)('rows %j, current %s, step %s → %s', (shown, current, step, next) => {
    expect(step_current(shown, current, step)).toBe(next)
  })

  it('extending ticks the row left and the row reached, once each', () => {
    expect(extend_selection([5], 1, 2)).toEqual([5, 1, 2])
    expect(extend_selection([2, 1], 1, 2)).toEqual([2, 1])
    expect(extend_selection([], null, 1)).toEqual([1])
  })
})

describe('create_key_handler', () => {
  function host(elsewhere = false) {
    let current: number | null = 1
    let selected: number[] = []
    const h = {
      shown: () => [1, 2, 3],
      current: () => current,
      set_current: vi.fn((id: number | null) => void (current = id)),
      selected: () => selected,
      set_selected: vi.fn((ids: number[]) => void (selected = ids)),
      tick: vi.fn(),
      open: vi.fn(),
      edit: vi.fn(),
      remove: vi.fn(),
      copy: vi.fn(),
      paste: vi.fn(),
      select_all: vi.fn(),
      clear: vi.fn(),
      elsewhere: () => elsewhere,
    }
    return h satisfies KeyHost
  }
  const press = (key: string, init: KeyboardEventInit = {}) =>
    new KeyboardEvent('keydown', { key, cancelable: true, ...init })

  it('walks, extends, ticks and opens the current row, consuming the keys it uses', () => {
    const h = host()
    const handle = create_key_handler(h)
    const down = press('ArrowDown')
    handle(down)
    expect(down.defaultPrevented).toBe(true)
    handle(press('ArrowDown', { shiftKey: true }))
    expect(h.set_current.mock.calls.map((c) => c[0])).toEqual([2, 3])
    expect(h.set_selected).toHaveBeenLastCalledWith([2, 3])
    handle(press(' '))
    handle(press('Enter'))
    handle(press('F2'))
    expect([h.tick.mock.calls, h.open.mock.calls, h.edit.mock.calls]).toEqual([[[3]], [[3]], [[3]]])
    handle(press('c', { metaKey: true }))
    expect(h.copy).toHaveBeenCalled()
    const typing = press('x')
    handle(typing)
    expect(typing.defaultPrevented).toBe(false)
  })

  it('moves rows in the outline, and leaves Tab to the focus when nothing moves', () => {
    const moves: string[] = []
    let movable = true
    const handle = create_key_handler({
      ...host(),
      outline: (move) => (moves.push(move), movable),
    })
    const tab = press('Tab', { shiftKey: true })
    handle(tab)
    handle(press('ArrowUp', { altKey: true }))
    expect(moves).toEqual(['outdent', 'up'])
    expect(tab.defaultPrevented).toBe(true)
    movable = false
    const idle = press('Tab')
    handle(idle)
    expect(idle.defaultPrevented).toBe(false)
  })

  it('undoes and redoes the project, leaving the keys to fields and dialogs', () => {
    const h = { ...host(), undo: vi.fn(), redo: vi.fn() }
    const handle = create_key_handler({ ...h, elsewhere: (e) => in_field_or_dialog(e.target) })
    const field = document.createElement('input')
    document.body.append(field)
    const in_field = press('z', { ctrlKey: true, bubbles: true })
    field.dispatchEvent(in_field)
    handle(in_field)
    expect(in_field.defaultPrevented).toBe(false)
    handle(press('z', { ctrlKey: true }))
    handle(press('Z', { ctrlKey: true, shiftKey: true }))
    handle(press('y', { metaKey: true }))
    expect([h.undo.mock.calls.length, h.redo.mock.calls.length]).toEqual([1, 2])
    field.remove()
  })

  it('leaves keys to fields and dialogs', () => {
    const h = host(true)
    const del = press('Delete')
    create_key_handler(h)(del)
    expect(h.remove).not.toHaveBeenCalled()
    expect(del.defaultPrevented).toBe(false)
  })
})

describe('in_field_or_dialog', () => {
  it.each([
    ['<input class="hit">', true],
    ['<textarea class="hit"></textarea>', true],
    ['<div contenteditable="true"><b class="hit">x</b></div>', true],
    ['<div role="dialog"><button class="hit">x</button></div>', true],
    ['<div class="el-overlay"><span class="hit">x</span></div>', true],
    ['<div class="task-row"><span class="hit">x</span></div>', false],
    ['<button class="hit">x</button>', false],
  ])('%s → %s', (html, own) => {
    document.body.innerHTML = html
    expect(in_field_or_dialog(document.querySelector('.hit'))).toBe(own)
    document.body.innerHTML = ''
  })

  it('counts the page itself and no target as the list', () => {
    expect(in_field_or_dialog(document.body)).toBe(false)
    expect(in_field_or_dialog(null)).toBe(false)
  })
})
