import { describe, expect, it } from 'vitest'
import { EVERY_DAY, day_number, make_calendar } from '@calendar/working_calendar'
import { make_task } from './fixtures'
import { END_BEFORE_START, INCOMPLETE } from './editor'
import {
  DATE_FORMAT,
  PREDECESSOR_FORMAT,
  PROGRESS_RANGE,
  apply_cell,
  cell_text,
  edit_text,
  no_such_ordinal,
  not_a_predecessor,
} from './grid_cells'
import type { ColumnKey } from './grid_columns'

// 2024-05-01 is a Wednesday; a Monday-to-Friday week with 05-02 off.
const WEEKDAYS = make_calendar([0, 1, 2, 3, 4], [day_number('2024-05-02')!])

const tasks = [
  make_task(11, { name: '设计' }),
  make_task(12, { name: '评审', is_milestone: true }),
  make_task(13, {
    name: '开发',
    start_date: '2024-05-01',
    end_date: '2024-05-07',
    progress: 40,
    assignee_id: 5,
    assignee_name: '王五',
    dependencies: [11, 99],
  }),
]
const ordinals = new Map(tasks.map((t, i) => [t.id, i + 1]))
const context = { calendar: WEEKDAYS, ordinal_of: (id: number) => ordinals.get(id) }
const dev = tasks[2]!

describe('cell_text', () => {
  it.each([
    ['index', dev, '8'],
    ['name', dev, '开发'],
    ['start', dev, '2024-05-01'],
    ['end', dev, '2024-05-07'],
    ['duration', dev, '4 天'], // Wed, (Thu off), Fri, (weekend), Mon, Tue
    ['duration', tasks[1]!, '0 天'], // a milestone
    ['duration', make_task(1, { start_date: '2024-05-09', end_date: '2024-05-01' }), '0 天'],
    ['duration', make_task(1, { start_date: '', end_date: '2024-05-01' }), ''],
    ['progress', dev, '40%'],
    ['assignee', dev, '王五'],
    ['assignee', tasks[0]!, ''],
    ['predecessors', dev, '1, ID:99'],
    ['predecessors', tasks[0]!, ''],
  ] as const)('%s of task %#', (key, task, text) => {
    expect(cell_text(key, task, 7, task, context)).toBe(text)
  })

  it("counts every day without a calendar, and shows a dragged bar's dates", () => {
    const dragged = { start_date: '2024-05-01', end_date: '2024-05-10' }
    const every = { ...context, calendar: EVERY_DAY }
    expect(cell_text('duration', dev, 0, dragged, every)).toBe('10 天')
    expect(cell_text('end', dev, 0, dragged, every)).toBe('2024-05-10')
    expect(edit_text('progress', dev, context)).toBe('40')
  })
})

describe('apply_cell', () => {
  it.each<[ColumnKey, string, object]>([
    ['name', '编码', { name: '编码' }],
    ['name', '  ', { name: '  ' }], // spaces pass, as in the editor
    ['start', ' 2024-04-30 ', { start_date: '2024-04-30' }],
    ['end', '2024-05-01', { end_date: '2024-05-01' }],
    ['progress', '75', { progress: 75 }],
    ['progress', '100%', { progress: 100 }],
    ['progress', '0', { progress: 0 }],
    ['assignee', '赵六', { assignee_id: '赵六' }], // made a resource on save
    ['assignee', '  ', { assignee_id: null }],
    ['predecessors', '1', { dependencies: [11] }],
    ['predecessors', '#1，1 ID:99', { dependencies: [11, 99] }],
    ['predecessors', '', { dependencies: [] }],
  ])('%s ← %j', (key, text, change) => {
    const outcome = apply_cell(key, dev, text, { tasks })
    expect(outcome).toEqual({ form: expect.objectContaining(change) })
    // the rest of the form is the task's, as the editor would open it
    expect(outcome).toEqual({ form: expect.objectContaining({ id: 13, status: 'in_progress' }) })
  })

  it.each<[ColumnKey, string, string]>([
    ['name', '', INCOMPLETE],
    ['start', '', INCOMPLETE],
    ['start', '2024-05-08', END_BEFORE_START],
    ['end', '2024-04-30', END_BEFORE_START],
    ['end', '2024-02-30', DATE_FORMAT],
    ['end', '5/7', DATE_FORMAT],
    ['progress', '101', PROGRESS_RANGE],
    ['progress', '-1', PROGRESS_RANGE],
    ['progress', '4.5', PROGRESS_RANGE],
    ['progress', '', PROGRESS_RANGE],
    ['predecessors', '3', not_a_predecessor(3)], // itself
    ['predecessors', '2', not_a_predecessor(2)], // a milestone
    ['predecessors', '4', no_such_ordinal(4)],
    ['predecessors', '0', no_such_ordinal(0)],
    ['predecessors', '1;2', PREDECESSOR_FORMAT],
    ['predecessors', 'ID:7', PREDECESSOR_FORMAT], // no new link by id
  ])('%s ← %j is refused: %s', (key, text, error) => {
    expect(apply_cell(key, dev, text, { tasks })).toEqual({ error })
  })
})
