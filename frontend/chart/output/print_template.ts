// What every printout writes the same way: the project's name as printed
// (escaped, as it is user text) and the print time.

export const DEFAULT_PROJECT_NAME = '项目'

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
