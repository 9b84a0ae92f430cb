// Data exchange actions of the toolbar: the spreadsheet export and the
// project backup (the import lives in ImportButton.vue).

import { backup_project as backup } from '@frame/backup'
import { export_excel as save_workbook } from './data_exchange'
import type { Workspace } from './state'

/** "📗 导出 Excel": saves the service's workbook as "tasks.xlsx". */
export async function export_excel(ws: Workspace): Promise<void> {
  await save_workbook(ws)
}

/** "💾 备份": the project's backup as a JSON download. */
export async function backup_project(ws: Workspace): Promise<void> {
  await backup(ws.current_project_id)
}
