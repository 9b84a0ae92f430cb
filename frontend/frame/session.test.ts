import { describe, expect, it, vi } from 'vitest'
import type { Router } from 'vue-router'
import {
  SESSION_KEYS,
  choose_project,
  clear_login,
  forget_project,
  log_out,
  refresh_project_state,
} from './session'

function stored(keys: Record<string, string>): Storage {
  localStorage.clear()
  for (const [key, value] of Object.entries(keys)) localStorage.setItem(key, value)
  return localStorage
}

const full = {
  gantt_token: 't',
  gantt_user: '{"id":1}',
  gantt_project_id: '7',
  gantt_project_name: '甲',
  gantt_project_color: '#10b981',
  gantt_zoom_day: '1.5',
}
const left = () => Object.keys({ ...localStorage }).sort()
const fake_router = () => ({ push: vi.fn(async () => undefined) }) as unknown as Router

describe('session operations', () => {
  it.each([
    ['log_out', (s: Storage) => log_out(fake_router(), s), ['gantt_zoom_day']],
    ['forget_project', forget_project, ['gantt_token', 'gantt_user', 'gantt_zoom_day']],
    [
      'clear_login',
      clear_login,
      ['gantt_project_color', 'gantt_project_id', 'gantt_project_name', 'gantt_zoom_day'],
    ],
  ])('%s keeps exactly %j', (_, operation, kept) => {
    void operation(stored(full))
    expect(left()).toEqual(kept)
  })

  it('log_out and choose_project change the route', async () => {
    const router = fake_router()
    await log_out(router, stored(full))
    await choose_project({ id: 12, name: '乙', color: '#ef4444' }, router, localStorage)
    expect(vi.mocked(router.push).mock.calls).toEqual([['/login'], ['/dashboard']])
    expect({ ...localStorage }).toEqual({
      gantt_zoom_day: '1.5',
      gantt_project_id: '12',
      gantt_project_name: '乙',
      gantt_project_color: '#ef4444',
    })
    expect(SESSION_KEYS).toHaveLength(5)
  })
})

describe('refresh_project_state', () => {
  it.each([
    ['a full project', full, { id: '7', name: '甲', color: '#10b981' }, true],
    ['no project', {}, { id: '', name: '', color: '#6366f1' }, false],
    [
      'empty colour',
      { gantt_project_id: '7', gantt_project_name: '甲', gantt_project_color: '' },
      { id: '7', name: '甲', color: '#6366f1' },
      true,
    ],
    [
      'id without name: repaired',
      { gantt_project_id: '7', gantt_project_color: '#10b981' },
      { id: '', name: '', color: '#6366f1' },
      false,
    ],
  ])('%s', (_, keys, expected, id_kept) => {
    expect(refresh_project_state(stored(keys))).toEqual(expected)
    expect(localStorage.getItem('gantt_project_id') !== null).toBe(id_kept)
  })
})
