import { createApp } from 'vue'
import { ElMessage, ElMessageBox, provideGlobalConfig } from 'element-plus'
import zhCn from 'element-plus/es/locale/lang/zh-cn.mjs'
import * as icons from '@element-plus/icons-vue'
import 'element-plus/dist/index.css'
import './theme.css'
import App from './App.vue'
import { create_app_router } from './router'

const app = createApp(App)
app.use(create_app_router())
// Widgets are imported where they are used; the locale is set for the whole
// app, and toasts and confirmation boxes share its context.
provideGlobalConfig({ locale: zhCn }, app, true)
app.use(ElMessage)
app.use(ElMessageBox)
for (const [name, icon] of Object.entries(icons)) app.component(name, icon)
app.mount('#app')
