// Wire records of the backend service. Ids are numbers and are compared by
// exact equality; dates are calendar days "YYYY-MM-DD".

export type TaskStatus = 'not_started' | 'in_progress' | 'completed' | 'delayed'

/** How a link ties its successor to its predecessor: which ends (start, finish). */
export type LinkType = 'FS' | 'SS' | 'FF' | 'SF'

/** A predecessor of a task, with the link's type and lag in working days (may be negative). */
export interface TaskLink {
  predecessor_id: number
  type: LinkType
  lag: number
}

export interface Task {
  id: number
  name: string
  start_date: string
  end_date: string
  progress: number
  status: TaskStatus | string
  notes: string | null
  is_milestone?: boolean
  assignee_id: number | null
  assignee_name: string | null
  color: string | null
  dependencies: number[]
  /** The predecessors with their link types and lags, in the order of `dependencies`. */
  links?: TaskLink[]
  /** Keeps its dates whatever its links say ("手动排程"). */
  manual?: boolean
  /** The day it was placed on: an automatic task starts no earlier. */
  not_before?: string | null
  /** The parent task's id; null (or absent, from an older service) at the top level. */
  parent_id?: number | null
  /** 0-based place among its siblings. */
  position?: number
  /** Has children: its dates and progress are the service's roll-ups. */
  is_summary?: boolean
  /** Raised by the service on every change of the record. */
  version?: number
}

/** What a move or shift answers: the task, and the other tasks it changed. */
export interface OutlineAnswer extends Rescheduled {
  task?: Task
}

/** Body of POST /tasks: a task without id, with the project it belongs to. */
export type NewTask = Partial<Omit<Task, 'id' | 'assignee_name'>> & { project_id: number }

export interface Project {
  id: number
  name: string
  description: string | null
  color: string
  task_count?: number
  created_at?: string
  /** Dates follow the links ("⚙️ 自动排程"); off unless switched on. */
  auto_schedule?: boolean
  /** Raised by the service on every change of the record. */
  version?: number
  /** The number of the project's latest change set. */
  revision?: number
}

/**
 * What a change moved besides its own record, while the project schedules
 * automatically: the other tasks with their new dates.
 */
export interface Rescheduled {
  /** Tasks the automatic schedule moved. */
  rescheduled?: Task[]
  /** Tasks changed for the tree's sake: roll-ups, places, parents. */
  changed?: Task[]
}

/** A task's schedule facts: total float in working days, on the critical path. */
export interface TaskFloat {
  id: number
  total_float: number
  critical: boolean
}

/** GET /projects/{id}/schedule: empty lists while scheduling is off. */
export interface Schedule {
  auto_schedule: boolean
  tasks: TaskFloat[]
  /** Links whose manual successor is placed against them. */
  violated_links: { predecessor_id: number; successor_id: number }[]
}

export interface Resource {
  id: number
  name: string
  role: string
  version?: number
}

export interface Baseline {
  id: number
  name: string
  created_at: string
  /** An array of task records, or the JSON text of one. */
  snapshot: unknown
}

export interface DashboardSummary {
  total: number
  completed: number
  in_progress: number
  avg_progress: number
}

export interface LoginResult {
  token: string
  user: unknown
}

export interface ImportResult {
  message?: string
}

export interface ErrorBody {
  detail?: string
}
