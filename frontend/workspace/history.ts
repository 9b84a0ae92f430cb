// How the project's history is told: the undo and redo buttons' titles, the
// toasts after a step, the history panel's lines. And the one refresh of the
// toolbar's step labels after writes, coalesced. Pure but for the timer.

import type { ChangeKind, ChangeSet, HistoryStep } from '@frame/api/history'

export type StepWay = 'undo' | 'redo'

const WAY_WORDS: Record<StepWay, string> = { undo: '撤销', redo: '重做' }

/** The button's title: what it would take back or do again, or that there is nothing. */
export function step_title(way: StepWay, step: HistoryStep | null): string {
  return step ? `${WAY_WORDS[way]}: ${step.label}` : `没有可${WAY_WORDS[way]}的操作`
}

/** The toast once a step is done: "已撤销: 拖动 需求调研". */
export function step_toast(way: StepWay, label: string): string {
  return label ? `已${WAY_WORDS[way]}: ${label}` : `已${WAY_WORDS[way]}`
}

/** The mark of a change set in the panel; a plain change has none. */
export const CHANGE_KIND_WORDS: Record<ChangeKind, string> = {
  change: '',
  undo: '撤销',
  redo: '重做',
}

const COUNT_WORDS: [keyof ChangeSet['counts'], string][] = [
  ['tasks', '任务'],
  ['resources', '资源'],
  ['links', '关联'],
  ['other', '其他'],
]

/** "3 个任务 · 1 个关联": the rows touched, kinds without any left out. */
export function change_counts(counts: Partial<ChangeSet['counts']> | null | undefined): string {
  return COUNT_WORDS.filter(([key]) => (counts?.[key] ?? 0) > 0)
    .map(([key, word]) => `${counts![key]} 个${word}`)
    .join(' · ')
}

const two = (n: number) => String(n).padStart(2, '0')

/** "2026-12-14 23:02": a stored UTC time in the machine's own zone; unreadable text as it is. */
export function change_time(at: string): string {
  const time = new Date(at)
  if (Number.isNaN(time.getTime())) return at
  const day = `${time.getFullYear()}-${two(time.getMonth() + 1)}-${two(time.getDate())}`
  return `${day} ${two(time.getHours())}:${two(time.getMinutes())}`
}

/** The ids that still name a loaded record, in their order. */
export function still_there(ids: readonly number[], records: readonly { id: number }[]): number[] {
  const loaded = new Set(records.map((r) => r.id))
  return ids.filter((id) => loaded.has(id))
}

/**
 * `run` once `delay_ms` after the last call, never two at a time: a call
 * while it runs runs it once more afterwards. A batch of writes asks many
 * times and is answered by one request.
 */
export function coalesce(run: () => Promise<unknown>, delay_ms: number): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null
  let running = false
  let again = false
  const fire = (): void => {
    timer = null
    if (running) {
      again = true
      return
    }
    running = true
    void run()
      .catch(() => undefined)
      .finally(() => {
        running = false
        if (again) {
          again = false
          fire()
        }
      })
  }
  return () => {
    if (timer !== null) clearTimeout(timer)
    timer = setTimeout(fire, delay_ms)
  }
}
