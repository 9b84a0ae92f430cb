// Wire records of the backend service. Ids are numbers and are compared by
// exact equality; dates are calendar days "YYYY-MM-DD".

export type TaskStatus = 'not_started' | 'in_progress' | 'completed' | 'delayed'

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
  /** The parent task's id; null (or absent, from an older service) at the top level. */
  parent_id?: number | null
  /** 0-based place among its siblings. */
  position?: number
  /** Has children: its dates and progress are the service's roll-ups. */
  is_summary?: boolean
}

/** What a write answers: the task, and the other tasks it changed. */
export interface TaskAnswer {
  task?: Task
  /** Tasks changed for the tree's sake: roll-ups, places, parents. */
  changed?: Task[]
  /** Tasks the automatic schedule moved. */
  rescheduled?: Task[]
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
}

export interface Resource {
  id: number
  name: string
  role: string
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
