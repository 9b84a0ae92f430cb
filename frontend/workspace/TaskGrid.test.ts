// The task table beside the chart, as the task page shows them: rows drawn
// beside the chart's rows on one scroll, cells edited in place through the
// editor's one save.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { flushPromises, mount } from '@vue/test-utils'
import { defineComponent, h, nextTick } from 'vue'
import GanttChart from '@chart/GanttChart.vue'
import { CHART_VIEW_KEY } from '@chart/view'
import { END_BEFORE_START } from './editor'
import { use_task_editor } from './editor'
import { create_workspace, WORKSPACE_KEY } from './state'
import { fake_service, make_task } from './fixtures'
import TaskPanel from './TaskPanel.vue'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_error: vi.fn(),
  notify_warning: vi.fn(),
}))

function setup(count: number, put_status = 200) {
  const tasks = Array.from({ length: count }, (_, i) =>
    make_task(i + 1, {
      start_date: new Date(Date.UTC(2024, 2, 1 + (i % 60))).toISOString().slice(0, 10),
      end_date: new Date(Date.UTC(2024, 2, 3 + (i % 60))).toISOString().slice(0, 10),
    }),
  )
  const service = fake_service({
    'PUT /tasks/:id': () => [put_status, {}],
    'GET /tasks': () => [200, tasks],
  })
  const ws = create_workspace({ project_id: '1', client: service.client })
  ws.task_list = tasks
  ws.set_task_view('table')
  const editor = use_task_editor(ws)
  const Page = defineComponent(() => () => [
    h(TaskPanel, { onSaveCell: (task, form) => editor.store(form, task.id) }),
    h(GanttChart),
  ])
  const wrapper = mount(Page, {
    attachTo: document.body,
    global: { provide: { [WORKSPACE_KEY as symbol]: ws, [CHART_VIEW_KEY as symbol]: ws } },
  })
  return { ws, wrapper, seen: service.seen }
}

type Wrapper = ReturnType<typeof setup>['wrapper']
const grid_rows = (w: Wrapper) => w.findAll('.grid-row').map((r) => r.attributes('data-row'))
const bar_rows = (w: Wrapper) => w.findAll('.gantt-row').map((r) => r.attributes('data-row'))
// The room above the first drawn row: the chart's padding, the table's margin.
const top_offset = (w: Wrapper, selector: string) =>
  w
    .find(selector)
    .attributes('style')
    ?.match(/(?:padding|margin)-top: (\d+)px/)?.[1]

// The test DOM's own sizes, put back after a test that sets its own.
const SIZES = ['clientWidth', 'clientHeight'] as const
const own_sizes = SIZES.map((key) => Object.getOwnPropertyDescriptor(HTMLElement.prototype, key))
function size_elements(width: number, height: number): void {
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', { value: width, configurable: true })
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    value: height,
    configurable: true,
  })
}

beforeEach(() => localStorage.clear())
afterEach(() => {
  document.body.innerHTML = ''
  SIZES.forEach((key, i) => {
    const own = own_sizes[i]
    if (own) Object.defineProperty(HTMLElement.prototype, key, own)
    else delete (HTMLElement.prototype as unknown as Record<string, unknown>)[key]
  })
})

describe('the task table beside the chart', () => {
  it('draws the rows the chart draws, at its offsets, and scrolls with it', async () => {
    size_elements(900, 600)
    const { ws, wrapper } = setup(400)
    await flushPromises()
    const chart = wrapper.find('.gantt-container').element as HTMLElement
    const body = wrapper.find('.grid-body').element as HTMLElement
    // One header height, so equal scroll tops put each row beside its bar.
    expect(wrapper.find('.grid-header').attributes('style')).toContain('height: 36px')
    expect(wrapper.find('.gantt-header').attributes('style')).toContain('height: 36px')
    expect(wrapper.find('.grid-row').attributes('style')).toContain('height: 50px')
    expect(grid_rows(wrapper)).toEqual(bar_rows(wrapper))
    expect(grid_rows(wrapper)).toHaveLength(25)

    chart.scrollTop = 15_000 // row 299 at the top
    chart.dispatchEvent(new Event('scroll'))
    await nextTick()
    expect(body.scrollTop).toBe(15_000)
    expect(grid_rows(wrapper)).toEqual(bar_rows(wrapper))
    expect(grid_rows(wrapper)[0]).toBe('275')
    expect(top_offset(wrapper, '.grid-rows')).toBe(top_offset(wrapper, '.gantt-rows'))

    // The wheel over the table scrolls the chart; over the chart it scrolls
    // too, and zooms with Ctrl.
    body.dispatchEvent(new WheelEvent('wheel', { deltaY: 120, cancelable: true }))
    expect([chart.scrollTop, body.scrollTop]).toEqual([15_120, 15_120])
    chart.dispatchEvent(new WheelEvent('wheel', { deltaY: 100, cancelable: true }))
    expect([chart.scrollTop, ws.zoom_factor]).toEqual([15_220, 1])
    const zoom = new WheelEvent('wheel', { deltaY: -100, cancelable: true })
    Object.defineProperty(zoom, 'ctrlKey', { value: true })
    chart.dispatchEvent(zoom)
    expect([chart.scrollTop, ws.zoom_factor]).toEqual([15_220, 1.1])

    // The table scrolled on its own (a touch pan) brings the chart along.
    Object.defineProperty(body, 'scrollHeight', { value: 400 * 50 + 64 })
    body.scrollTop = 5_000
    body.dispatchEvent(new Event('scroll'))
    chart.dispatchEvent(new Event('scroll'))
    await nextTick()
    expect([chart.scrollTop, body.scrollTop, grid_rows(wrapper)[0]]).toEqual([5_000, 5_000, '75'])

    // A row made current by the keyboard is brought into view in both panes.
    ws.show_task(3)
    await nextTick()
    await nextTick()
    expect([chart.scrollTop, body.scrollTop]).toEqual([100, 100])
  })

  it.each([
    ['name', '编码', 'Enter', 200, { saved: { name: '编码' } }],
    ['end', '2024-03-15', 'Enter', 200, { saved: { end_date: '2024-03-15' } }],
    ['end', '2024-02-01', 'Enter', 200, { open: END_BEFORE_START }],
    ['progress', '101', 'Enter', 200, { open: '进度应为 0 到 100 的整数' }],
    ['progress', '55', 'Escape', 200, {}],
    ['name', '编码', 'Enter', 500, { open: '', sent: true }], // "保存失败": the field stays
  ] as const)(
    'edits %s in place: %j then %s (service %s) → %j',
    async (
      column,
      typed,
      key,
      status,
      outcome: { saved?: object; open?: string; sent?: boolean },
    ) => {
      const { wrapper, seen } = setup(3, status)
      await flushPromises()
      const cell = () => wrapper.find(`.grid-row[data-row="1"] .col-${column}`)
      const before = cell().text()
      await cell().trigger('dblclick')
      const field = cell().find('input')
      expect(field.element).toBe(document.activeElement)
      await field.setValue(typed)
      await field.trigger('keydown', { key })
      await flushPromises()

      const puts = seen.filter((r) => r.method === 'PUT')
      if (outcome.saved) {
        expect(puts).toEqual([
          {
            method: 'PUT',
            url: '/tasks/2',
            body: expect.objectContaining({ id: 2, ...outcome.saved }),
          },
        ])
        expect(cell().find('input').exists()).toBe(false)
        return
      }
      expect(puts).toHaveLength(outcome.sent ? 1 : 0)
      if (outcome.open === undefined) {
        expect(cell().find('input').exists()).toBe(false)
        expect(cell().text()).toBe(before)
      } else {
        expect((cell().find('input').element as HTMLInputElement).value).toBe(typed)
        expect(cell().find('.cell-error').exists()).toBe(outcome.open !== '')
        if (outcome.open) expect(cell().find('.cell-error').text()).toBe(outcome.open)
      }
    },
  )

  it("drags a column's width, within its bounds, and remembers it once released", async () => {
    const { wrapper } = setup(3)
    await flushPromises()
    const handle = wrapper.find('.grid-head-cell.col-name .column-resizer').element
    const pointer = (type: string, x: number) =>
      new PointerEvent(type, { clientX: x, bubbles: true, cancelable: true })
    handle.dispatchEvent(pointer('pointerdown', 100))
    window.dispatchEvent(pointer('pointermove', 160))
    await nextTick()
    const width = () => wrapper.find('.grid-row .col-name').attributes('style')
    expect(width()).toContain('width: 204px')
    expect(localStorage.getItem('gantt_task_grid_1')).toBeNull()
    window.dispatchEvent(pointer('pointermove', -500))
    window.dispatchEvent(pointer('pointerup', -500))
    await nextTick()
    expect(width()).toContain('width: 80px')
    expect(JSON.parse(localStorage.getItem('gantt_task_grid_1')!).widths.name).toBe(80)
  })

  it('goes back to the cards, which follow their own scroll again; the view is remembered', async () => {
    const { ws, wrapper } = setup(400)
    await flushPromises()
    const reopened = () => create_workspace({ project_id: '1', client: fake_service().client })
    expect(reopened().task_view).toBe('table')
    ws.set_task_view('card')
    await nextTick()
    await nextTick()
    expect(wrapper.find('.task-grid').exists()).toBe(false)
    const list = wrapper.find('.task-list').element as HTMLElement
    list.scrollTop = 64 * 200 // row 200 at the top: the block from row 175 is drawn
    list.dispatchEvent(new Event('scroll'))
    await nextTick()
    expect(wrapper.find('.task-item').attributes('data-id')).toBe('176')
    expect(reopened().task_view).toBe('card')
  })
})
