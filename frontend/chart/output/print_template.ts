// The document written into the print frame: a fixed set of style rules, the
// project's name in the title and heading, the print time and the copied
// chart. The name is escaped (it is user text); the chart markup is inserted
// as markup. Every element prints its colours exactly: bars, ghosts and the
// today line are backgrounds, which a print dialog otherwise leaves out.

export const DEFAULT_PROJECT_NAME = '项目'

export interface PrintValues {
  /** The project's name as stored; empty or missing prints as "项目". */
  project_name: string | null | undefined
  /** Already formatted, see `format_print_time`. */
  print_time: string
  chart_markup: string
}

const HTML_ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
}

/** Text made safe to stand anywhere in HTML text or a quoted attribute. */
export function escape_html(text: string): string {
  return text.replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]!)
}

export function print_project_name(stored: string | null | undefined): string {
  return stored ? stored : DEFAULT_PROJECT_NAME
}

const pad2 = (n: number): string => String(n).padStart(2, '0')

/** Local date and time as zh-CN writes it by default: 2024/3/5 09:05:07. */
export function format_print_time(at: Date): string {
  const day = `${at.getFullYear()}/${at.getMonth() + 1}/${at.getDate()}`
  return `${day} ${pad2(at.getHours())}:${pad2(at.getMinutes())}:${pad2(at.getSeconds())}`
}

export function build_print_document(values: PrintValues): string {
  const name = escape_html(print_project_name(values.project_name))
  const time = escape_html(values.print_time)
  return [
    '<!DOCTYPE html>',
    `    <html><head><meta charset="utf-8"><title>甘特图打印 - ${name}</title>`,
    '    <style>',
    '      * { margin: 0; padding: 0; box-sizing: border-box; -webkit-print-color-adjust: exact; print-color-adjust: exact; }',
    '      body { font-family: -apple-system, "Microsoft YaHei", sans-serif; padding: 20px; color: #1e293b; }',
    '      h1 { font-size: 20px; text-align: center; margin-bottom: 8px; }',
    '      .subtitle { text-align: center; color: #94a3b8; font-size: 12px; margin-bottom: 20px; }',
    '      .gantt-container { overflow: visible !important; position: relative !important; }',
    '      .gantt-header { display: flex !important; border-bottom: 2px solid #e2e8f0 !important; }',
    '      .gantt-header-cell { text-align: center !important; flex-shrink: 0 !important; padding: 4px 0 !important; border-right: 1px solid #f0f0f0 !important; }',
    '      .unit-primary { display: block !important; font-size: 10px !important; font-weight: 700 !important; color: #475569 !important; }',
    '      .unit-secondary { display: block !important; font-size: 8px !important; color: #94a3b8 !important; }',
    '      .gantt-row { min-height: 28px !important; position: relative !important; border-bottom: 1px solid #f8fafc !important; }',
    '      .gantt-bar { position: absolute !important; top: 4px !important; height: 18px !important; border-radius: 4px !important; display: flex !important; align-items: center !important; padding: 0 6px !important; }',
    '      .bar-label { font-size: 10px !important; color: #fff !important; font-weight: 600 !important; white-space: nowrap !important; overflow: hidden !important; text-overflow: ellipsis !important; }',
    '      .bar-pct { font-size: 9px !important; color: rgba(255,255,255,0.85) !important; font-weight: 700 !important; margin-left: 4px !important; }',
    '      .gantt-milestone { position: absolute !important; font-size: 13px !important; font-weight: bold !important; color: #f59e0b !important; }',
    '      .gantt-bar-baseline { position: absolute !important; height: 8px !important; border-radius: 2px !important; background: rgba(148,163,184,0.3) !important; border: 1px dashed #94a3b8 !important; }',
    '      @media print { body { padding: 0; } }',
    '    </style></head><body>',
    `    <h1>📊 澜序智能 · ${name} · 甘特图</h1>`,
    `    <p class="subtitle">打印时间: ${time}</p>`,
    `    ${values.chart_markup}`,
    '    <script>',
    '      window.onload = function() {',
    '        setTimeout(function() { window.print(); }, 500);',
    '      };',
    '    </script>',
    '    </body></html>',
  ].join('\n')
}
