import { afterEach, describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { create_workspace, WORKSPACE_KEY } from './state'
import { fake_service, make_task } from './fixtures'
import SummaryPanels from './SummaryPanels.vue'

afterEach(() => {
  document.body.innerHTML = ''
})

describe('SummaryPanels', () => {
  it('marks the card of the urgency filter that is on; a second click clears it', async () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    ws.task_list = [make_task(1), make_task(2)]
    const wrapper = mount(SummaryPanels, {
      global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
    })
    const active = () => wrapper.findAll('.summary-card.is-active').map((c) => c.classes()[1])

    expect(active()).toEqual([])
    await wrapper.find('.sc-overdue').trigger('click')
    expect(ws.urgency_filter).toBe('critical')
    expect(active()).toEqual(['sc-overdue'])
    expect(wrapper.find('.sc-overdue').attributes('style')).toContain('--card-colour: #ef4444')

    await wrapper.find('.sc-pending').trigger('click')
    expect(active()).toEqual(['sc-pending'])
    await wrapper.find('.sc-pending').trigger('click')
    expect(ws.urgency_filter).toBe('')
    expect(active()).toEqual([])

    await wrapper.find('.sc-closed').trigger('click')
    await wrapper.find('.sc-total').trigger('click') // clears, and is never marked itself
    expect(active()).toEqual([])
  })
})
