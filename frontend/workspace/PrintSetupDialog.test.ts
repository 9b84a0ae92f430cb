import { afterEach, describe, expect, it, vi } from 'vitest'
import { nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { format_day, parse_day } from '@calendar/days'
import { create_workspace, WORKSPACE_KEY } from './state'
import { fake_service, make_task } from './fixtures'
import PrintSetupDialog from './PrintSetupDialog.vue'

// The print frame is the browser's; here its document is only kept.
const printed = vi.hoisted(() => [] as string[])
vi.mock('@chart/output/output_io', async (original) => ({
  ...(await original<object>()),
  open_print_frame: (html: string) => void printed.push(html),
}))

afterEach(() => {
  document.body.innerHTML = ''
  localStorage.clear()
})

const text = (selector: string) => document.querySelector(selector)?.textContent?.trim() ?? null

describe('PrintSetupDialog', () => {
  it('previews the page grid, proposes more pages for small text, and remembers what it printed', async () => {
    const ws = create_workspace({ project_id: '9', client: fake_service().client })
    // Thirty tasks over three months, shown at the week scale.
    ws.task_list = Array.from({ length: 30 }, (_, i) =>
      make_task(i + 1, {
        start_date: format_day(parse_day('2026-01-05') + 3 * i),
        end_date: format_day(parse_day('2026-01-09') + 3 * i),
      }),
    )
    const chart = document.createElement('div')
    document.body.appendChild(chart)
    ws.ganttRef = chart
    mount(PrintSetupDialog, {
      attachTo: document.body,
      global: { provide: { [WORKSPACE_KEY as symbol]: ws } },
    })
    ws.print_setup_visible = true
    await nextTick()
    await nextTick()

    // One A4 page across shrinks 99 days of 36 px beside the names to 0.28: 2.1 pt.
    expect(text('.print-preview-count')).toBe('共 1 × 1 页')
    expect(text('.print-setup-small-text .el-alert__title')).toBe(
      '按此缩放文字只有 2.1 磅，小于 6 磅',
    )
    ;(document.querySelector('.print-take-proposal') as HTMLElement).click()
    await nextTick()
    expect(text('.print-preview-count')).toBe('共 4 × 2 页，另加 1 页总览')
    expect(document.querySelector('.print-setup-small-text')).toBeNull()

    ;(document.querySelector('.print-confirm') as HTMLElement).click()
    await nextTick()
    expect(ws.print_setup_visible).toBe(false)
    expect(JSON.parse(localStorage.getItem('gantt_print_setup_9')!)).toMatchObject({
      scaling: 'fit',
      pages_wide: 4,
    })
    expect(printed).toHaveLength(1)
    expect(printed[0]!.match(/<section class="sheet/g)).toHaveLength(1 + 8)
  })
})
