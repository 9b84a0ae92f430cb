import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import PredecessorLinks from './PredecessorLinks.vue'
import { fake_service, make_task } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'
import { form_from_task } from './editor'

describe("the editor's predecessor links", () => {
  it('shows each predecessor with its type and lag, adds new ones plain and drops removed ones', async () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    const task = make_task(1, {
      dependencies: [2],
      links: [{ predecessor_id: 2, type: 'SS', lag: 1 }],
    })
    ws.task_list = [task, make_task(2, { name: '设计' }), make_task(3, { name: '开发' })]
    ws.task_form = form_from_task(task)
    const wrapper = mount(PredecessorLinks, {
      global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
    })
    await flushPromises()
    const rows = () =>
      wrapper
        .findAll('.form-link')
        .map((r) => [
          r.find('.link-name').text(),
          r.find('.link-type').text(),
          (r.find('.link-lag input').element as HTMLInputElement).value,
        ])
    expect(rows()).toEqual([['#2 设计', 'SS 开始-开始', '1']])

    ws.task_form.dependencies.push(3)
    await flushPromises()
    await wrapper.find('.form-link[data-id="3"] .link-lag input').setValue('-2')
    expect(rows()).toEqual([
      ['#2 设计', 'SS 开始-开始', '1'],
      ['#3 开发', 'FS 完成-开始', '-2'],
    ])
    expect(ws.task_form.links[1]).toEqual({ predecessor_id: 3, type: 'FS', lag: -2 })

    ws.task_form.dependencies.splice(0, 1)
    await flushPromises()
    expect(ws.task_form.links).toEqual([{ predecessor_id: 3, type: 'FS', lag: -2 }])
  })
})
