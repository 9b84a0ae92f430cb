import { readFile } from 'node:fs/promises'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import {
  ADMIN,
  API,
  WEB,
  api_call,
  api_token,
  createProject,
  login,
  screenshot,
  start_env,
  type Env,
} from '../support/env'

let env: Env
beforeAll(async () => {
  env = await start_env()
})
afterAll(async () => {
  await env?.stop()
})

const session = (page: Page) =>
  page.evaluate(() =>
    Object.fromEntries(
      ['gantt_token', 'gantt_user', 'gantt_project_id', 'gantt_project_name', 'gantt_project_color']
        .map((key) => [key, localStorage.getItem(key)])
        .filter(([, value]) => value !== null),
    ),
  )

const toast = (page: Page, text: string) => page.locator('.el-message', { hasText: text })

describe('entry', () => {
  it('the login screen is prefilled and shows the service detail of a refused login', async () => {
    const page = await env.new_page()
    await page.goto(WEB)
    await page.waitForURL(`${WEB}/login`)
    await expect.poll(() => page.getByPlaceholder('用户名').inputValue()).toBe('admin')
    expect(await page.getByPlaceholder('密码').inputValue()).toBe('tulip586')
    await screenshot(page, 'login')

    const refused = await fetch(`${API}/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ username: 'admin', password: 'wrong' }),
    })
    expect(refused.status).not.toBe(401)
    const { detail } = (await refused.json()) as { detail: string }
    expect(detail).toBeTruthy()

    await page.getByPlaceholder('密码').fill('wrong')
    await page.getByRole('button', { name: '登录' }).click()
    await expect.poll(() => page.locator('.error').textContent()).toBe(detail)
    await screenshot(page, 'login-error')

    await login(page)
    expect(page.url()).toBe(`${WEB}/select-project`)
    expect(await page.locator('.error').count()).toBe(0)
  })
})

describe('inside a project', () => {
  let page: Page

  beforeAll(async () => {
    page = await env.new_page()
    await login(page)
  })

  it('refuses a blank project name and opens the dashboard of a new one', async () => {
    await page.locator('.empty-hint').waitFor()
    await screenshot(page, 'select-project-empty')
    await page.getByPlaceholder('项目名称（如：XX系统开发）').fill('   ')
    await page.getByRole('button', { name: '✚ 创建项目' }).click()
    await toast(page, '请输入项目名称').waitFor()
    expect(page.url()).toBe(`${WEB}/select-project`)

    await page.locator('.color-dot').nth(2).click()
    await createProject(page, '<b>甲</b> 项目', '第一期')
    expect(await page.locator('.stat-num').allTextContents()).toEqual(['0', '0', '0', '0%'])
    expect(await page.locator('.sidebar .project-name').textContent()).toBe('<b>甲</b> 项目')
    expect(
      await page.locator('.logo-icon').evaluate((e) => getComputedStyle(e).backgroundColor),
    ).toBe('rgb(16, 185, 129)')
    expect(await session(page)).toMatchObject({
      gantt_project_name: '<b>甲</b> 项目',
      gantt_project_color: '#10b981',
    })
    await screenshot(page, 'dashboard')
  })

  it('downloads a backup of the project from the dashboard', async () => {
    const [download] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('button', { name: '💾 备份数据' }).click(),
    ])
    const today = new Date().toISOString().slice(0, 10)
    expect(download.suggestedFilename()).toBe(`gantt_backup_${today}.json`)
    const text = await readFile(await download.path(), 'utf8')
    expect(() => JSON.parse(text)).not.toThrow()
    expect(text).toBe(JSON.stringify(JSON.parse(text), null, 2))
    await toast(page, '备份成功').waitFor()
  })

  it('switches the project from the sidebar', async () => {
    const token = (await session(page)).gantt_token as string
    await api_call(token, 'POST', '/projects', {
      name: '乙项目',
      description: '',
      color: '#ef4444',
    })
    await page.getByRole('button', { name: '🔄 切换项目' }).click()
    await page.locator('.main .project-card').first().waitFor()
    expect(page.url()).toBe(`${WEB}/dashboard`)
    expect(await page.locator('.sidebar .project-name').textContent()).toBe('未选择项目')
    expect(await page.locator('.logo-icon').textContent()).toContain('G')
    expect(await page.locator('.el-menu-item.is-active').count()).toBe(0)
    expect(await page.locator('.project-card h3').allTextContents()).toContain('<b>甲</b> 项目')
    await screenshot(page, 'select-project-cards')

    await page.locator('.project-card', { hasText: '乙项目' }).click()
    await expect.poll(() => page.locator('.sidebar .project-name').textContent()).toBe('乙项目')
    await page.locator('.page-title', { hasText: '仪表盘' }).waitFor()
    expect(await page.locator('.logo-icon').textContent()).toContain('乙')
    expect(await page.locator('.el-menu-item.is-active').textContent()).toContain('仪表盘')
  })

  it('collapses the sidebar and keeps it collapsed between work screens', async () => {
    await page.locator('.collapse-btn').click()
    const sidebar = page.locator('.sidebar')
    await expect.poll(() => sidebar.evaluate((e) => e.getBoundingClientRect().width)).toBe(56)
    expect(await page.locator('.sidebar-footer').isVisible()).toBe(false)
    expect(await page.locator('.logo-text').isVisible()).toBe(false)
    await screenshot(page, 'sidebar-collapsed')
    await page.locator('.el-menu-item').nth(1).click()
    await page.waitForURL(`${WEB}/tasks`)
    expect(await sidebar.getAttribute('class')).toContain('collapsed')
    await page.locator('.el-menu-item').nth(0).click()
    await page.waitForURL(`${WEB}/dashboard`)
    await page.locator('.collapse-btn').click()
    await expect.poll(() => sidebar.evaluate((e) => e.getBoundingClientRect().width)).toBe(220)
  })

  it('changes the password and returns to the same project after the next login', async () => {
    const project = (await session(page)).gantt_project_id
    await page.getByRole('button', { name: '🔑 修改密码' }).click()
    await page.waitForURL(`${WEB}/change-password`)
    const inputs = page.locator('.password-box input')
    await page.getByRole('button', { name: '确认修改' }).click()
    await page.locator('.el-form-item__error', { hasText: '请输入原密码' }).waitFor()
    await inputs.nth(0).fill(ADMIN.password)
    await inputs.nth(1).fill('12345')
    await inputs.nth(2).fill('123450')
    await page.getByRole('button', { name: '确认修改' }).click()
    await page.locator('.el-form-item__error', { hasText: '两次输入的密码不一致' }).waitFor()
    await expect
      .poll(() => page.locator('.el-form-item__error').allTextContents())
      .toEqual(['密码长度至少6位', '两次输入的密码不一致'])
    await screenshot(page, 'change-password-invalid')

    const fresh = 'tulip586-new'
    await inputs.nth(1).fill(fresh)
    await inputs.nth(2).fill(fresh)
    await page.getByRole('button', { name: '确认修改' }).click()
    const shown_at = Date.now()
    await toast(page, '密码修改成功，请重新登录').waitFor()
    expect(await session(page)).not.toHaveProperty('gantt_token')
    await page.waitForURL(`${WEB}/login`)
    expect(Date.now() - shown_at).toBeGreaterThanOrEqual(1200)

    try {
      await login(page, { username: 'admin', password: fresh })
      await page.waitForURL(`${WEB}/dashboard`)
      expect((await session(page)).gantt_project_id).toBe(project)
    } finally {
      const token = await api_token({ username: 'admin', password: fresh })
      await api_call(token, 'POST', '/auth/change-password', {
        old_password: fresh,
        new_password: ADMIN.password,
      })
    }
  })

  it('a token the service no longer accepts leads to the login screen, project kept', async () => {
    const before = await session(page)
    await page.evaluate(() => localStorage.setItem('gantt_token', 'no-longer-valid'))
    await page.goto(`${WEB}/dashboard`)
    await page.waitForURL(`${WEB}/login`)
    const after = await session(page)
    expect(after).not.toHaveProperty('gantt_token')
    expect(after).toMatchObject({
      gantt_user: before.gantt_user,
      gantt_project_id: before.gantt_project_id,
      gantt_project_name: before.gantt_project_name,
    })
    await login(page)
    expect(page.url()).toBe(`${WEB}/dashboard`)
  })

  it('logs out and removes the whole session', async () => {
    await page.getByRole('button', { name: '退出登录' }).click()
    await page.waitForURL(`${WEB}/login`)
    expect(await session(page)).toEqual({})
    await page.goto(`${WEB}/tasks`)
    await page.waitForURL(`${WEB}/login`)
  })
})
