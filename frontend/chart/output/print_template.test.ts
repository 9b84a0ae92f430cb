import { describe, expect, it } from 'vitest'
import { escape_html, format_print_time, print_project_name } from './print_template'

describe('the project name of a printout', () => {
  it.each([
    [null, '项目'],
    [undefined, '项目'],
    ['', '项目'],
    ['<b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
    ['A & "B" \'C\'', 'A &amp; &quot;B&quot; &#39;C&#39;'],
  ])('stored as %j prints as the text %s', (stored, shown) => {
    expect(escape_html(print_project_name(stored))).toBe(shown)
  })
})

describe('format_print_time', () => {
  it.each([
    [new Date(2024, 2, 5, 9, 5, 7), '2024/3/5 09:05:07'],
    [new Date(2024, 11, 31, 23, 59, 59), '2024/12/31 23:59:59'],
    [new Date(2025, 0, 1, 0, 0, 0), '2025/1/1 00:00:00'],
  ])('writes %s as %s', (at, text) => {
    expect(format_print_time(at)).toBe(text)
  })
})
