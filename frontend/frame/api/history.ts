// Requests about a project's history: its change sets, and the undo and
// redo of the latest ones.

import type { AxiosInstance, AxiosResponse } from 'axios'

/** What the next undo or redo would take back or do again. */
export interface HistoryStep {
  label: string
}

/** The project's revision and its next undo and redo; null: there is none. */
export interface HistoryHead {
  revision: number
  undo: HistoryStep | null
  redo: HistoryStep | null
}

export type ChangeKind = 'change' | 'undo' | 'redo'

/** One change set: one gesture of a user, or an undo or redo of one. */
export interface ChangeSet {
  revision: number
  label: string
  kind: ChangeKind
  user: string
  /** ISO time, UTC. */
  at: string
  /** Rows touched, per kind of record. */
  counts: { tasks: number; resources: number; links: number; other: number }
}

export interface History extends HistoryHead {
  /** Newest first. */
  changes: ChangeSet[]
}

/** An undo's or redo's answer: `label` is what it took back or did again. */
export interface StepAnswer extends HistoryHead {
  label: string
}

/**
 * The change sets after `since`, else the last `limit`; `limit` 0 asks for
 * the head alone (what the toolbar shows after each write).
 */
export const history = (
  client: AxiosInstance,
  project_id: string,
  params: { since?: number; limit?: number } = {},
): Promise<AxiosResponse<History>> => client.get(`/projects/${project_id}/history`, { params })

export const undo = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<StepAnswer>> => client.post(`/projects/${project_id}/undo`)

export const redo = (
  client: AxiosInstance,
  project_id: string,
): Promise<AxiosResponse<StepAnswer>> => client.post(`/projects/${project_id}/redo`)
