// Shared pieces of the workspace's destructive actions: deleting a series of
// records one request after another, and the busy flag of a button whose
// request is running.

import { ref, type Ref } from 'vue'
import axios from 'axios'

/** Asks in a warning box; true on "确定", false when cancelled or closed. */
export type Confirm = (message: string, title: string) => Promise<boolean>

/** A failed delete whose record the service no longer has: already gone. */
export function is_already_gone(error: unknown): boolean {
  return axios.isAxiosError(error) && error.response?.status === 404
}

export interface DeleteOutcome {
  /** Ids now gone from the service (deleted, or answered 404). */
  deleted: number[]
  /** Ids whose request failed otherwise; those records may still exist. */
  failed: number[]
}

/** Sends `send(id)` for each id in order, each after the previous answer. */
export async function delete_in_turn(
  ids: readonly number[],
  send: (id: number) => Promise<unknown>,
): Promise<DeleteOutcome> {
  const outcome: DeleteOutcome = { deleted: [], failed: [] }
  for (const id of ids) {
    try {
      await send(id)
      outcome.deleted.push(id)
    } catch (error) {
      ;(is_already_gone(error) ? outcome.deleted : outcome.failed).push(id)
    }
  }
  return outcome
}

/**
 * A busy flag for a button: `run` ignores calls while one is running and
 * keeps the flag set until it ends.
 */
export function use_busy(): { busy: Ref<boolean>; run: (action: () => Promise<unknown>) => void } {
  const busy = ref(false)
  function run(action: () => Promise<unknown>): void {
    if (busy.value) return
    busy.value = true
    void action().finally(() => {
      busy.value = false
    })
  }
  return { busy, run }
}
