// Which requests make one step of the project's history. Every write of the
// workspace goes out through a gesture client: its requests carry the kind
// of what the user did (`X-Gesture`) and one token per gesture
// (`X-Gesture-Id`), so that the service joins the requests of one gesture —
// a batch delete, a paste of several tasks — into one undo step.

import type { AxiosInstance, AxiosRequestConfig } from 'axios'

/** What the user did, in the service's words (ASCII: header values are Latin-1). */
export type GestureKind =
  | 'edit'
  | 'drag'
  | 'resize'
  | 'progress'
  | 'create'
  | 'paste'
  | 'delete'
  | 'indent'
  | 'outdent'
  | 'reorder'
  | 'link'
  | 'import'
  | 'calendar'
  | 'scheduling'
  | 'baseline'
  | 'resource'

const TOKEN_LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789'

/** A fresh token of 20 letters and digits. */
export function gesture_id(): string {
  const bytes = new Uint8Array(20)
  globalThis.crypto.getRandomValues(bytes)
  return Array.from(bytes, (b) => TOKEN_LETTERS[b % TOKEN_LETTERS.length]).join('')
}

/** The headers of one gesture's requests. */
export function gesture_headers(kind: GestureKind, id: string): Record<string, string> {
  return { 'X-Gesture': kind, 'X-Gesture-Id': id }
}

/** The stale-write check of a record as last seen; none for a record without a version. */
export function version_headers(version: number | undefined | null): Record<string, string> {
  return Number.isInteger(version) ? { 'If-Match': String(version) } : {}
}

/** Where each request method takes its config. */
const CONFIG_AT: Partial<Record<PropertyKey, number>> = {
  get: 1,
  delete: 1,
  head: 1,
  options: 1,
  post: 2,
  put: 2,
  patch: 2,
}

const WRITES = new Set<PropertyKey>(['delete', 'post', 'put', 'patch'])

/**
 * The client seen through one gesture: every request it sends carries the
 * gesture's headers (a request's own headers win), and `settled` is called
 * once each write has been answered, whatever the answer.
 */
export function in_gesture(
  client: AxiosInstance,
  kind: GestureKind,
  settled?: () => void,
): AxiosInstance {
  const headers = gesture_headers(kind, gesture_id())
  return new Proxy(client, {
    get(target, prop, receiver) {
      const value: unknown = Reflect.get(target, prop, receiver)
      const at = CONFIG_AT[prop]
      if (at === undefined || typeof value !== 'function') return value
      return (...args: unknown[]) => {
        const config = (args[at] ?? {}) as AxiosRequestConfig
        args[at] = { ...config, headers: { ...headers, ...(config.headers as object) } }
        const request = (value as (...a: unknown[]) => Promise<unknown>).apply(target, args)
        if (settled && WRITES.has(prop)) request.then(settled, settled)
        return request
      }
    },
  })
}

/** Whatever sends a gesture's requests: a client, and a workspace's own gesture maker if any. */
export interface GestureSource {
  client: AxiosInstance
  gesture?: (kind: GestureKind) => AxiosInstance
}

/** The client of one new gesture of `source`. */
export function gesture_client(source: GestureSource, kind: GestureKind): AxiosInstance {
  return source.gesture ? source.gesture(kind) : in_gesture(source.client, kind)
}
