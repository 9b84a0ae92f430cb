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
