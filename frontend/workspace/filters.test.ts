import { describe, expect, it } from 'vitest'
import { parse_day } from '@calendar/days'
import {
  EMPTY_FILTERS,
  filter_tasks,
  same_records,
  search_names,
  type TaskFilters,
} from './filters'
import { make_task } from './fixtures'

const TODAY = parse_day('2024-05-10')
const TASKS = [
  make_task(1, { name: 'Design Review', status: 'delayed', end_date: '2024-06-30' }), // normal
  make_task(2, { name: 'design', status: 'in_progress', end_date: '2024-05-01' }), // critical
  make_task(3, {
    name: ' kickoff',
    is_milestone: true,
    assignee_id: 5,
    status: 'delayed',
    end_date: '2024-05-02',
  }),
  make_task(4, { name: 'Build', status: 'completed', assignee_id: 5 }),
]

const ids = (filters: Partial<TaskFilters>, names?: string[]) =>
  filter_tasks(TASKS, { ...EMPTY_FILTERS, ...filters }, TODAY, names).map((t) => t.id)

const CASES: [string, Partial<TaskFilters>, number[]][] = [
  ['no filter keeps service order', {}, [1, 2, 3, 4]],
  ['search lower-cases name and keyword', { search_keyword: 'DESIGN' }, [1, 2]],
  ['search matches anywhere', { search_keyword: 'view' }, [1]],
  ['a leading space is not trimmed', { search_keyword: ' k' }, [3]],
  ['a trailing space must be in the name', { search_keyword: 'design ' }, [1]],
  ['stored status', { status_filter: 'delayed' }, [1, 3]],
  ['urgency class', { urgency_filter: 'critical' }, [2, 3]],
  [
    'status and urgency are independent',
    { status_filter: 'delayed', urgency_filter: 'critical' },
    [3],
  ],
  ['assignee id', { assignee_filter: 5 }, [3, 4]],
  ['assignee id compared by type too', { assignee_filter: '5' }, []],
  ['milestones only', { type_filter: 'milestone' }, [3]],
  ['normal tasks only', { type_filter: 'normal' }, [1, 2, 4]],
  [
    'cleared selects mean no filter',
    { status_filter: null, assignee_filter: undefined },
    [1, 2, 3, 4],
  ],
]

describe('filter_tasks', () => {
  it.each(CASES)('%s', (_, filters, expected) => {
    expect(ids(filters)).toEqual(expected)
  })

  it.each(CASES)('%s, with the names worked out before', (_, filters, expected) => {
    expect(ids(filters, search_names(TASKS))).toEqual(expected)
  })

  it('returns the same records, not copies', () => {
    const shown = filter_tasks(TASKS, { ...EMPTY_FILTERS, type_filter: 'milestone' }, TODAY)
    expect(shown[0]).toBe(TASKS[2])
  })
})

describe('same_records', () => {
  const [a, b] = TASKS
  it.each([
    ['the same records in order', [a, b], [a, b], true],
    ['both empty', [], [], true],
    ['another order', [a, b], [b, a], false],
    ['one more', [a], [a, b], false],
    ['an equal copy', [a], [{ ...a! }], false],
  ])('%s: %s', (_, x, y, expected) => {
    expect(same_records(x, y)).toBe(expected)
  })
})
