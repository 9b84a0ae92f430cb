import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { make_calendar } from '@calendar/working_calendar'
import { parse_day } from '@calendar/days'
import TaskRow from './TaskRow.vue'
import { fake_service, make_task } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'

// Monday to Friday; 2024-05-01 (a Wednesday) is a holiday.
const WEEKDAYS_ONLY = make_calendar([0, 1, 2, 3, 4], [parse_day('2024-05-01')])

function row(task: ReturnType<typeof make_task>, weekdays_only: boolean) {
  const ws = create_workspace({ project_id: '1', client: fake_service().client })
  if (weekdays_only) ws.calendar = WEEKDAYS_ONLY
  return mount(TaskRow, {
    props: { task, index: 0, selected: false, critical: false, hovered: false },
    global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
  })
}

describe('a task row', () => {
  it.each([
    // 2024-05-01 … 03 is Wednesday to Friday.
    ['every day', false, {}, '工期 3 天', null],
    ['weekdays, starting on the holiday', true, {}, '工期 2 天', '非工作日开始'],
    [
      'weekdays, over a weekend',
      true,
      { start_date: '2024-05-03', end_date: '2024-05-06' },
      '工期 2 天',
      null,
    ],
    [
      'weekdays, starting on a Saturday',
      true,
      { start_date: '2024-05-04', end_date: '2024-05-06' },
      '工期 1 天',
      '非工作日开始',
    ],
    ['a milestone', false, { is_milestone: true }, '工期 0 天', null],
  ])('%s: %s, flag %s', (_, weekdays_only, over, duration, flag) => {
    const wrapper = row(make_task(1, over), weekdays_only)
    expect(wrapper.find('.task-duration').text()).toBe(duration)
    const tag = wrapper.find('.off-day-start')
    expect(tag.exists() ? tag.text() : null).toBe(flag)
    if (flag) expect(tag.attributes('title')).toContain('不是工作日')
  })
})
