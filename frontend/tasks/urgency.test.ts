import { describe, expect, it } from 'vitest'
import { parse_day } from '@calendar/days'
import {
  classify_urgency,
  status_colour,
  status_label,
  status_tag_kind,
  urgency_label,
  urgency_tag_kind,
  worst_urgency,
  type UrgencyClass,
} from './urgency'

const day = (text: string) => parse_day(text)

describe('classify_urgency', () => {
  it.each([
    // start, end, today, expected: the worked values
    ['2024-05-01', '2024-05-11', '2024-05-08', 'warning'],
    ['2024-05-01', '2024-05-11', '2024-05-07', 'normal'],
    ['2024-05-01', '2024-05-11', '2024-05-11', 'warning'],
    ['2024-05-01', '2024-05-11', '2024-05-12', 'critical'],
    ['2024-05-05', '2024-05-05', '2024-05-04', 'normal'],
    ['2024-05-05', '2024-05-05', '2024-05-05', 'warning'],
    // start in the future: only the end date counts
    ['2024-06-01', '2024-06-30', '2024-05-01', 'normal'],
    // unreadable or missing dates
    ['2024-05-01', '', '2024-05-12', 'normal'],
    ['2024-05-01', '2024-02-30', '2024-05-12', 'normal'],
    ['', '2024-05-11', '2024-05-12', 'critical'],
    ['bad', '2024-05-11', '2024-05-11', 'normal'],
    [null, '2024-05-20', '2024-05-11', 'normal'],
  ])('in_progress %s → %s on %s is %s', (start_date, end_date, today, expected) => {
    const task = { status: 'in_progress', progress: 40, start_date, end_date }
    expect(classify_urgency(task, day(today))).toBe(expected)
  })

  it.each([
    ['completed', 0, '2024-05-01', 'completed'],
    ['not_started', 0, '2024-05-01', 'not_started'],
    ['delayed', 0, '2024-06-30', 'normal'], // stored "delayed" does not force critical
    ['delayed', 0, '2024-05-01', 'critical'],
    ['in_progress', 100, '2024-05-01', 'warning'], // past end but done: remaining < 0
    ['whatever', 10, '2024-06-30', 'normal'],
  ])('status %s, progress %i, end %s is %s', (status, progress, end_date, expected) => {
    const task = { status, progress, start_date: '2024-04-01', end_date }
    expect(classify_urgency(task, day('2024-05-10'))).toBe(expected)
  })

  it('reads today from the local clock by default', () => {
    const now = new Date()
    const pad = (n: number) => String(n).padStart(2, '0')
    const today = `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`
    expect(
      classify_urgency({ status: 'in_progress', start_date: '2000-01-01', end_date: today }),
    ).toBe('warning')
  })
})

describe('status and urgency tables', () => {
  it.each([
    ['not_started', '待启动', 'info', '#94a3b8'],
    ['in_progress', '推进中', 'primary', '#3b82f6'],
    ['completed', '已闭环', 'success', '#22c55e'],
    ['delayed', '已逾期', 'danger', '#ef4444'],
    ['on_hold', 'on_hold', 'info', '#123456'],
  ])('status %s', (status, label, kind, colour) => {
    expect(status_label(status)).toBe(label)
    expect(status_tag_kind(status)).toBe(kind)
    expect(status_colour({ status, color: '#123456' })).toBe(colour)
  })

  it('falls back to the default colour for an unknown status without colour', () => {
    expect(status_colour({ status: 'x', color: null })).toBe('#6366f1')
    expect(status_label('toString')).toBe('toString')
  })

  it.each([
    ['critical', '🔴 已逾期', 'danger'],
    ['warning', '🟠 即将到期', 'warning'],
    ['normal', '🟢 推进中', 'success'],
    ['not_started', '⚪ 待启动', 'info'],
    ['completed', '✅ 已闭环', 'success'],
    ['bogus', '', 'info'],
  ])('urgency %s', (cls, label, kind) => {
    expect(urgency_label(cls)).toBe(label)
    expect(urgency_tag_kind(cls)).toBe(kind)
  })
})

describe('worst_urgency', () => {
  it.each<[UrgencyClass[], UrgencyClass]>([
    [['completed', 'critical', 'normal'], 'critical'],
    [['normal', 'warning'], 'warning'],
    [['not_started', 'normal'], 'normal'],
    [['completed', 'not_started'], 'not_started'],
    [['completed'], 'completed'],
    [[], 'completed'],
  ])('%j → %s', (classes, expected) => {
    expect(worst_urgency(classes)).toBe(expected)
  })
})
