import { describe, expect, it } from 'vitest'
import { createApp, h, nextTick, resolveComponent } from 'vue'
import { mount } from '@vue/test-utils'
import * as icon_set from '@element-plus/icons-vue'
import { load_icon_set, register_icons } from './icons'

describe('icon registry', () => {
  it('registers every icon by name; those given at start are used as they are', () => {
    const app = createApp(() => null)
    register_icons(app, { User: icon_set.User })
    const names = Object.keys(icon_set)
    expect(names.length).toBeGreaterThan(250)
    for (const name of names) expect(app.component(name), name).toBeDefined()
    expect(app.component('User')).toBe(icon_set.User)
  })

  it('draws an icon from the set once it has loaded', async () => {
    const wrapper = mount(() => h(resolveComponent('Calendar')), {
      global: { plugins: [{ install: (app) => register_icons(app, {}) }] },
    })
    expect(wrapper.find('svg path').exists()).toBe(false)
    await load_icon_set()
    await nextTick()
    const expected = mount(icon_set.Calendar).html()
    expect(wrapper.html()).toBe(expected)
  })
})
