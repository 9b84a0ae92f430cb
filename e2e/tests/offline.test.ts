// The interface without its service, in Chromium: every screen that loads data
// says plainly that the service cannot be reached instead of drawing an empty
// project, keeps what was typed, and recovers on a retry.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import {
  API,
  WEB,
  api_call,
  api_token,
  createProject,
  login,
  start_env,
  type Env,
} from '../support/env'

let env: Env
let page: Page

const notice = () => page.locator('.service-notice')
const editor = () => page.locator('.el-dialog.task-editor')

// The service as the page sees it when it is not running: every connection refused.
const take_down = () => page.route(`${API}/**`, (route) => route.abort('connectionrefused'))
const bring_up = () => page.unroute(`${API}/**`)

beforeAll(async () => {
  env = await start_env()
  page = await env.new_page()
  await login(page)
  await createProject(page, '离线')
  const project_id = await page.evaluate(() => localStorage.getItem('gantt_project_id'))
  await api_call(await api_token(), 'POST', '/tasks', {
    name: '已有任务',
    start_date: '2025-03-03',
    end_date: '2025-03-07',
    project_id: Number(project_id),
  })
})

afterAll(async () => {
  await env?.stop()
})

describe('without the service', () => {
  it('shows the notice in place of an empty project on every screen that loads data', async () => {
    await take_down()
    // Each screen's drawing of "nothing loaded" stays out of sight.
    for (const [path, empty] of [
      ['/select-project', '.empty-hint'],
      ['/dashboard', '.stat-num'],
      ['/tasks', '.empty-task'],
    ]) {
      await page.goto(`${WEB}${path}`)
      await notice().waitFor()
      expect(await notice().textContent()).toContain('无法连接后台服务')
      await page.locator(empty).first().waitFor({ state: 'attached' })
      expect(await page.locator(empty).first().isVisible(), path).toBe(false)
    }

    await bring_up()
    await notice().getByRole('button', { name: '重试' }).click()
    await notice().waitFor({ state: 'hidden' })
    await page.locator('.task-item', { hasText: '已有任务' }).waitFor()
  })

  it('keeps an open editor with what was typed, and saves after a retry', async () => {
    await page.getByRole('button', { name: '➕ 新增', exact: true }).click()
    await editor().getByPlaceholder('请输入任务名称').fill('断线时输入')
    for (const [selector, value] of [
      ['.form-start', '2025-04-01'],
      ['.form-end', '2025-04-02'],
    ]) {
      const input = editor().locator(`${selector} input`)
      await input.fill(value)
      await input.press('Enter')
    }

    await take_down()
    await editor().getByRole('button', { name: '保存', exact: true }).click()
    await notice().waitFor()
    expect(await editor().isVisible()).toBe(true)
    expect(await editor().getByPlaceholder('请输入任务名称').inputValue()).toBe('断线时输入')

    await bring_up()
    // The page's own next request may find the service before the retry
    // does, and take the notice away under the pointer: either way it goes.
    await notice()
      .getByRole('button', { name: '重试' })
      .click({ timeout: 5_000 })
      .catch(() => undefined)
    await notice().waitFor({ state: 'hidden' })
    await editor().getByRole('button', { name: '保存', exact: true }).click()
    await editor().waitFor({ state: 'hidden' })
    await page.locator('.task-item', { hasText: '断线时输入' }).waitFor()
  })
})
