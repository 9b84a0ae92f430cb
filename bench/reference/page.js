// Timing page for the reference library: the same tasks and links as the
// chart's timing page, drawn by an open Gantt library in an area of the same
// size, and driven through the same calls (`window.chart_bench`), so that
// bench/chart_perf.mjs times both alike. Tasks arrive as the chart's records
// (`keep`); turning them into the library's own records is left out of the
// timing, as a page would hand them over in its own format.
/* global gantt */
;(function () {
  const whole_page = new URLSearchParams(location.search).get('page') === 'tasks'
  const host = document.getElementById('gantt')
  host.style.width = whole_page ? '1400px' : '1200px'
  host.style.height = whole_page ? '900px' : '760px'

  const DAY = 86400000
  const COLUMN = 30
  gantt.config.date_format = '%Y-%m-%d'
  gantt.config.row_height = 50
  gantt.config.bar_height = 24
  gantt.config.scales = [
    { unit: 'month', step: 1, format: '%Y-%m' },
    { unit: 'day', step: 1, format: '%j' },
  ]
  gantt.config.min_column_width = COLUMN
  gantt.config.smart_rendering = true
  gantt.config.static_background = true
  gantt.config.show_grid = whole_page
  gantt.config.round_dnd_dates = true
  gantt.init(host)

  let records = []
  const painted = () =>
    new Promise((resolve) => {
      requestAnimationFrame(() => {
        const channel = new MessageChannel()
        channel.port1.onmessage = () => resolve(performance.now())
        channel.port2.postMessage(0)
      })
    })
  const round = (n) => Math.round(n * 100) / 100
  const day_of = (text) => Date.parse(`${text}T00:00:00Z`) / DAY

  function keep(json) {
    records = JSON.parse(json)
  }

  function library_data(count, links) {
    const data = []
    const arrows = []
    for (const t of records.slice(0, count)) {
      data.push({
        id: t.id,
        text: t.name,
        start_date: t.start_date,
        duration: day_of(t.end_date) - day_of(t.start_date) + 1,
        progress: t.progress / 100,
        type: t.is_milestone ? 'milestone' : 'task',
      })
      if (links)
        for (const p of t.dependencies)
          arrows.push({
            id: arrows.length + 1,
            source: p,
            target: t.id,
            type: '0',
          })
    }
    return { data, links: arrows }
  }

  async function load(tasks, _links, arrows) {
    gantt.clearAll()
    gantt.config.show_links = arrows
    await painted()
    const data = library_data(tasks, true)
    const t0 = performance.now()
    gantt.parse(data)
    const t1 = await painted()
    if (!host.querySelector('.gantt_task_line')) throw new Error('no bar drawn')
    return round(t1 - t0)
  }

  let dragged = null
  let press_x = 0
  // Presses on the middle row's bar, scrolled into view, as the chart's page does.
  async function drag_start(row) {
    const id = gantt.getTaskByIndex(row - 1).id
    gantt.showTask(id)
    // Room on both sides for the far moves.
    gantt.scrollTo(gantt.posFromDate(gantt.getTask(id).start_date) - 300, null)
    await painted()
    await painted()
    const bar = host.querySelector(`.gantt_task_line[data-task-id="${id}"]`)
    const box = bar.getBoundingClientRect()
    press_x = box.left + Math.min(box.width / 2, 10)
    const y = box.top + box.height / 2
    // The library follows the pointer over its task area.
    const start = gantt.getTask(id).start_date
    const day = gantt.posFromDate(new Date(+start + DAY)) - gantt.posFromDate(start)
    dragged = { id, y, start: +start, day, area: gantt.$task_data }
    bar.dispatchEvent(
      new MouseEvent('mousedown', {
        bubbles: true,
        clientX: press_x,
        clientY: y,
        button: 0,
        which: 1,
      }),
    )
    await painted()
  }

  async function drag_move(days) {
    const t0 = performance.now()
    const event = {
      bubbles: true,
      clientX: press_x + days * dragged.day,
      clientY: dragged.y,
      button: 0,
      which: 1,
    }
    dragged.area.dispatchEvent(new MouseEvent('mousemove', event))
    const t1 = await painted()
    const moved = Math.round((+gantt.getTask(dragged.id).start_date - dragged.start) / DAY)
    // One-day moves land on the very day. Far moves are not checked: the
    // library holds them back near the view's edge.
    if (Math.abs(days) <= 1 && moved !== days)
      throw new Error(`the reference moved ${moved} days, not ${days}`)
    return round(t1 - t0)
  }

  async function drag_end() {
    dragged.area.dispatchEvent(
      new MouseEvent('mouseup', {
        bubbles: true,
        clientX: press_x,
        clientY: dragged.y,
      }),
    )
    await new Promise((r) => setTimeout(r, 20))
  }

  async function wheel_step() {
    return 0
  }

  /** One frame of vertical scrolling by `step` pixels. */
  async function scroll_step(step) {
    const t0 = performance.now()
    const now = gantt.getScrollState()
    gantt.scrollTo(null, now.y + step)
    return round((await painted()) - t0)
  }

  window.chart_bench = {
    keep,
    load,
    drag_start,
    drag_move,
    drag_end,
    wheel_step,
    scroll_step,
  }
})()
