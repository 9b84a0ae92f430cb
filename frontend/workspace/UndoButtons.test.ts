import { describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import UndoButtons from './UndoButtons.vue'
import { fake_service } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'

function setup(undo: string | null, redo: string | null, stepping = false) {
  const ws = create_workspace({ project_id: '1', client: fake_service().client })
  ws.history.undo = undo === null ? null : { label: undo }
  ws.history.redo = redo === null ? null : { label: redo }
  const wrapper = mount(UndoButtons, {
    props: { stepping },
    global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
  })
  return { ws, wrapper }
}

describe('the undo and redo buttons', () => {
  it.each([
    [
      '拖动 需求调研',
      null,
      false,
      ['撤销: 拖动 需求调研（Ctrl+Z）', false],
      ['没有可重做的操作（Ctrl+Y）', true],
    ],
    [
      null,
      '删除 3 个任务',
      false,
      ['没有可撤销的操作（Ctrl+Z）', true],
      ['重做: 删除 3 个任务（Ctrl+Y）', false],
    ],
    [
      '编辑 设计',
      '拖动 开发',
      true,
      ['撤销: 编辑 设计（Ctrl+Z）', true],
      ['重做: 拖动 开发（Ctrl+Y）', true],
    ],
  ] as const)('undo %j, redo %j, stepping %s', (undo, redo, stepping, undo_button, redo_button) => {
    const { wrapper } = setup(undo, redo, stepping)
    const read = (selector: string) => {
      const button = wrapper.get(selector)
      return [button.attributes('title'), button.attributes('disabled') !== undefined]
    }
    expect(read('.btn-undo')).toEqual(undo_button)
    expect(read('.btn-redo')).toEqual(redo_button)
    expect(wrapper.get('.btn-undo').text()).toBe('↶ 撤销')
  })

  it('forwards clicks, and follows the labels as they change', async () => {
    const { ws, wrapper } = setup('拖动 需求调研', '编辑 设计')
    await wrapper.get('.btn-undo').trigger('click')
    await wrapper.get('.btn-redo').trigger('click')
    await wrapper.get('.btn-history').trigger('click')
    expect(Object.keys(wrapper.emitted())).toEqual(
      expect.arrayContaining(['undo', 'redo', 'history']),
    )
    ws.history.undo = null
    await flushPromises()
    expect(wrapper.get('.btn-undo').attributes('disabled')).toBeDefined()
  })
})
