import { describe, expect, it } from 'vitest'
import { badge_letter, relative_age_label } from './projects'

const now = new Date(2025, 5, 15, 12, 0, 0).getTime()
const hours_ago = (h: number) => new Date(now - h * 3_600_000).toISOString()

describe('relative_age_label', () => {
  it.each([
    ['23 h', hours_ago(23), '今天'],
    ['25 h', hours_ago(25), '昨天'],
    ['47 h', hours_ago(47), '昨天'],
    ['48 h', hours_ago(48), '2 天前'],
    ['29 d', hours_ago(29 * 24), '29 天前'],
    ['30 d', hours_ago(30 * 24), '1 个月前'],
    ['400 d', hours_ago(400 * 24), '13 个月前'],
    ['absent', undefined, ''],
    ['null', null, ''],
    ['empty', '', ''],
    ['unreadable', 'not a date', ''],
    ['1 h in the future', hours_ago(-1), '今天'],
    ['40 d in the future', hours_ago(-40 * 24), '今天'],
  ])('%s → %j', (_, created_at, expected) => {
    expect(relative_age_label(created_at, now)).toBe(expected)
  })

  it.each([
    ['no zone: local time', '2025-06-14T11:00:00', '昨天'],
    ['space separator', '2025-06-14 13:00:00', '今天'],
    ['date only: local midnight', '2025-06-13', '2 天前'],
  ])('%s', (_, created_at, expected) => {
    expect(relative_age_label(created_at, now)).toBe(expected)
  })
})

describe('badge_letter', () => {
  it.each([
    ['甘特项目', '', '甘'],
    ['😀 smile', '', '😀'],
    ['', 'G', 'G'],
    [null, 'G', 'G'],
  ])('%j → %j', (name, fallback, expected) => {
    expect(badge_letter(name, fallback)).toBe(expected)
  })
})
