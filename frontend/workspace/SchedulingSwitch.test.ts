import { beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import SchedulingSwitch from './SchedulingSwitch.vue'
import { fake_service, make_task, type Route } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
const notify = await import('@frame/notify')

beforeEach(() => vi.clearAllMocks())

const CYCLE = '形成循环依赖: 设计 → 开发 → 设计'

async function mounted(put: Route) {
  const service = fake_service({
    'PUT /projects/5/scheduling': put,
    'GET /projects/5/schedule': () => [
      200,
      {
        auto_schedule: true,
        tasks: [{ id: 2, total_float: 0, critical: true }],
        violated_links: [],
      },
    ],
  })
  const ws = create_workspace({ project_id: '5', client: service.client })
  ws.task_list = [make_task(1), make_task(2)]
  const wrapper = mount(SchedulingSwitch, {
    global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
  })
  await wrapper.find('.auto-schedule-switch').trigger('click')
  await flushPromises()
  return { ws, seen: service.seen, wrapper }
}

describe('the automatic scheduling switch', () => {
  it('is off by default; turned on, it places the tasks and takes the critical ones from the service', async () => {
    const { ws, seen, wrapper } = await mounted((config) => [
      200,
      {
        project_id: 5,
        ...JSON.parse(config.data),
        rescheduled: [make_task(2, { start_date: '2024-05-04', end_date: '2024-05-06' })],
      },
    ])
    expect(seen.map((r) => [r.method, r.url, r.body])).toEqual([
      ['PUT', '/projects/5/scheduling', { auto_schedule: true }],
      ['GET', '/projects/5/schedule', undefined],
    ])
    expect(ws.auto_schedule).toBe(true)
    expect(wrapper.find('.auto-schedule-switch').classes()).toContain('is-checked')
    expect(ws.task_list[1]!.start_date).toBe('2024-05-04')
    expect(ws.critical_path_ids).toEqual([2])
    expect(vi.mocked(notify.notify_success)).toHaveBeenCalledWith('已调整 1 个后续任务')
  })

  it("a refused switch shows the service's message and stays off", async () => {
    const { ws, seen, wrapper } = await mounted(() => [400, { detail: CYCLE }])
    expect(seen).toHaveLength(1)
    expect(vi.mocked(notify.notify_error)).toHaveBeenCalledWith(CYCLE)
    expect(ws.auto_schedule).toBe(false)
    expect(wrapper.find('.auto-schedule-switch').classes()).not.toContain('is-checked')
  })
})
