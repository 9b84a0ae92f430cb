// Toasts: top centre, three seconds, text only (never markup).
import { ElMessage } from 'element-plus'

const DURATION_MS = 3000

function show(type: 'success' | 'warning' | 'error', message: string): void {
  ElMessage({ type, message, duration: DURATION_MS, dangerouslyUseHTMLString: false })
}

export const notify_success = (message: string): void => show('success', message)
export const notify_warning = (message: string): void => show('warning', message)
export const notify_error = (message: string): void => show('error', message)
