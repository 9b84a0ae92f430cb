import { createApp } from 'vue'
import { provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import { Lock, User } from '@element-plus/icons-vue'
import 'element-plus/dist/index.css'
import './theme.css'
import App from './App.vue'
import { create_app_router, load_start_up_screens } from './router'
import { load_icon_set, register_icons } from './icons'

const app = createApp(App)
app.use(create_app_router())
// Widgets are imported where they are used; the locale is set for the whole
// app, toasts and confirmation boxes included.
provideGlobalConfig({ locale: zhCn }, app, true)
register_icons(app, { Lock, User })
app.mount('#app')
// The rest of the start-up load (the icon set, the protocol client, toasts and
// confirmation boxes, the layout and the project selection) follows once the
// first screen is drawn; not every web view has idle callbacks.
const when_idle = (run: () => void) =>
  'requestIdleCallback' in window
    ? window.requestIdleCallback(run, { timeout: 1000 })
    : setTimeout(run, 300)
when_idle(() => {
  void load_icon_set()
  void import('./api/client')
  void import('./feedback').then(({ install_feedback }) => install_feedback(app))
  void load_start_up_screens()
})
