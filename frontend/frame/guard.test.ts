import { describe, expect, it } from 'vitest'
import { guard_redirect } from './guard'

const token = { gantt_token: 't' }
const project = { gantt_token: 't', gantt_project_id: '7' }

function storage(keys: Record<string, string>): Storage {
  localStorage.clear()
  for (const [key, value] of Object.entries(keys)) localStorage.setItem(key, value)
  return localStorage
}

describe('guard_redirect', () => {
  it.each([
    ['/login', {}, null],
    ['/login', project, null],
    ['/', {}, '/login'],
    ['/dashboard', {}, '/login'],
    ['/select-project', { gantt_token: '' }, '/login'],
    ['/select-project', { gantt_project_id: '7' }, '/login'],
    ['/select-project', token, null],
    ['/dashboard', token, '/select-project'],
    ['/tasks', token, '/select-project'],
    ['/change-password', token, '/select-project'],
    ['/dashboard', { ...token, gantt_project_id: '' }, '/select-project'],
    ['/no-such-path', token, '/select-project'],
    ['/dashboard', project, null],
    ['/change-password', project, null],
    ['/no-such-path', project, null],
  ] as const)('%s with %j → %s', (path, keys, expected) => {
    expect(guard_redirect(path, storage(keys))).toBe(expected)
  })
})
