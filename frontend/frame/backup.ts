// Project backup: the service's answer re-encoded with two-space indentation
// and offered as "gantt_backup_{date}.json", {date} being today in UTC.
import { api, attempt } from './api/client'
import * as exchange_requests from './api/exchange'
import { notify_success } from './notify'

export function backup_file_name(now: Date = new Date()): string {
  return `gantt_backup_${now.toISOString().slice(0, 10)}.json`
}

/** Offers `blob` as a file download named `name`. */
export function save_file(blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob)
  const link = document.createElement('a')
  link.href = url
  link.download = name
  document.body.appendChild(link)
  link.click()
  link.remove()
  setTimeout(() => URL.revokeObjectURL(url), 0)
}

/** POST /backup for the project, then the download and "备份成功", or "备份失败". */
export async function backup_project(project_id: string): Promise<boolean> {
  const outcome = await attempt(exchange_requests.backup(api, project_id), '备份失败')
  if (!outcome.ok) return false
  const text = JSON.stringify(outcome.data, null, 2) ?? 'null'
  save_file(new Blob([text], { type: 'application/json' }), backup_file_name())
  notify_success('备份成功')
  return true
}
