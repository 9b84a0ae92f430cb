// Project data in and out as files: the spreadsheet export and the task
// import upload; the JSON backup is the dashboard's (@frame/backup). The
// service writes and reads the files; the workspace only requests, uploads
// and hands the results over as downloads.

import type { AxiosInstance } from 'axios'
import { attempt } from '@frame/api/client'
import { gesture_headers, gesture_id } from '@frame/api/gestures'
import * as exchange_requests from '@frame/api/exchange'
import { save_file } from '@frame/backup'
import { notify_success } from '@frame/notify'

export const EXCEL_FILE_NAME = 'tasks.xlsx'
const XLSX_TYPE = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'

/** Headers of the import upload: the bearer token as stored. */
export function import_headers(token: string): Record<string, string> {
  return { Authorization: `Bearer ${token}`, ...gesture_headers('import', gesture_id()) }
}

/** The text shown after an import: the answer's `message`, else "导入成功". */
export function import_message(answer: unknown): string {
  if (answer !== null && typeof answer === 'object' && 'message' in answer) {
    const { message } = answer as { message: unknown }
    if (typeof message === 'string' && message !== '') return message
  }
  return '导入成功'
}

interface ExchangeWorkspace {
  client: AxiosInstance
  current_project_id: string
  reload_tasks: () => Promise<void>
  /** The history's step labels anew, soon. */
  history_soon?: () => void
}

/** "📗 导出 Excel": the answer's bytes, unchanged, as tasks.xlsx. */
export async function export_excel(
  ws: ExchangeWorkspace,
  save: (blob: Blob, name: string) => void = save_file,
): Promise<void> {
  const request = exchange_requests.export_tasks(ws.client, ws.current_project_id)
  const outcome = await attempt(request, '导出失败')
  if (!outcome.ok) return
  save(new Blob([outcome.data], { type: XLSX_TYPE }), EXCEL_FILE_NAME)
  notify_success('导出成功')
}

/** A 2xx answer to the import upload: tell the user and reload the tasks. */
export function imported(ws: ExchangeWorkspace, answer: unknown): void {
  notify_success(import_message(answer))
  void ws.reload_tasks()
  ws.history_soon?.()
}
