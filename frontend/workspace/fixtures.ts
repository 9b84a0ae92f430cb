// Small builders shared by the workspace's tests.

import axios, { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios'
import type { Task } from '@frame/api/types'

export function make_task(id: number, over: Partial<Task> = {}): Task {
  return {
    id,
    name: `任务${id}`,
    start_date: '2024-05-01',
    end_date: '2024-05-03',
    progress: 0,
    status: 'in_progress',
    notes: null,
    is_milestone: false,
    assignee_id: null,
    assignee_name: null,
    color: '#6366f1',
    dependencies: [],
    ...over,
  }
}

export type Route = (config: InternalAxiosRequestConfig) => [number, unknown]

/**
 * A protocol client answered by `routes`, keyed "METHOD /path"; unknown
 * routes answer 404. Every request is recorded in `seen`.
 */
export function fake_service(routes: Record<string, Route> = {}) {
  const seen: {
    method: string
    url: string
    body: unknown
    headers: InternalAxiosRequestConfig['headers']
  }[] = []
  const client = axios.create({ baseURL: 'http://svc/api' })
  const adapter: AxiosAdapter = async (config) => {
    const method = config.method!.toUpperCase()
    const url = config.url!
    const body = typeof config.data === 'string' ? JSON.parse(config.data) : config.data
    // The headers are there to be read, and left out of comparisons of whole entries.
    const entry = { method, url, body } as (typeof seen)[number]
    seen.push(Object.defineProperty(entry, 'headers', { value: config.headers, enumerable: false }))
    const route = routes[`${method} ${url}`] ?? routes[`${method} ${url.replace(/\d+$/, ':id')}`]
    const [status, data] = route ? route(config) : [404, { detail: 'not found' }]
    const response = { data, status, statusText: '', headers: {}, config }
    if (status >= 200 && status < 300) return response
    throw new AxiosError('failed', 'ERR_BAD_RESPONSE', config, null, response)
  }
  client.defaults.adapter = adapter
  return { client, seen }
}
