import type { App } from 'vue'
import { ElMessage, ElMessageBox } from 'element-plus'

// Toasts and confirmation boxes take the app's context (its locale and
// configuration). The login screen shows neither, so they are installed with
// the rest of the start-up load rather than before the first screen.
export function install_feedback(app: App): void {
  app.use(ElMessage)
  app.use(ElMessageBox)
}
