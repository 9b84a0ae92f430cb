import { describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { make_calendar } from '@calendar/working_calendar'
import type { Dates } from './drag'
import { create_gestures, type DraggableTask, type Reschedule } from './gestures'

function deferred() {
  let resolve!: () => void
  const promise = new Promise<void>((r) => (resolve = r))
  return { promise, resolve }
}

function setup(width = 36) {
  const target = new EventTarget()
  // Each reported gesture, with the answer that settles its save.
  const saves: { id: number; kind: Reschedule['kind']; dates: Dates; answer: () => void }[] = []
  // The previewed dates by task id, as the host was last told.
  const previews = new Map<number, Dates>()
  const host = {
    target: target as never,
    day_width: vi.fn(() => width),
    preview: vi.fn((task: DraggableTask, dates: Dates | null) => {
      if (dates) previews.set(task.id, dates)
      else previews.delete(task.id)
    }),
    reschedule: vi.fn(({ task, kind, dates }: Reschedule) => {
      const d = deferred()
      saves.push({ id: task.id, kind, dates, answer: d.resolve })
      return d.promise
    }),
  }
  const gestures = create_gestures(host)
  const pointer = (type: 'mousemove' | 'mouseup', clientX: number) =>
    target.dispatchEvent(new MouseEvent(type, { clientX }))
  /** A task's dates as drawn: the preview's while there is one. */
  const shown = (task: DraggableTask): Dates => {
    const { start_date, end_date } = previews.get(task.id) ?? task
    return { start_date, end_date }
  }
  return { host, gestures, saves, pointer, shown }
}

const make = (id: number, over: Partial<DraggableTask> = {}): DraggableTask =>
  reactive({ id, name: `任务${id}`, start_date: '2024-03-10', end_date: '2024-03-12', ...over })

const flush = () => new Promise((r) => setTimeout(r, 0))

describe('summary bars', () => {
  it('move whole, reporting the dates at the press, and have no ends to drag', () => {
    const { host, gestures, pointer } = setup()
    const summary = make(4, { is_summary: true })
    gestures.press_edge(summary, 'right', { clientX: 0 })
    pointer('mousemove', 72)
    pointer('mouseup', 72)
    expect(host.reschedule).not.toHaveBeenCalled()
    gestures.press_row(summary, { clientX: 0 })
    pointer('mousemove', 72)
    pointer('mouseup', 72)
    expect(host.reschedule).toHaveBeenCalledWith({
      task: summary,
      kind: 'move',
      dates: { start_date: '2024-03-12', end_date: '2024-03-14' },
      from: { start_date: '2024-03-10', end_date: '2024-03-12' },
    })
  })
})

describe('move drag', () => {
  it.each([
    [18, '2024-03-11', '2024-03-13'], // half a column right: one day later
    [-54, '2024-03-09', '2024-03-11'], // one and a half left: one day earlier
  ])('dx %s previews %s … %s and reports those dates', async (dx, start_date, end_date) => {
    const { gestures, saves, pointer, shown } = setup()
    const task = make(7)
    gestures.press_row(task, { clientX: 500 })
    expect(gestures.dragging_ids()).toEqual(new Set([7]))
    pointer('mousemove', 500 + dx)
    expect(shown(task)).toEqual({ start_date, end_date })
    // Only the preview moves: the record keeps its dates until the drop.
    expect(task).toMatchObject({ start_date: '2024-03-10', end_date: '2024-03-12' })
    pointer('mouseup', 500 + dx)
    expect(task).toMatchObject({ start_date, end_date })
    expect(shown(task)).toEqual({ start_date, end_date })
    expect(saves).toEqual([
      { id: 7, kind: 'move', dates: { start_date, end_date }, answer: expect.any(Function) },
    ])
    expect(gestures.dragging_ids()).toEqual(new Set([7]))
    saves[0]!.answer()
    await flush()
    expect(gestures.dragging_ids().size).toBe(0)
  })

  // At 5 px per day a 3 px wobble would round to a day: the click zone keeps it a click.
  it.each([
    ['a plain click', 5, []],
    ['a wobble inside the click zone', 5, [3, -3, 2]],
    ['half a column left', 36, [-18]],
    ['a drag away and back', 36, [72, 0]],
  ] as const)('%s reports nothing', async (_, width, moves) => {
    const { host, gestures, pointer, shown } = setup(width)
    const task = make(1)
    gestures.press_row(task, { clientX: 0 })
    for (const x of moves) {
      pointer('mousemove', x)
      if (Math.abs(x) < 4) expect(shown(task).start_date).toBe('2024-03-10')
    }
    pointer('mouseup', moves.at(-1) ?? 0)
    pointer('mousemove', 400) // moves after the release change nothing
    await flush()
    expect(shown(task)).toEqual({ start_date: '2024-03-10', end_date: '2024-03-12' })
    expect(host.reschedule).not.toHaveBeenCalled()
    expect(gestures.dragging_ids().size).toBe(0)
  })

  it('leaves the click zone at 4 px, then follows the pointer without a dead zone', () => {
    const { gestures, pointer, shown } = setup(5)
    const task = make(1)
    gestures.press_row(task, { clientX: 100 })
    pointer('mousemove', 103)
    expect(shown(task).start_date).toBe('2024-03-10')
    pointer('mousemove', 104)
    expect(shown(task).start_date).toBe('2024-03-11')
    pointer('mousemove', 102) // past the zone once, small moves count again
    expect(shown(task).start_date).toBe('2024-03-10')
    pointer('mousemove', 103)
    expect(shown(task).start_date).toBe('2024-03-11')
  })

  it('divides by the width at each move, so a zoom mid-gesture counts', () => {
    const { host, gestures, pointer, shown } = setup(36)
    const task = make(1)
    gestures.press_row(task, { clientX: 0 })
    pointer('mousemove', 72)
    expect(shown(task).start_date).toBe('2024-03-12')
    host.day_width.mockReturnValue(72)
    pointer('mousemove', 72)
    expect(shown(task).start_date).toBe('2024-03-11')
  })

  it('ignores milestones: no preview, no request, no mark', () => {
    const { host, gestures, pointer } = setup()
    const task = make(1, { is_milestone: true })
    gestures.press_row(task, { clientX: 0 })
    gestures.press_edge(task, 'right', { clientX: 0 })
    pointer('mousemove', 100)
    pointer('mouseup', 100)
    expect(task.start_date).toBe('2024-03-10')
    expect(host.preview).not.toHaveBeenCalled()
    expect(host.reschedule).not.toHaveBeenCalled()
    expect(gestures.dragging_ids().size).toBe(0)
  })

  it('leaves the preview to the host once released: the gesture never undoes it', async () => {
    const { gestures, saves, pointer } = setup()
    const task = make(1)
    gestures.press_row(task, { clientX: 0 })
    pointer('mousemove', 36)
    pointer('mouseup', 36)
    saves[0]!.answer()
    await flush()
    expect(task.start_date).toBe('2024-03-11')
    expect(gestures.dragging_ids().size).toBe(0)
  })

  it('leaving the chart mid-drag withdraws the preview and keeps the record', () => {
    const { host, gestures, pointer, shown } = setup()
    const task = make(1)
    gestures.press_row(task, { clientX: 0 })
    pointer('mousemove', 72)
    gestures.dispose()
    pointer('mouseup', 72)
    expect(shown(task)).toEqual({ start_date: '2024-03-10', end_date: '2024-03-12' })
    expect(task.start_date).toBe('2024-03-10')
    expect(host.reschedule).not.toHaveBeenCalled()
  })
})

describe('edge drag', () => {
  it.each([
    ['left', [36, 72, 108], '2024-03-12', '2024-03-12', true],
    ['right', [36], '2024-03-10', '2024-03-13', true],
    ['right', [-200], '2024-03-10', '2024-03-12', false], // refused throughout: nothing to report
  ] as const)(
    '%s edge through %j ends at %s … %s',
    async (edge, moves, start_date, end_date, reported) => {
      const { gestures, saves, pointer, shown } = setup()
      const task = make(1)
      gestures.press_edge(task, edge, { clientX: 0 })
      expect(gestures.dragging_ids().size).toBe(0) // no row mark for an edge drag
      for (const x of moves) pointer('mousemove', x)
      expect(shown(task)).toEqual({ start_date, end_date })
      pointer('mouseup', 0)
      expect(saves).toEqual(
        reported
          ? [{ id: 1, kind: edge, dates: { start_date, end_date }, answer: expect.any(Function) }]
          : [],
      )
    },
  )
})

describe('overlapping gestures', () => {
  it("each ends with its own report; the first answer leaves the second's mark", async () => {
    const { host, gestures, saves, pointer, shown } = setup()
    const a = make(1)
    const b = make(2)
    gestures.press_row(a, { clientX: 0 })
    pointer('mousemove', 36)
    pointer('mouseup', 36)
    gestures.press_row(b, { clientX: 0 })
    pointer('mousemove', -36)
    saves[0]!.answer()
    await flush()
    expect(gestures.dragging_ids()).toEqual(new Set([2]))
    pointer('mousemove', -72) // the second gesture still follows the pointer
    expect(shown(b).start_date).toBe('2024-03-08')
    pointer('mouseup', -72)
    expect(saves.map((s) => [s.id, s.dates.start_date])).toEqual([
      [1, '2024-03-11'],
      [2, '2024-03-08'],
    ])
    saves[1]!.answer()
    await flush()
    expect(host.reschedule).toHaveBeenCalledTimes(2)
    expect(gestures.dragging_ids().size).toBe(0)
  })

  it('two drags of the same task keep its mark until both are answered', async () => {
    const { gestures, saves, pointer } = setup()
    const a = make(1)
    gestures.press_row(a, { clientX: 0 })
    pointer('mousemove', 36)
    pointer('mouseup', 36)
    gestures.press_row(a, { clientX: 0 })
    pointer('mousemove', 36)
    saves[0]!.answer()
    await flush()
    expect(gestures.dragging_ids()).toEqual(new Set([1]))
    pointer('mouseup', 36)
    saves[1]!.answer()
    await flush()
    expect(gestures.dragging_ids().size).toBe(0)
  })
})

describe('a drag on a working calendar', () => {
  it("snaps the preview and the saved dates by the host's calendar, read at every move", () => {
    const { host, gestures, saves, pointer, shown } = setup()
    const weekdays = make_calendar([0, 1, 2, 3, 4])
    const calendar = vi.fn(() => weekdays)
    Object.assign(host, { calendar })
    // Friday 2024-03-08 to Monday 03-11: two working days.
    const task = make(3, { start_date: '2024-03-08', end_date: '2024-03-11' })
    gestures.press_row(task, { clientX: 100 })
    pointer('mousemove', 100 + 36) // Saturday: on to Monday
    expect(shown(task)).toEqual({ start_date: '2024-03-11', end_date: '2024-03-12' })
    pointer('mouseup', 136)
    expect(saves[0]!.dates).toEqual({ start_date: '2024-03-11', end_date: '2024-03-12' })
    expect(calendar).toHaveBeenCalled()
  })
})
