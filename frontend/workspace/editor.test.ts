import { describe, expect, it } from 'vitest'
import { make_task } from './fixtures'
import { END_BEFORE_START, end_date_error, form_from_task, predecessor_options } from './editor'

describe('predecessor_options', () => {
  it('offers every task in list order but the edited one and milestones', () => {
    const tasks = [
      make_task(5, { name: 'A' }),
      make_task(6, { name: 'M', is_milestone: true }),
      make_task(7, { name: 'B' }),
    ]
    expect(predecessor_options(tasks, 5)).toEqual([{ value: 7, label: '#3 B' }])
    expect(predecessor_options(tasks, null).map((o) => o.label)).toEqual(['#1 A', '#3 B'])
  })
})

describe('form_from_task', () => {
  it('fills absent values with the form defaults and copies the links', () => {
    const task = make_task(1, { notes: null, color: null, assignee_id: null, dependencies: [3] })
    delete task.is_milestone
    const form = form_from_task(task)
    expect(form).toMatchObject({ id: 1, notes: '', color: '#6366f1', is_milestone: false })
    expect(form.dependencies).not.toBe(task.dependencies)
  })
})

describe('end_date_error', () => {
  it.each([
    ['2024-05-09', '2024-05-01', END_BEFORE_START],
    ['2024-12-31', '2024-01-01', END_BEFORE_START],
    ['2024-05-01', '2024-05-01', null], // a one-day task
    ['2024-05-01', '2024-05-09', null],
    ['2024-09-30', '2024-10-01', null],
    ['', '2024-05-01', null], // incomplete: the completeness check speaks
    ['2024-05-01', null, null],
  ])('start %j, end %j → %j', (start_date, end_date, message) => {
    expect(end_date_error({ start_date, end_date } as never)).toBe(message)
  })
})
