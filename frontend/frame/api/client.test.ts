import { describe, expect, it, vi } from 'vitest'
import { AxiosError, type AxiosAdapter, type InternalAxiosRequestConfig } from 'axios'
import { attempt, create_client, error_detail } from './client'
import { SESSION_KEYS } from '../session'

vi.mock('../notify', () => ({ notify_error: vi.fn() }))
const { notify_error } = await import('../notify')

/** A fake service answering every request with `status` and `body`. */
function answering(status: number, body: unknown, seen: InternalAxiosRequestConfig[] = []) {
  const adapter: AxiosAdapter = async (config) => {
    seen.push(config)
    const response = { data: body, status, statusText: '', headers: {}, config }
    if (status >= 200 && status < 300) return response
    throw new AxiosError('failed', 'ERR_BAD_RESPONSE', config, null, response)
  }
  return adapter
}

function setup(status: number, body: unknown = {}) {
  const seen: InternalAxiosRequestConfig[] = []
  const load_page = vi.fn()
  const client = create_client({ storage: localStorage, load_page })
  client.defaults.adapter = answering(status, body, seen)
  return { client, seen, load_page }
}

describe('protocol client', () => {
  it.each([
    ['tok-1', 'Bearer tok-1'],
    ['', undefined],
    [null, undefined],
  ])('token %j gives Authorization %j', async (token, header) => {
    localStorage.clear()
    if (token !== null) localStorage.setItem('gantt_token', token)
    const { client, seen } = setup(200)
    await client.get('/projects')
    expect(seen[0].headers.get('Authorization') ?? undefined).toBe(header)
  })

  it('reads the token anew for every request', async () => {
    localStorage.clear()
    const { client, seen } = setup(200)
    await client.post('/auth/login', {})
    localStorage.setItem('gantt_token', 'fresh')
    await client.get('/projects')
    expect(seen.map((c) => c.headers.get('Authorization') ?? null)).toEqual([null, 'Bearer fresh'])
    expect(seen[1].baseURL).toBe('http://127.0.0.1:8010/api')
  })

  it('on 401 removes only the token, hands the failure on, then reloads at /login', async () => {
    vi.useFakeTimers()
    for (const key of SESSION_KEYS) localStorage.setItem(key, 'x')
    localStorage.setItem('gantt_zoom_day', '2')
    const { client, load_page } = setup(401, { detail: '未登录' })
    const failure = await client.get('/dashboard').catch((e: unknown) => e)
    expect(failure).toBeInstanceOf(AxiosError)
    expect(load_page).not.toHaveBeenCalled()
    vi.runAllTimers()
    expect(load_page).toHaveBeenCalledExactlyOnceWith('/login')
    expect(localStorage.getItem('gantt_token')).toBeNull()
    for (const key of [...SESSION_KEYS.slice(1), 'gantt_zoom_day'])
      expect(localStorage.getItem(key)).not.toBeNull()
    vi.useRealTimers()
  })

  it.each([400, 403, 500])('status %i keeps the session and the page', async (status) => {
    localStorage.setItem('gantt_token', 't')
    const { client, load_page } = setup(status)
    await expect(client.get('/projects')).rejects.toBeInstanceOf(AxiosError)
    await new Promise((r) => setTimeout(r, 5))
    expect(load_page).not.toHaveBeenCalled()
    expect(localStorage.getItem('gantt_token')).toBe('t')
  })
})

describe('error_detail', () => {
  const failed = (data: unknown) =>
    new AxiosError('x', 'ERR', undefined, null, {
      data,
      status: 400,
      statusText: '',
      headers: {},
      config: {} as InternalAxiosRequestConfig,
    })
  it.each([
    ['a detail text', failed({ detail: '密码错误' }), '密码错误'],
    ['no detail', failed({}), 'fallback'],
    ['a list detail', failed({ detail: [{ msg: 'x' }] }), 'fallback'],
    ['no body', failed(undefined), 'fallback'],
    ['no answer', new AxiosError('Network Error', 'ERR_NETWORK'), 'fallback'],
    ['not a request error', new Error('boom'), 'fallback'],
  ])('%s', (_, error, expected) => {
    expect(error_detail(error, 'fallback')).toBe(expected)
  })
})

describe('attempt', () => {
  it('returns the data, or the failure with the fixed toast when one is given', async () => {
    localStorage.clear()
    expect(await attempt(setup(200, [1]).client.get('/projects'), '创建失败')).toEqual({
      ok: true,
      data: [1],
    })
    const silent = await attempt(setup(500).client.get('/projects'))
    expect(silent.ok).toBe(false)
    expect(notify_error).not.toHaveBeenCalled()
    await attempt(setup(500).client.post('/projects', {}), '创建失败')
    expect(notify_error).toHaveBeenCalledExactlyOnceWith('创建失败')
  })
})
