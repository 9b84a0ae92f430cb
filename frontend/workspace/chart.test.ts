// The chart as the task page drives it: drawn from the workspace, its drags
// saved by the workspace's task actions.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, flushPromises } from '@vue/test-utils'
import { nextTick } from 'vue'
import GanttChart from '@chart/GanttChart.vue'
import ScaleControls from '@chart/ScaleControls.vue'
import { CHART_VIEW_KEY, chart_request } from '@chart/view'
import { create_workspace } from './state'
import { fake_service, make_task } from './fixtures'
import { use_task_actions } from './task_actions'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_error: vi.fn(),
  notify_warning: vi.fn(),
}))
const notify = await import('@frame/notify')

function setup(put_status = 200) {
  const service = fake_service({
    'PUT /tasks/:id': () => [put_status, {}],
    'GET /tasks': () => [200, [make_task(1, { start_date: '2024-03-10', end_date: '2024-03-12' })]],
  })
  const ws = create_workspace({ project_id: '1', client: service.client })
  const wrapper = mount(GanttChart, {
    attachTo: document.body,
    props: { onReschedule: use_task_actions(ws).reschedule },
    global: { provide: { [CHART_VIEW_KEY as symbol]: ws } },
  })
  return { ws, wrapper, seen: service.seen }
}

const px = (el: { attributes: (name: string) => string | undefined }, prop: string) =>
  (el.attributes('style') ?? '').match(new RegExp(`(?:^|[; ])${prop}: ([-\\d.]+)px`))?.[1]

beforeEach(() => {
  localStorage.clear()
  vi.clearAllMocks()
})
afterEach(() => {
  document.body.innerHTML = ''
})

describe('GanttChart', () => {
  it('shows only the empty text while no task is shown', async () => {
    const { ws, wrapper } = setup()
    expect(wrapper.find('.gantt-empty').text()).toBe('添加任务后显示甘特图')
    expect(wrapper.find('.gantt-header').exists()).toBe(false)
    ws.task_list = [make_task(1, { name: 'x' })]
    ws.search_keyword = 'nothing matches'
    await nextTick()
    expect(wrapper.find('.gantt-empty').exists()).toBe(true)
    expect(wrapper.find('.gantt-row').exists()).toBe(false)
  })

  it('draws header, bars, milestones, ghosts and critical rows from the state', async () => {
    const { ws, wrapper } = setup()
    ws.time_scale = 'day'
    ws.task_list = [
      make_task(1, {
        start_date: '2024-03-10',
        end_date: '2024-03-12',
        status: 'in_progress',
        color: '#123456',
      }),
      make_task(2, {
        start_date: '2024-03-13',
        end_date: '2024-03-13',
        is_milestone: true,
        status: 'delayed',
        dependencies: [1],
      }),
      make_task(3, {
        start_date: '2024-03-14',
        end_date: '2024-03-11',
        status: 'odd',
        color: '#123456',
      }),
    ]
    ws.baseline_list = [
      {
        id: 9,
        name: '一期',
        created_at: '',
        task_count: 2,
        snapshot: [
          { id: 1, start_date: '2024-03-09', end_date: '2024-03-10' },
          { id: 2, start_date: '2024-03-09', end_date: '2024-03-10' },
        ],
      },
    ]
    ws.compare_baseline_id = 9
    await nextTick()
    const cells = wrapper.findAll('.gantt-header-cell')
    expect(cells).toHaveLength(12) // 03-08 … 03-19
    expect(cells[0]!.text()).toBe('3/8周五')

    const rows = wrapper.findAll('.gantt-row')
    const bar = rows[0]!.find('.gantt-bar')
    expect([px(bar, 'left'), px(bar, 'width')]).toEqual(['96', '144'])
    expect(bar.attributes('style')).toContain('background-color: #3b82f6')
    expect(bar.findAll('.bar-resize-handle')).toHaveLength(2)
    expect(bar.find('.bar-label').text()).toBe('任务1')

    const ms = rows[1]!.find('.gantt-bar')
    expect(ms.classes()).toContain('gantt-bar-milestone')
    // A one-day milestone is too short for its text, which stands beside it.
    expect(ms.find('.milestone-marker').exists()).toBe(false)
    expect(rows[1]!.find('.bar-side-label .milestone-marker').attributes('title')).toBe('里程碑')
    expect(rows[1]!.find('.bar-side-label').text()).toBe('◆任务20%')
    expect(ms.find('.bar-resize-handle').exists()).toBe(false)

    const inverted = rows[2]!.find('.gantt-bar')
    expect([px(inverted, 'left'), px(inverted, 'width')]).toEqual(['288', '48'])
    expect(inverted.attributes('style')).toContain('background-color: #123456')
    // An end before the start: the start day alone, marked, with the dates in its tooltip.
    expect(inverted.classes()).toContain('bar-inverted')
    expect(inverted.attributes('title')).toBe('结束日期早于开始日期: 2024-03-14 → 2024-03-11')
    expect(bar.classes()).not.toContain('bar-inverted')

    expect(rows.map((r) => r.classes().includes('is-critical-path'))).toEqual([true, true, false])

    expect(wrapper.find('.gantt-bar-baseline').exists()).toBe(false)
    ws.show_baseline = true
    await nextTick()
    const ghosts = wrapper.findAll('.gantt-bar-baseline')
    expect(ghosts).toHaveLength(1) // never on a milestone
    expect(ghosts[0]!.attributes('title')).toBe('一期: 2024-03-09 → 2024-03-10')
    expect([px(ghosts[0]!, 'left'), px(ghosts[0]!, 'width')]).toEqual(['48', '96'])
  })

  it('draws the arrow overlay only while dependencies are shown', async () => {
    const { ws, wrapper } = setup()
    ws.task_list = [
      make_task(1, { start_date: '2024-03-10', end_date: '2024-03-12', status: 'completed' }),
      make_task(2, { start_date: '2024-03-14', end_date: '2024-03-15', dependencies: [1, 42] }),
    ]
    await nextTick()
    expect(wrapper.find('.dependency-svg').exists()).toBe(false)
    ws.show_dependencies = true
    await nextTick()
    const svg = wrapper.find('.dependency-svg')
    expect(svg.attributes('height')).toBe('120')
    expect(svg.findAll('marker').map((m) => m.attributes('id'))).toEqual([
      'arrowhead',
      'arrowhead-ms',
    ])
    const paths = svg.findAll('path.dep-arrow')
    expect(paths.map((p) => p.attributes('d'))).toEqual(['M 180 17 L 198 17 L 198 67 L 216 67'])
    expect(paths[0]!.attributes('marker-end')).toBe('url(#arrowhead)')
    expect(paths[0]!.attributes('style')).toContain('stroke: #22c55e')
    ws.take_answer({ ...ws.task_list[1]!, start_date: '2024-03-16', end_date: '2024-03-17' })
    await nextTick()
    expect(svg.find('path.dep-arrow').attributes('d')).toBe('M 180 17 L 234 17 L 234 67 L 288 67')

    // A drag redraws the dragged bar's arrows from its preview, and on the drop
    // from its record.
    await wrapper.findAll('.gantt-row')[1]!.trigger('mousedown', { clientX: 0 })
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: -72 }))
    await nextTick()
    expect(ws.task_list[1]!.start_date).toBe('2024-03-16')
    expect(svg.find('path.dep-arrow').attributes('d')).toBe('M 180 17 L 198 17 L 198 67 L 216 67')
    window.dispatchEvent(new MouseEvent('mouseup', { clientX: -72 }))
    await nextTick()
    expect(ws.task_list[1]!.start_date).toBe('2024-03-14')
    expect(svg.find('path.dep-arrow').attributes('d')).toBe('M 180 17 L 198 17 L 198 67 L 216 67')
  })

  it('drags a row half a column later, saves the two dates and tells the user', async () => {
    const { ws, wrapper, seen } = setup()
    ws.task_list = [
      make_task(1, { name: '设计', start_date: '2024-03-10', end_date: '2024-03-12' }),
    ]
    await nextTick()
    await wrapper.find('.gantt-row').trigger('mousedown', { clientX: 100 })
    expect(wrapper.find('.gantt-row').classes()).toContain('dragging')
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 118 }))
    await nextTick()
    // Only the bar moves while the pointer does; the record, and the chart's
    // range with it, follow on the drop.
    expect(px(wrapper.find('.gantt-bar'), 'left')).toBe('108')
    expect(ws.task_list[0]).toMatchObject({ start_date: '2024-03-10', end_date: '2024-03-12' })
    window.dispatchEvent(new MouseEvent('mouseup', { clientX: 118 }))
    await flushPromises()
    expect(ws.task_list[0]).toMatchObject({ start_date: '2024-03-11', end_date: '2024-03-13' })
    expect(px(wrapper.find('.gantt-bar'), 'left')).toBe('72') // origin moved along: the bar keeps its place
    expect(seen.filter((r) => r.method === 'PUT')).toEqual([
      {
        method: 'PUT',
        url: '/tasks/1',
        body: { start_date: '2024-03-11', end_date: '2024-03-13' },
      },
    ])
    expect(notify.notify_success).toHaveBeenCalledWith('"设计" 已调整: 2024-03-11 → 2024-03-13')
    expect(wrapper.find('.gantt-row').classes()).not.toContain('dragging')
  })

  it('resizes from a handle without a move drag, and reloads after a failed save', async () => {
    const { ws, wrapper, seen } = setup(500)
    ws.task_list = [make_task(1, { start_date: '2024-03-10', end_date: '2024-03-12' })]
    await nextTick()
    await wrapper.find('.bar-resize-right').trigger('mousedown', { clientX: 0 })
    expect(wrapper.find('.gantt-row').classes()).not.toContain('dragging')
    window.dispatchEvent(new MouseEvent('mousemove', { clientX: 72 }))
    await nextTick()
    expect(px(wrapper.find('.gantt-bar'), 'width')).toBe('180')
    expect(ws.drag_preview).toEqual({ id: 1, start_date: '2024-03-10', end_date: '2024-03-14' })
    window.dispatchEvent(new MouseEvent('mouseup', { clientX: 72 }))
    expect(ws.task_list[0]).toMatchObject({ start_date: '2024-03-10', end_date: '2024-03-14' })
    expect(ws.drag_preview).toBeNull()
    await flushPromises()
    expect(notify.notify_error).toHaveBeenCalledWith('拖拽更新失败')
    expect(seen.map((r) => `${r.method} ${r.url}`)).toEqual(['PUT /tasks/1', 'GET /tasks'])
    expect(ws.task_list[0]).toMatchObject({ end_date: '2024-03-12' })
  })

  it('zooms by wheel, consuming the event, and stores one decimal per scale', async () => {
    const { ws, wrapper } = setup()
    ws.time_scale = 'month'
    ws.zoom_factor = 1.2
    const up = new WheelEvent('wheel', { deltaY: -1, cancelable: true })
    wrapper.find('.gantt-container').element.dispatchEvent(up)
    expect(up.defaultPrevented).toBe(true)
    expect(ws.zoom_factor).toBe(1.3)
    wrapper.find('.gantt-container').element.dispatchEvent(new WheelEvent('wheel', { deltaX: 5 }))
    wrapper.find('.gantt-container').element.dispatchEvent(new WheelEvent('wheel', { deltaX: 5 }))
    expect(ws.zoom_factor).toBe(1.1)
    expect(localStorage.getItem('gantt_zoom_month')).toBe('1.1')
  })

  it.each([
    ['1.7', 1.7],
    ['7', 1],
    ['abc', 1],
  ])('restores a stored week zoom %j as %s and hands its container to output', (stored, zoom) => {
    localStorage.setItem('gantt_zoom_week', stored)
    const { ws, wrapper } = setup()
    expect(ws.zoom_factor).toBe(zoom)
    expect(ws.ganttRef).toBe(wrapper.find('.gantt-container').element)
    wrapper.unmount()
    expect(ws.ganttRef).toBeNull()
  })
})

describe('GanttChart navigation', () => {
  afterEach(() => {
    vi.useRealTimers()
    delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth
  })

  it('opens on today; "今天", "适合窗口", a revealed row and Shift+wheel move it', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2024, 2, 20, 12))
    Object.defineProperty(HTMLElement.prototype, 'clientWidth', { value: 300, configurable: true })
    const { ws, wrapper } = setup()
    const el = wrapper.find('.gantt-container').element
    // 2024-02-28 to 2024-04-04 at 36 px: today is 21 days in.
    ws.task_list = [
      make_task(1, { start_date: '2024-03-01', end_date: '2024-03-05' }),
      make_task(2, { start_date: '2024-03-25', end_date: '2024-03-30' }),
    ]
    await flushPromises()
    expect(el.scrollLeft).toBe(656)

    // The whole plan of 37 days fits 300 px only by month, at 7 px a day.
    el.scrollLeft = 500
    ws.chart_request = chart_request({ kind: 'fit', ids: [] })
    await flushPromises()
    expect([ws.time_scale, ws.zoom_factor, el.scrollLeft]).toEqual(['month', 0.4, 0])
    expect(ws.chart_request).toBeNull()

    ws.time_scale = 'week'
    ws.zoom_factor = 1
    ws.chart_request = chart_request({ kind: 'reveal', id: 2 })
    await flushPromises()
    expect(el.scrollLeft).toBe(892) // its end 40 px inside the view's right edge

    ws.chart_request = chart_request({ kind: 'today' })
    await flushPromises()
    expect(el.scrollLeft).toBe(656)

    const sideways = new WheelEvent('wheel', { deltaY: 100, shiftKey: true, cancelable: true })
    // The test DOM's wheel events carry no modifier keys of their own.
    Object.defineProperty(sideways, 'shiftKey', { value: true })
    el.dispatchEvent(sideways)
    expect([el.scrollLeft, ws.zoom_factor]).toEqual([756, 1])
  })
})

describe('GanttChart with many rows', () => {
  afterEach(() => {
    delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth
    delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight
  })

  it('draws the rows, arrows and header cells near the view', async () => {
    Object.defineProperty(HTMLElement.prototype, 'clientWidth', { value: 1200, configurable: true })
    Object.defineProperty(HTMLElement.prototype, 'clientHeight', { value: 760, configurable: true })
    const { ws, wrapper } = setup()
    ws.show_dependencies = true
    ws.task_list = Array.from({ length: 300 }, (_, i) =>
      make_task(i + 1, {
        name: `T${i + 1}`,
        // A day apart: the header runs far beyond the view.
        start_date: new Date(Date.UTC(2024, 2, 10 + i)).toISOString().slice(0, 10),
        end_date: new Date(Date.UTC(2024, 2, 12 + i)).toISOString().slice(0, 10),
        dependencies: i > 0 ? [i] : [],
      }),
    )
    await nextTick()
    const rows = wrapper.findAll('.gantt-row')
    expect(rows.map((r) => r.attributes('data-row'))).toEqual(
      Array.from({ length: 25 }, (_, i) => String(i)),
    )
    expect(wrapper.find('.gantt-rows').attributes('style')).toContain('padding-bottom: 13750px')
    // Each task starts before its predecessor ends: the arrow comes back along
    // the row into the bar, whose text moves right of the head.
    const bar_style = (i: number) => rows[i]!.find('.gantt-bar').attributes('style')
    expect(bar_style(0)).toContain('padding-left: 6px')
    expect(bar_style(1)).toContain('padding-left: 20px')
    // Arrows up to the one leaving row 24 are drawn, that one cut at the
    // drawn rows' end without its head; the ones further down are not.
    const paths = wrapper.findAll('path.dep-arrow')
    expect(paths).toHaveLength(25)
    expect(paths[23]!.attributes('marker-end')).toBe('url(#arrowhead)')
    expect(paths[24]!.attributes('marker-end')).toBeUndefined()

    // Week scale, 36 px columns: the cells of the first 1,536 px.
    expect(wrapper.findAll('.gantt-header-cell')).toHaveLength(43)
  })
})

describe('ScaleControls', () => {
  it('switches scale with its own zoom, reading and storing nothing', async () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    localStorage.setItem('gantt_zoom_day', '2.5')
    const wrapper = mount(ScaleControls, {
      global: { provide: { [CHART_VIEW_KEY as symbol]: ws } },
    })
    const buttons = wrapper.findAll('button')
    expect(buttons.map((b) => b.text())).toEqual([
      '📅 日',
      '📆 周',
      '🗓️ 月',
      '📊 年',
      '今天',
      '适合窗口',
    ])
    await buttons[2]!.trigger('click')
    expect([ws.time_scale, ws.zoom_factor]).toEqual(['month', 1.2])
    await buttons[0]!.trigger('click')
    expect([ws.time_scale, ws.zoom_factor]).toEqual(['day', 1])
    expect(buttons[0]!.classes()).toContain('el-button--primary')
    expect(localStorage.getItem('gantt_zoom_day')).toBe('2.5')
    expect(localStorage.length).toBe(1)
  })

  it('asks the chart for today, and to fit the ticked tasks', async () => {
    const ws = create_workspace({ project_id: '1', client: fake_service().client })
    const wrapper = mount(ScaleControls, {
      global: { provide: { [CHART_VIEW_KEY as symbol]: ws } },
    })
    await wrapper.find('.show-today').trigger('click')
    expect(ws.chart_request).toMatchObject({ kind: 'today' })
    ws.selected_task_ids = [3, 1]
    await wrapper.find('.fit-view').trigger('click')
    expect(ws.chart_request).toMatchObject({ kind: 'fit', ids: [3, 1] })
  })
})
