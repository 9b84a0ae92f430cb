import { describe, expect, it, vi } from 'vitest'
import axios, { type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios'
import { gesture_client, in_gesture, version_headers } from './gestures'

function recording() {
  const seen: InternalAxiosRequestConfig[] = []
  const client = axios.create({ baseURL: 'http://svc/api' })
  const adapter: AxiosAdapter = async (config) => {
    seen.push(config)
    return { data: {}, status: 200, statusText: '', headers: {}, config }
  }
  client.defaults.adapter = adapter
  return { client, seen }
}

const header = (config: InternalAxiosRequestConfig, name: string) =>
  config.headers.get(name) ?? undefined

describe('gesture client', () => {
  it('sends its kind and one token on every request of a gesture, a fresh token per gesture', async () => {
    const { client, seen } = recording()
    const settled = vi.fn()
    const batch = in_gesture(client, 'delete', settled)
    await batch.delete('/tasks/1')
    await batch.delete('/tasks/2', { params: { children: 'keep' } })
    await batch.put('/tasks/3', { name: 'x' }, { headers: { 'If-Match': '4' } })
    await batch.post('/projects/1/undo')
    await in_gesture(client, 'paste').post('/tasks', {})
    await batch.get('/tasks')

    const ids = seen.map((c) => header(c, 'X-Gesture-Id'))
    expect(ids[0]).toMatch(/^[A-Za-z0-9_-]{1,64}$/)
    expect(ids.slice(0, 4)).toEqual([ids[0], ids[0], ids[0], ids[0]])
    expect(ids[4]).not.toBe(ids[0])
    expect(seen.map((c) => header(c, 'X-Gesture'))).toEqual([
      'delete',
      'delete',
      'delete',
      'delete',
      'paste',
      'delete',
    ])
    // The request's own headers and config stay.
    expect(header(seen[2]!, 'If-Match')).toBe('4')
    expect(seen[1]!.params).toEqual({ children: 'keep' })
    expect(seen[2]!.data).toBe('{"name":"x"}')
    // Each write settled once; reads are not writes.
    expect(settled).toHaveBeenCalledTimes(4)
  })

  it('uses the workspace’s own gesture maker where there is one', () => {
    const { client } = recording()
    const made = in_gesture(client, 'edit')
    const gesture = vi.fn(() => made)
    expect(gesture_client({ client, gesture }, 'calendar')).toBe(made)
    expect(gesture).toHaveBeenCalledWith('calendar')
  })

  it.each([
    [7, { 'If-Match': '7' }],
    [undefined, {}],
    [null, {}],
  ])('version %j gives %j', (version, headers) => {
    expect(version_headers(version)).toEqual(headers)
  })
})
