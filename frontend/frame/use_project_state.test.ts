import { afterEach, describe, expect, it, vi } from 'vitest'
import { defineComponent, h, nextTick, ref } from 'vue'
import { mount } from '@vue/test-utils'
import { use_project_state } from './use_project_state'

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
})

function mount_watcher() {
  const path = ref('/dashboard')
  let state!: ReturnType<typeof use_project_state>
  const wrapper = mount(
    defineComponent({
      setup() {
        state = use_project_state(path)
        return () => h('div', state.project.value.name)
      },
    }),
  )
  return { wrapper, path, project: () => state.project.value }
}

describe('use_project_state', () => {
  it('follows storage events, route changes and the 500 ms timer, and stops with its owner', async () => {
    vi.useFakeTimers()
    localStorage.clear()
    const removed = vi.spyOn(window, 'removeEventListener')
    const { wrapper, path, project } = mount_watcher()
    expect(project()).toEqual({ id: '', name: '', color: '#6366f1' })

    localStorage.setItem('gantt_project_id', '3')
    localStorage.setItem('gantt_project_name', '丙')
    window.dispatchEvent(new Event('storage'))
    expect(project().name).toBe('丙')

    localStorage.setItem('gantt_project_name', '丁')
    path.value = '/tasks'
    await nextTick()
    expect(project().name).toBe('丁')

    localStorage.setItem('gantt_project_name', '戊')
    vi.advanceTimersByTime(499)
    expect(project().name).toBe('丁')
    vi.advanceTimersByTime(1)
    expect(project().name).toBe('戊')

    wrapper.unmount()
    expect(removed).toHaveBeenCalledWith('storage', expect.any(Function))
    localStorage.setItem('gantt_project_name', '己')
    vi.advanceTimersByTime(1000)
    window.dispatchEvent(new Event('storage'))
    expect(project().name).toBe('戊')
  })
})
