// The two vocabularies of where a task stands: the stored status chosen by
// the user, and the urgency class computed from status, dates and progress.

import { parse_day, today_day } from '@calendar/days'

export type TagKind = 'info' | 'primary' | 'success' | 'warning' | 'danger'

export interface StatusInfo {
  label: string
  tag_kind: TagKind
  colour: string
}

export const STATUS_TABLE: Readonly<Record<string, StatusInfo>> = {
  not_started: { label: '待启动', tag_kind: 'info', colour: '#94a3b8' },
  in_progress: { label: '推进中', tag_kind: 'primary', colour: '#3b82f6' },
  completed: { label: '已闭环', tag_kind: 'success', colour: '#22c55e' },
  delayed: { label: '已逾期', tag_kind: 'danger', colour: '#ef4444' },
}

/** Stored statuses in the order the selects offer them. */
export const STATUS_OPTIONS = (['not_started', 'in_progress', 'completed', 'delayed'] as const).map(
  (value) => ({ value, label: STATUS_TABLE[value]!.label }),
)

export const DEFAULT_TASK_COLOUR = '#6366f1'

function known_status(status: unknown): StatusInfo | undefined {
  return typeof status === 'string' && Object.hasOwn(STATUS_TABLE, status)
    ? STATUS_TABLE[status]
    : undefined
}

export function status_label(status: unknown): string {
  return known_status(status)?.label ?? (status == null ? '' : String(status))
}

export function status_tag_kind(status: unknown): TagKind {
  return known_status(status)?.tag_kind ?? 'info'
}

/** Bar colour of a task: by its stored status, else its own colour. */
export function status_colour(task: { status?: unknown; color?: string | null }): string {
  return known_status(task.status)?.colour ?? (task.color || DEFAULT_TASK_COLOUR)
}

export type UrgencyClass = 'critical' | 'warning' | 'normal' | 'not_started' | 'completed'

export interface UrgencyInfo {
  label: string
  tag_kind: TagKind
  colour: string
  /** Class of the summary card that counts and filters this class. */
  card: string
}

export const URGENCY_TABLE: Readonly<Record<UrgencyClass, UrgencyInfo>> = {
  critical: { label: '🔴 已逾期', tag_kind: 'danger', colour: '#ef4444', card: 'sc-overdue' },
  warning: { label: '🟠 即将到期', tag_kind: 'warning', colour: '#f97316', card: 'sc-imminent' },
  normal: { label: '🟢 推进中', tag_kind: 'success', colour: '#10b981', card: 'sc-normal' },
  not_started: { label: '⚪ 待启动', tag_kind: 'info', colour: '#94a3b8', card: 'sc-pending' },
  completed: { label: '✅ 已闭环', tag_kind: 'success', colour: '#22c55e', card: 'sc-closed' },
}

export const URGENCY_CLASSES = Object.keys(URGENCY_TABLE) as UrgencyClass[]

function known_urgency(cls: unknown): UrgencyInfo | undefined {
  return typeof cls === 'string' && Object.hasOwn(URGENCY_TABLE, cls)
    ? URGENCY_TABLE[cls as UrgencyClass]
    : undefined
}

export function urgency_label(cls: unknown): string {
  return known_urgency(cls)?.label ?? ''
}

export function urgency_tag_kind(cls: unknown): TagKind {
  return known_urgency(cls)?.tag_kind ?? 'info'
}

export interface ClassifiedTask {
  status?: unknown
  start_date?: unknown
  end_date?: unknown
  progress?: unknown
}

/**
 * Urgency class of a task against `today` (a day number; the local calendar
 * date when omitted). Unreadable dates compare as false: a task without a
 * readable end date is `normal`, one without a readable start date can still
 * be `critical` by its end date but is never `warning`.
 */
export function classify_urgency(task: ClassifiedTask, today: number = today_day()): UrgencyClass {
  if (task.status === 'completed') return 'completed'
  if (task.status === 'not_started') return 'not_started'
  const start = parse_day(task.start_date)
  const end = parse_day(task.end_date)
  if (end < today && Number(task.progress) < 100) return 'critical'
  // Math.max keeps NaN, so an unreadable date makes the comparison false.
  const span = Math.max(1, end - start)
  const remaining = end - today
  return remaining <= 0.3 * span ? 'warning' : 'normal'
}

/** Urgency classes from the worst: a group of tasks stands as its worst. */
export const URGENCY_SEVERITY: readonly UrgencyClass[] = [
  'critical',
  'warning',
  'normal',
  'not_started',
  'completed',
]

/** The worst of some classes; `completed` when there are none. */
export function worst_urgency(classes: Iterable<UrgencyClass>): UrgencyClass {
  let worst = URGENCY_SEVERITY.length - 1
  for (const cls of classes) worst = Math.min(worst, URGENCY_SEVERITY.indexOf(cls))
  return URGENCY_SEVERITY[worst]!
}

export function urgency_colour(task: ClassifiedTask, today?: number): string {
  return URGENCY_TABLE[classify_urgency(task, today)].colour
}
