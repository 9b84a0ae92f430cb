// Whether the backend service can be reached, as the latest requests found it,
// and what to load again when the user asks to retry. While it cannot be
// reached the screens show a notice instead of their (missing) data; they stay
// mounted underneath, so nothing typed into them is lost.
import { onBeforeUnmount, onMounted, reactive } from 'vue'

export const connection = reactive({ unreachable: false, retrying: false })

/**
 * What the outcome of a request says about the service: `undefined` stands for
 * an answer. A failure with an answer of any status means it is reachable; a
 * failure without any answer means it is not running or cannot be reached; a
 * request the interface cancelled itself, or an error that is not a request's,
 * says nothing (null).
 */
export function reachability(outcome?: unknown): 'reachable' | 'unreachable' | null {
  if (outcome === undefined) return 'reachable'
  if (typeof outcome !== 'object' || outcome === null) return null
  const failure = outcome as { isAxiosError?: unknown; response?: unknown; code?: unknown }
  if (failure.isAxiosError !== true || failure.code === 'ERR_CANCELED') return null
  return failure.response === undefined ? 'unreachable' : 'reachable'
}

/** Records what a request found (`error` is absent for an answer). */
export function note_outcome(error?: unknown): void {
  const found = reachability(error)
  if (found !== null) connection.unreachable = found === 'unreachable'
}

type Load = () => Promise<unknown>
const loads = new Set<Load>()

/** Runs `load` again on a retry while the calling component is mounted. */
export function reload_on_retry(load: Load): void {
  onMounted(() => loads.add(load))
  onBeforeUnmount(() => loads.delete(load))
}

/**
 * Asks the service again: `probe` (a cheap request) and every registered
 * load, together. Their outcomes, noted by the client, clear or keep the
 * notice.
 */
export async function retry(probe: Load): Promise<void> {
  if (connection.retrying) return
  connection.retrying = true
  try {
    await Promise.allSettled([probe(), ...[...loads].map((load) => load())])
  } finally {
    connection.retrying = false
  }
}
