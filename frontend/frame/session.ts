// The session lives in five local-storage keys shared by every screen. An
// absent key and an empty one both mean "not set".
import type { Router } from 'vue-router'
import type { LoginResult, Project } from './api/types'

export const TOKEN_KEY = 'gantt_token'
export const USER_KEY = 'gantt_user'
export const PROJECT_ID_KEY = 'gantt_project_id'
export const PROJECT_NAME_KEY = 'gantt_project_name'
export const PROJECT_COLOR_KEY = 'gantt_project_color'

export const SESSION_KEYS = [
  TOKEN_KEY,
  USER_KEY,
  PROJECT_ID_KEY,
  PROJECT_NAME_KEY,
  PROJECT_COLOR_KEY,
] as const

const PROJECT_KEYS = [PROJECT_ID_KEY, PROJECT_NAME_KEY, PROJECT_COLOR_KEY] as const

export const DEFAULT_PROJECT_COLOR = '#6366f1'

/** The stored value of `key`, or '' when it is not set. */
export function read_key(key: string, storage: Storage = localStorage): string {
  return storage.getItem(key) ?? ''
}

export function has_token(storage: Storage = localStorage): boolean {
  return read_key(TOKEN_KEY, storage) !== ''
}

/** The open project's id as stored (decimal text), or '' when none is open. */
export function stored_project_id(storage: Storage = localStorage): string {
  return read_key(PROJECT_ID_KEY, storage)
}

export function store_login(result: LoginResult, storage: Storage = localStorage): void {
  storage.setItem(TOKEN_KEY, result.token)
  storage.setItem(USER_KEY, JSON.stringify(result.user))
}

/** Ends the login but keeps the project, so the next login reopens it. */
export function clear_login(storage: Storage = localStorage): void {
  storage.removeItem(TOKEN_KEY)
  storage.removeItem(USER_KEY)
}

export function forget_project(storage: Storage = localStorage): void {
  for (const key of PROJECT_KEYS) storage.removeItem(key)
}

export function log_out(router: Router, storage: Storage = localStorage): Promise<unknown> {
  for (const key of SESSION_KEYS) storage.removeItem(key)
  return router.push('/login')
}

export function choose_project(
  project: Pick<Project, 'id' | 'name' | 'color'>,
  router: Router,
  storage: Storage = localStorage,
): Promise<unknown> {
  storage.setItem(PROJECT_ID_KEY, String(project.id))
  storage.setItem(PROJECT_NAME_KEY, project.name)
  storage.setItem(PROJECT_COLOR_KEY, project.color)
  return router.push('/dashboard')
}

export interface StoredProject {
  id: string
  name: string
  color: string
}

/**
 * The project keys as the layout shows them. A project id without a name is
 * inconsistent: its keys are removed and no project is reported.
 */
export function refresh_project_state(storage: Storage = localStorage): StoredProject {
  const id = read_key(PROJECT_ID_KEY, storage)
  const name = read_key(PROJECT_NAME_KEY, storage)
  const color = read_key(PROJECT_COLOR_KEY, storage) || DEFAULT_PROJECT_COLOR
  if (id !== '' && name === '') {
    forget_project(storage)
    return { id: '', name: '', color: DEFAULT_PROJECT_COLOR }
  }
  return { id, name, color }
}
