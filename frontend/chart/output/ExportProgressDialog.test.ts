import { afterEach, describe, expect, it } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, ref } from 'vue'
import ExportProgressDialog from './ExportProgressDialog.vue'

let wrapper: VueWrapper | undefined
afterEach(() => {
  wrapper?.unmount()
  document.body.innerHTML = ''
})

/** Mounts the dialog bound to `visible` and opens it. */
async function shown() {
  const visible = ref(false)
  const Host = defineComponent(
    () => () =>
      h(ExportProgressDialog, {
        modelValue: visible.value,
        'onUpdate:modelValue': (v: boolean) => (visible.value = v),
      }),
  )
  wrapper = mount(Host, { attachTo: document.body })
  visible.value = true
  await nextTick()
  await nextTick()
  return { visible, dialog: document.querySelector<HTMLElement>('.export-progress-dialog')! }
}

describe('export progress dialog', () => {
  it('shows the title, the spinner and the text, with no close button', async () => {
    const { dialog } = await shown()
    expect(dialog.querySelector('.el-dialog__title')!.textContent).toBe('正在导出...')
    expect(dialog.style.getPropertyValue('--el-dialog-width')).toBe('300px')
    expect(dialog.querySelector('.el-dialog__headerbtn')).toBeNull()
    expect(dialog.querySelector('.is-loading svg')).not.toBeNull()
    expect(dialog.querySelector('.export-progress-text')!.textContent).toBe(
      '正在生成文件，请稍候...',
    )
  })

  it('stays open on a click beside it', async () => {
    const { visible } = await shown()
    const overlay = document.querySelector<HTMLElement>('.el-overlay-dialog')!
    for (const type of ['mousedown', 'mouseup', 'click']) {
      overlay.dispatchEvent(new MouseEvent(type, { bubbles: true }))
    }
    await nextTick()
    expect(visible.value).toBe(true)
  })
})
