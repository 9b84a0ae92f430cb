import { describe, expect, it } from 'vitest'
import { parse_day } from '@calendar/days'
import { make_task } from './fixtures'
import { summarize } from './summary'

const TODAY = parse_day('2024-05-10')
const milestone = (id: number, end_date: string) =>
  make_task(id, { is_milestone: true, start_date: end_date, end_date, status: 'not_started' })

describe('summarize', () => {
  it('counts an empty project as zeros with a 0% reach rate', () => {
    const s = summarize([], [], [], TODAY)
    expect(s).toMatchObject({ total: 0, milestone_total: 0, reach_rate: 0, critical_path: 0 })
    expect(Object.values(s.urgency)).toEqual([0, 0, 0, 0, 0])
  })

  it.each([
    [['2024-05-10', '2024-05-11', '2024-06-01'], 1, 2, 33],
    [['2024-05-09', '2024-05-10', '2024-05-11'], 2, 1, 67],
    [['2024-05-01', '2024-05-11'], 1, 1, 50],
  ])('milestones %j: reached %i, upcoming %i, rate %i%%', (dates, reached, upcoming, rate) => {
    const s = summarize(
      dates.map((d, i) => milestone(i + 1, d)),
      [],
      [],
      TODAY,
    )
    expect([s.milestones_reached, s.milestones_upcoming, s.reach_rate]).toEqual([
      reached,
      upcoming,
      rate,
    ])
  })

  it('counts each task once per urgency class, types and dependencies', () => {
    const tasks = [
      make_task(1, { end_date: '2024-05-01' }), // critical
      make_task(2, { end_date: '2024-05-10' }), // warning
      make_task(3, { end_date: '2024-06-30', dependencies: [1] }), // normal
      make_task(4, { status: 'not_started' }),
      milestone(5, '2024-05-01'), // not_started, dependent below
      make_task(6, { status: 'completed', dependencies: [9, 9] }),
    ]
    tasks[4]!.dependencies = [1]
    const s = summarize(tasks, [], [3, 1], TODAY)
    expect(s.urgency).toEqual({ critical: 1, warning: 1, normal: 1, not_started: 2, completed: 1 })
    expect([s.total, s.normal_tasks, s.dependent_tasks, s.critical_path]).toEqual([6, 5, 3, 2])
    // Classes already worked out for the same tasks are counted as given.
    const given = summarize(tasks, [], [], TODAY, [
      'completed',
      'completed',
      'normal',
      'normal',
      'normal',
      'normal',
    ])
    expect(given.urgency).toEqual({
      critical: 0,
      warning: 0,
      normal: 4,
      not_started: 0,
      completed: 2,
    })
  })

  it('splits resources by load at 1 and 5, ignoring unknown assignees', () => {
    const assigned = (rid: number, n: number) =>
      Array.from({ length: n }, (_, i) => make_task(rid * 100 + i, { assignee_id: rid }))
    const tasks = [...assigned(1, 5), ...assigned(2, 4), ...assigned(3, 1), ...assigned(9, 7)]
    const resources = [1, 2, 3, 4].map((id) => ({ id }))
    const s = summarize(tasks, resources, [], TODAY)
    expect([s.resources_overloaded, s.resources_normal, s.resources_idle]).toEqual([1, 2, 1])
  })
})
