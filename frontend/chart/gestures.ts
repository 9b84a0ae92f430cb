// Mouse rescheduling: a press on a row moves the whole task, a press on a
// resize handle moves one end. While the pointer moves, the new dates are only
// shown to the host as a preview, which the dragged bar, its arrows and its
// list row draw; the task record, and so everything derived from the whole
// list (range, counters, critical path, filters), is left alone until the
// release. Then the dates are written into the record once, the preview is
// withdrawn and the gesture is reported to the host, which saves it. A press that never leaves the click zone, or a
// drag that ends on the dates it started with, reports nothing. Each press
// makes its own gesture object with its own listeners and its own report, so
// overlapping gestures never end one another.

import { shallowReactive } from 'vue'
import type { Dates, Edge } from './drag'
import { dates_changed, drag_dates, drag_days, passed_threshold } from './drag'
import { EVERY_DAY, type WorkingCalendar } from '@calendar/working_calendar'

export interface DraggableTask extends Dates {
  id: number
  name: string
  is_milestone?: boolean | null
  /** A summary's dates follow its subtree: it is moved whole, never resized. */
  is_summary?: boolean | null
}

type Listener = (event: MouseEvent) => void

export interface GestureHost {
  /** Where moves and releases are listened for: the whole window. */
  target: {
    addEventListener(type: 'mousemove' | 'mouseup', listener: Listener): void
    removeEventListener(type: 'mousemove' | 'mouseup', listener: Listener): void
  }
  /** Pixels per day now; read at every move, so a zoom mid-gesture counts. */
  day_width(): number
  /** The project's working calendar, which dragged dates snap to; every day when absent. */
  calendar?(): WorkingCalendar
  /**
   * The dates a task is shown with while it is dragged, told at every move
   * that changes them; null when its gesture ends or is dropped.
   */
  preview(task: DraggableTask, dates: Dates | null): void
  /**
   * Told of each released gesture. The row keeps its drag mark until the
   * promise settles; failures are the host's to report and undo.
   */
  reschedule(change: Reschedule): Promise<unknown>
}

export interface Gesture {
  task: DraggableTask
  /** "move" for a move drag, else the dragged edge. */
  kind: 'move' | Edge
  press_x: number
  press: Dates
  /** The dates shown now: those of the press until a move changes them. */
  dates: Dates
  /** Set once the pointer has left the click zone; from then on every move previews. */
  moved: boolean
}

/** What a released gesture did: the task, how it was dragged, its dates now. */
export interface Reschedule {
  task: DraggableTask
  kind: Gesture['kind']
  dates: Dates
  /** The dates at the press. */
  from?: Dates
}

export function create_gestures(host: GestureHost) {
  /** Gestures from their press until their save is answered. */
  const active = shallowReactive(new Set<Gesture>())
  /** Listener removal of the gestures still waiting for their release. */
  const unlisten = new Map<Gesture, () => void>()

  function apply(task: DraggableTask, dates: Dates): void {
    if (task.start_date !== dates.start_date) task.start_date = dates.start_date
    if (task.end_date !== dates.end_date) task.end_date = dates.end_date
  }

  function show(gesture: Gesture, dates: Dates): void {
    if (!dates_changed(gesture.dates, dates)) return
    gesture.dates = dates
    host.preview(gesture.task, dates)
  }

  function start(gesture: Gesture): void {
    active.add(gesture)
    const move: Listener = (event) => {
      const dx = event.clientX - gesture.press_x
      if (!gesture.moved) {
        if (!passed_threshold(dx)) return
        gesture.moved = true
      }
      const n = drag_days(dx, host.day_width())
      const { press, kind, dates } = gesture
      show(gesture, drag_dates(host.calendar?.() ?? EVERY_DAY, kind, press, dates, n))
    }
    const stop = () => {
      host.target.removeEventListener('mousemove', move)
      host.target.removeEventListener('mouseup', release)
      unlisten.delete(gesture)
      if (gesture.moved) host.preview(gesture.task, null)
    }
    const release: Listener = () => {
      const changed = dates_changed(gesture.press, gesture.dates)
      // The record takes the dates before the preview goes, so the bar never
      // jumps back for a frame.
      if (changed) apply(gesture.task, gesture.dates)
      stop()
      if (changed) void finish(gesture)
      else active.delete(gesture)
    }
    unlisten.set(gesture, stop)
    host.target.addEventListener('mousemove', move)
    host.target.addEventListener('mouseup', release)
  }

  async function finish(gesture: Gesture): Promise<void> {
    const { task, kind, dates } = gesture
    try {
      await host.reschedule({ task, kind, dates, from: gesture.press })
    } finally {
      active.delete(gesture)
    }
  }

  function press(task: DraggableTask, kind: Gesture['kind'], client_x: number): void {
    const dates = { start_date: task.start_date, end_date: task.end_date }
    start({ task, kind, press_x: client_x, press: dates, dates, moved: false })
  }

  return {
    /** A press on a row band: a move drag, except for milestones. */
    press_row(task: DraggableTask, event: Pick<MouseEvent, 'clientX'>): void {
      if (task.is_milestone) return
      press(task, 'move', event.clientX)
    },
    /** A press on a resize handle of an ordinary bar. */
    press_edge(task: DraggableTask, edge: Edge, event: Pick<MouseEvent, 'clientX'>): void {
      if (task.is_milestone || task.is_summary) return
      press(task, edge, event.clientX)
    },
    /** Ids of tasks whose rows carry the move-drag mark. */
    dragging_ids(): Set<number> {
      const ids = new Set<number>()
      for (const g of active) if (g.kind === 'move') ids.add(g.task.id)
      return ids
    },
    /** Leaving the chart: gestures not yet released end without a save or a preview. */
    dispose(): void {
      for (const [gesture, stop] of [...unlisten]) {
        stop()
        active.delete(gesture)
      }
    },
    active,
  }
}

export type Gestures = ReturnType<typeof create_gestures>
