import { describe, expect, it } from 'vitest'
import axios, { AxiosError, type AxiosAdapter } from 'axios'
import { create_workspace } from './state'
import type { Task } from '@frame/api/types'

function task(id: number, over: Partial<Task> = {}): Task {
  return {
    id,
    name: `任务${id}`,
    start_date: '2024-05-01',
    end_date: '2024-05-03',
    progress: 0,
    status: 'in_progress',
    notes: null,
    assignee_id: null,
    assignee_name: null,
    color: null,
    dependencies: [],
    ...over,
  }
}

/** A client whose answers come from `routes`, keyed "METHOD /path". */
function fake_client(routes: Record<string, () => [number, unknown]>) {
  const client = axios.create({ baseURL: 'http://svc/api' })
  const adapter: AxiosAdapter = async (config) => {
    const key = `${config.method!.toUpperCase()} ${config.url}`
    const [status, data] = routes[key]?.() ?? [404, {}]
    const response = { data, status, statusText: '', headers: {}, config }
    if (status < 300) return response
    throw new AxiosError('failed', 'ERR_BAD_RESPONSE', config, null, response)
  }
  client.defaults.adapter = adapter
  return client
}

describe('workspace state', () => {
  it('filtered_tasks holds the very records of task_list, and follows date edits', () => {
    const ws = create_workspace({ project_id: '1', client: fake_client({}) })
    ws.task_list = [task(1), task(2, { name: 'Alpha' })]
    ws.search_keyword = 'alpha'
    expect(ws.filtered_tasks).toHaveLength(1)
    expect(ws.filtered_tasks[0]).toBe(ws.task_list[1])
    ws.search_keyword = ''
    ws.task_list[0]!.dependencies = [2]
    ws.task_list[0]!.end_date = '2024-05-20'
    expect(ws.critical_path_ids).toEqual([1, 2])
  })

  it('reloads replace lists on success and keep them on failure', async () => {
    let fail = false
    const client = fake_client({
      'GET /tasks': () => (fail ? [500, {}] : [200, [task(7)]]),
      'GET /resources': () => (fail ? [500, {}] : [200, null]),
      'GET /baselines': () => [200, [{ id: 4, name: 'b', created_at: '', snapshot: '[{"id":7}]' }]],
    })
    const ws = create_workspace({ project_id: '3', client })
    ws.resource_list = [{ id: 1, name: 'x', role: '' }]
    await ws.reload_all()
    expect(ws.task_list.map((t) => t.id)).toEqual([7])
    expect(ws.resource_list).toEqual([])
    expect(ws.baseline_list[0]).toMatchObject({ task_count: 1, snapshot: [{ id: 7 }] })
    expect(ws.compare_baseline_id).toBe(4)
    fail = true
    await ws.reload_tasks()
    expect(ws.task_list.map((t) => t.id)).toEqual([7])
  })
})
