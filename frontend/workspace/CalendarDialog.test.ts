import { afterEach, describe, expect, it } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { nextTick } from 'vue'
import CalendarDialog from './CalendarDialog.vue'
import { fake_service } from './fixtures'
import { create_workspace, WORKSPACE_KEY } from './state'

afterEach(() => {
  document.body.innerHTML = ''
})

const STORED = {
  project_id: 7,
  working_weekdays: [1, 2, 3, 4, 5, 6, 7],
  exceptions: [{ date: '2026-10-01', working: false }],
  version: 3,
}

async function open(routes: Parameters<typeof fake_service>[0] = {}) {
  let stored: object = STORED
  const service = fake_service({
    'GET /projects/7/calendar': () => [200, stored],
    'PUT /projects/7/calendar': (config) => {
      stored = { project_id: 7, ...JSON.parse(config.data) }
      return [200, stored]
    },
    'POST /calendar/ics': () => [
      200,
      {
        exceptions: [
          { date: '2026-10-02', working: false },
          { date: '2026-10-10', working: true },
        ],
      },
    ],
    ...routes,
  })
  const ws = create_workspace({ project_id: '7', client: service.client })
  mount(CalendarDialog, {
    attachTo: document.body,
    global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
  })
  ws.calendar_dialog_visible = true
  await flushPromises()
  await nextTick()
  return { ws, seen: service.seen }
}

const click = (selector: string) => (document.querySelector(selector) as HTMLElement).click()
const dates = () =>
  [...document.querySelectorAll('.calendar-exceptions tbody tr')].map((r) =>
    r.textContent!.replace('删除', '').trim(),
  )

describe('CalendarDialog', () => {
  it('loads the calendar, takes Monday to Friday and an .ics file, and saves it as a whole', async () => {
    const { ws, seen } = await open()
    expect(dates()).toEqual(['2026-10-01节假日'])

    const pattern = [...document.querySelectorAll('.calendar-pattern label')]
    expect(pattern.map((p) => p.textContent!.trim())).toEqual(['每天', '周一至周五', '自定义'])
    ;(pattern[1] as HTMLElement).click()
    await nextTick()

    const input = document.querySelector('.calendar-file') as HTMLInputElement
    const file = new File(['BEGIN:VCALENDAR'], 'holidays.ics', { type: 'text/calendar' })
    Object.defineProperty(input, 'files', { value: [file] })
    input.dispatchEvent(new Event('change'))
    await flushPromises()
    expect(seen.at(-1)).toMatchObject({ method: 'POST', body: { text: 'BEGIN:VCALENDAR' } })
    expect(dates()).toEqual(['2026-10-01节假日', '2026-10-02节假日', '2026-10-10补班'])

    click('.calendar-save')
    await flushPromises()
    expect(seen.find((r) => r.method === 'PUT')).toEqual({
      method: 'PUT',
      url: '/projects/7/calendar',
      body: {
        working_weekdays: [1, 2, 3, 4, 5],
        exceptions: [
          { date: '2026-10-01', working: false },
          { date: '2026-10-02', working: false },
          { date: '2026-10-10', working: true },
        ],
      },
    })
    // Based on the calendar as loaded.
    expect(seen.find((r) => r.method === 'PUT')?.headers.get('If-Match')).toBe('3')
    expect(ws.calendar_dialog_visible).toBe(false)
    // The chart's calendar follows what was saved.
    expect(ws.calendar.working_weekdays).toBe(0b11111)
    expect([...ws.calendar.exceptions.keys()]).toHaveLength(3)
  })

  it('keeps the dialog open with the service message when saving fails', async () => {
    const { ws } = await open({
      'PUT /projects/7/calendar': () => [400, { detail: '例外日期重复: 2026-10-01' }],
    })
    click('.calendar-save')
    await flushPromises()
    expect(document.querySelector('.el-message')?.textContent).toContain('例外日期重复: 2026-10-01')
    expect(ws.calendar_dialog_visible).toBe(true)
  })
})
