// Confirmation before a destructive action: warning look, "确定" / "取消".
// Resolves false when the user cancels or closes the box.

import { ElMessageBox } from 'element-plus'

/** Asks in a warning box; true on "确定", false when cancelled or closed. */
export type Confirm = (message: string, title: string) => Promise<boolean>

export async function confirm_action(message: string, title: string): Promise<boolean> {
  try {
    await ElMessageBox.confirm(message, title, {
      type: 'warning',
      confirmButtonText: '确定',
      cancelButtonText: '取消',
      dangerouslyUseHTMLString: false,
    })
    return true
  } catch {
    return false
  }
}

/**
 * What to delete with a summary: "删除整个分组" ('delete'), "保留子任务"
 * ('keep', its children move up one level), or null when the box is closed.
 */
export async function ask_summary_delete(name: string): Promise<'delete' | 'keep' | null> {
  try {
    await ElMessageBox.confirm(`"${name}" 是一个分组，删除时如何处理其子任务？`, '删除分组', {
      type: 'warning',
      confirmButtonText: '删除整个分组',
      cancelButtonText: '保留子任务',
      distinguishCancelAndClose: true,
      dangerouslyUseHTMLString: false,
    })
    return 'delete'
  } catch (action) {
    return action === 'cancel' ? 'keep' : null
  }
}
