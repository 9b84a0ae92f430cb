import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import TaskHoverCard from '@chart/TaskHoverCard.vue'
import SummaryPanels from './SummaryPanels.vue'
import { create_workspace, WORKSPACE_KEY } from './state'
import { fake_service, make_task } from './fixtures'

// Task 2 follows task 1; alone by its dates, the own rule puts both on the path.
const TASKS = () => [
  make_task(1, { start_date: '2024-05-01', end_date: '2024-05-03' }),
  make_task(2, { start_date: '2024-05-04', end_date: '2024-05-09', dependencies: [1] }),
  make_task(3, { start_date: '2024-05-01', end_date: '2024-05-02' }),
]

async function workspace(auto_schedule: boolean) {
  const { client } = fake_service({
    'GET /projects/1/schedule': () => [
      200,
      auto_schedule
        ? {
            auto_schedule,
            tasks: [
              { id: 1, total_float: 2, critical: false },
              { id: 2, total_float: 0, critical: true },
              { id: 3, total_float: -1, critical: true },
              { id: 'x', critical: true },
            ],
            violated_links: [{ predecessor_id: 1, successor_id: 2 }],
          }
        : { auto_schedule, tasks: [], violated_links: [] },
    ],
  })
  const ws = create_workspace({ project_id: '1', client })
  ws.task_list = TASKS()
  await ws.reload_schedule()
  return ws
}

describe('schedule facts in the workspace', () => {
  it("while scheduling automatically, the service's critical tasks, floats and violated links count", async () => {
    const ws = await workspace(true)
    expect(ws.critical_path_ids).toEqual([2, 3])
    expect(ws.summary.critical_path).toBe(2)
    expect([1, 2, 3, 4].map((id) => ws.total_float(id))).toEqual([2, 0, -1, undefined])
    expect([ws.link_violated(1, 2), ws.link_violated(2, 1)]).toEqual([true, false])
    const counters = mount(SummaryPanels, {
      global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
    })
    expect(counters.find('.sc-type-violated').text()).toContain('1')
    ws.auto_schedule = false
    await counters.vm.$nextTick()
    expect(counters.find('.sc-type-violated').exists()).toBe(false)
  })

  it('otherwise the own rule stands, with no float and nothing violated', async () => {
    const ws = await workspace(false)
    expect(ws.critical_path_ids).toEqual([2, 1])
    expect(ws.total_float(1)).toBeUndefined()
    expect(ws.link_violated(1, 2)).toBe(false)
  })
})

describe('the hover card', () => {
  it.each([
    [3, '总时差 3 天'],
    [undefined, null],
  ])('with total float %s shows %s', (total_float, line) => {
    const card = mount(TaskHoverCard, {
      props: { task: make_task(1), predecessors: '', totalFloat: total_float },
    })
    const float = card.find('.popover-float')
    expect(float.exists() ? float.text() : null).toBe(line)
  })
})
