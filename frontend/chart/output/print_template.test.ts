import { describe, expect, it } from 'vitest'
import { build_print_document, format_print_time } from './print_template'

const doc = (
  project_name: string | null | undefined,
  chart_markup = '<div class="gantt-container"></div>',
) => build_print_document({ project_name, print_time: '2024/3/5 09:05:07', chart_markup })

describe('print document', () => {
  it('is the fixed template, line by line, with the values filled in', () => {
    const lines = doc('网站改版').split('\n')
    expect(lines).toHaveLength(29)
    expect(lines[0]).toBe('<!DOCTYPE html>')
    expect(lines[1]).toBe(
      '    <html><head><meta charset="utf-8"><title>甘特图打印 - 网站改版</title>',
    )
    expect(lines[3]).toBe(
      '      * { margin: 0; padding: 0; box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }',
    )
    expect(lines[4]).toBe(
      '      body { font-family: -apple-system, "Microsoft YaHei", sans-serif; padding: 20px; color: #1e293b; }',
    )
    expect(lines[12]).toBe(
      '      .gantt-row { min-height: 28px !important; position: relative !important; border-bottom: 1px solid #f8fafc !important; }',
    )
    expect(lines[20]).toBe('    <h1>📊 澜序智能 · 网站改版 · 甘特图</h1>')
    expect(lines[21]).toBe('    <p class="subtitle">打印时间: 2024/3/5 09:05:07</p>')
    expect(lines[22]).toBe('    <div class="gantt-container"></div>')
    expect(lines[25]).toBe('        setTimeout(function() { window.print(); }, 500);')
    expect(lines[28]).toBe('    </body></html>')
  })

  it.each([
    [null, '项目'],
    [undefined, '项目'],
    ['', '项目'],
    ['<b>x</b>', '&lt;b&gt;x&lt;/b&gt;'],
    ['A & "B" \'C\'', 'A &amp; &quot;B&quot; &#39;C&#39;'],
  ])('prints the project name %j as the text %s in title and heading', (stored, shown) => {
    const text = doc(stored)
    expect(text).toContain(`<title>甘特图打印 - ${shown}</title>`)
    expect(text).toContain(`<h1>📊 澜序智能 · ${shown} · 甘特图</h1>`)
  })

  it('inserts the chart as markup, not as text', () => {
    const markup = '<div class="gantt-container"><div class="gantt-row">A &amp; B</div></div>'
    expect(doc('P', markup).split('\n')[22]).toBe(`    ${markup}`)
  })

  it('parses back into a document whose title is the plain project name', () => {
    const parsed = new DOMParser().parseFromString(doc('<b>x</b>'), 'text/html')
    expect(parsed.title).toBe('甘特图打印 - <b>x</b>')
    expect(parsed.querySelector('h1 b')).toBeNull()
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
