// The navigation guard's decision, apart from the router: it reads the
// session keys anew each time and never calls the service.
import { has_token, stored_project_id } from './session'

/** Where a change to `path` must go instead, or null when it is allowed. */
export function guard_redirect(path: string, storage: Storage = localStorage): string | null {
  if (path === '/login') return null
  if (!has_token(storage)) return '/login'
  if (stored_project_id(storage) === '' && path !== '/select-project') return '/select-project'
  return null
}
