// The protocol client: every request to the backend service goes through
// `api`. Failures are handed to the caller; `attempt` is the one place that
// turns them into the interface's fixed messages.
import axios, { type AxiosInstance, type AxiosResponse } from 'axios'
import { TOKEN_KEY } from '../session'
import { notify_error } from '../notify'
import { note_outcome } from '../connection'

export const API_BASE = 'http://127.0.0.1:8010/api'

export interface ClientOptions {
  storage: Storage
  /** Loads the whole interface anew at `path` (a full page load). */
  load_page: (path: string) => void
}

export function create_client({ storage, load_page }: ClientOptions): AxiosInstance {
  const client = axios.create({ baseURL: API_BASE, timeout: 0, withCredentials: false })
  client.interceptors.request.use((config) => {
    const token = storage.getItem(TOKEN_KEY) ?? ''
    if (token !== '') config.headers.set('Authorization', `Bearer ${token}`)
    else config.headers.delete('Authorization')
    return config
  })
  client.interceptors.response.use(
    (response) => {
      note_outcome()
      return response
    },
    (error: unknown) => {
      note_outcome(error)
      if (axios.isAxiosError(error) && error.response?.status === 401) {
        storage.removeItem(TOKEN_KEY)
        // Let the caller's own failure handling run before the page goes away.
        setTimeout(() => load_page('/login'), 0)
      }
      return Promise.reject(error)
    },
  )
  return client
}

export const api: AxiosInstance = create_client({
  storage: globalThis.localStorage,
  load_page: (path) => window.location.assign(path),
})

export { error_detail } from './errors'

export type Outcome<T> = { ok: true; data: T } | { ok: false; error: unknown }

/**
 * Awaits a request. A failure shows `failure` as an error toast when given
 * (failed loads pass nothing and stay silent) and is returned, never thrown.
 */
export async function attempt<T>(
  request: Promise<AxiosResponse<T>>,
  failure?: string,
): Promise<Outcome<T>> {
  try {
    const response = await request
    return { ok: true, data: response.data }
  } catch (error) {
    if (failure !== undefined) notify_error(failure)
    return { ok: false, error }
  }
}
