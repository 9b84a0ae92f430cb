import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { api } from '@frame/api/client'
import { export_excel, import_message, imported } from './data_exchange'
import { backup_project } from './exchange_actions'
import type { Workspace } from './state'
import { fake_service } from './fixtures'

vi.mock('@frame/notify', () => ({
  notify_success: vi.fn(),
  notify_warning: vi.fn(),
  notify_error: vi.fn(),
}))
const notify = await import('@frame/notify')

beforeEach(() => vi.clearAllMocks())

describe('import', () => {
  it.each([
    [{ message: '成功导入 3 个任务' }, '成功导入 3 个任务'],
    [{ message: '' }, '导入成功'],
    [{ message: 3 }, '导入成功'],
    [{}, '导入成功'],
    ['plain text', '导入成功'],
    ['', '导入成功'],
    [null, '导入成功'],
  ])('answer %j shows %j and reloads the tasks', (answer, message) => {
    expect(import_message(answer)).toBe(message)
    const ws = { client: api, current_project_id: '1', reload_tasks: vi.fn(async () => {}) }
    imported(ws, answer)
    expect(notify.notify_success).toHaveBeenCalledExactlyOnceWith(message)
    expect(ws.reload_tasks).toHaveBeenCalledOnce()
  })
})

describe('spreadsheet export', () => {
  it('saves the answer bytes unchanged as tasks.xlsx', async () => {
    const bytes = new Uint8Array([0x50, 0x4b, 3, 4, 0xff, 0])
    const { client, seen } = fake_service({ 'GET /export/tasks': () => [200, bytes.buffer] })
    const save = vi.fn()
    await export_excel({ client, current_project_id: '12', reload_tasks: vi.fn() }, save)
    expect(seen).toHaveLength(1)
    const [blob, name] = save.mock.calls[0]! as [Blob, string]
    expect(name).toBe('tasks.xlsx')
    expect(new Uint8Array(await blob.arrayBuffer())).toEqual(bytes)
    expect(notify.notify_success).toHaveBeenCalledWith('导出成功')
  })

  it('a failure shows 导出失败 and saves nothing', async () => {
    const { client } = fake_service({ 'GET /export/tasks': () => [500, null] })
    const save = vi.fn()
    await export_excel({ client, current_project_id: '12', reload_tasks: vi.fn() }, save)
    expect(save).not.toHaveBeenCalled()
    expect(notify.notify_error).toHaveBeenCalledExactlyOnceWith('导出失败')
  })
})

describe('backup', () => {
  const zone = process.env.TZ
  afterEach(() => {
    process.env.TZ = zone
    vi.useRealTimers()
    vi.restoreAllMocks()
  })

  it('at 01:00 in UTC+8 names the UTC day and re-encodes with two spaces', async () => {
    process.env.TZ = 'Asia/Shanghai'
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2025, 2, 1, 1, 0))
    expect(new Date().toISOString()).toBe('2025-02-28T17:00:00.000Z')
    const { client, seen } = fake_service({
      'POST /backup': () => [200, { version: 1, tasks: [{ id: 1 }] }],
    })
    api.defaults.adapter = client.defaults.adapter
    const saved: { name: string; blob: Blob }[] = []
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      saved.push({ name: '', blob: blob as Blob })
      return 'blob:x'
    })
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      saved.at(-1)!.name = this.download
    })

    await backup_project({ current_project_id: '5' } as Workspace)
    expect(seen[0]).toMatchObject({ method: 'POST', url: '/backup' })
    expect(saved[0]!.name).toBe('gantt_backup_2025-02-28.json')
    expect(await saved[0]!.blob.text()).toBe(
      '{\n  "version": 1,\n  "tasks": [\n    {\n      "id": 1\n    }\n  ]\n}',
    )
    expect(notify.notify_success).toHaveBeenCalledWith('备份成功')
  })
})
