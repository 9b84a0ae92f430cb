import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import { make_calendar } from '@calendar/working_calendar'
import TaskEditor from './TaskEditor.vue'
import { fake_service, make_task } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'
import { form_from_task } from './editor'

afterEach(() => {
  document.body.innerHTML = ''
})

async function open_editor(task = make_task(1)) {
  const ws = create_workspace({ project_id: '1', client: fake_service().client })
  ws.calendar = make_calendar([0, 1, 2, 3, 4]) // Monday to Friday
  ws.task_list = [task, make_task(2, { name: '设计' }), make_task(3, { name: '开发' })]
  // The pickers and the slider are not under test and are slow to draw.
  mount(TaskEditor, {
    attachTo: document.body,
    global: {
      provide: { [WORKSPACE_KEY as symbol]: ws },
      stubs: { ElDatePicker: true, ElColorPicker: true, ElSlider: true },
    },
  })
  ws.editing_task_id = task.id
  ws.task_form = form_from_task(task)
  ws.editor_visible = true
  await flushPromises()
  return ws
}

const input = (selector: string) => document.querySelector(`${selector} input`) as HTMLInputElement

async function type(selector: string, value: string): Promise<void> {
  const el = input(selector)
  el.value = value
  el.dispatchEvent(new Event('input'))
  el.dispatchEvent(new Event('change'))
  await nextTick()
}

describe('the task editor', () => {
  it('shows the duration in working days, and a typed duration sets the end date', async () => {
    // Friday 2024-05-03 to Tuesday 2024-05-07: three working days.
    const ws = await open_editor(make_task(1, { start_date: '2024-05-03', end_date: '2024-05-07' }))
    expect(input('.form-duration').value).toBe('3')
    await type('.form-duration', '5')
    expect(ws.task_form.end_date).toBe('2024-05-09')
    ws.task_form.end_date = '2024-05-03'
    await nextTick()
    expect(input('.form-duration').value).toBe('1')
    // Manual scheduling is offered while the project schedules automatically.
    expect(document.querySelector('.form-manual')).toBeNull()
    ws.auto_schedule = true
    await nextTick()
    expect(document.querySelector('.form-manual')).not.toBeNull()
  })

  it("shows a summary's rolled-up dates, duration and progress read-only, the rest editable", async () => {
    await open_editor(
      make_task(1, { is_summary: true, start_date: '2024-05-06', end_date: '2024-05-10' }),
    )
    expect(document.querySelector('.rolled-up')?.textContent).toBe('由子任务汇总')
    expect(input('.form-duration').value).toBe('5')
    expect(input('.form-duration').disabled).toBe(true)
    expect(input('.form-milestone').disabled).toBe(true)
    for (const stub of ['.form-start', '.form-end', '.form-progress']) {
      expect(document.querySelector(stub)!.getAttribute('disabled')).toBe('true')
    }
    for (const field of ['.form-name', '.form-status', '.form-assignee']) {
      expect(input(field).disabled).toBe(false)
    }
  })
})
