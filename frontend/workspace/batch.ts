// Deleting a series of records, one request after another: the one batch
// loop of the workspace's destructive actions.

import axios from 'axios'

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
