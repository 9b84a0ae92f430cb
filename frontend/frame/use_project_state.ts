// The layout's view of the stored project: refreshed at creation, after
// every change of the route's path, on `storage` events from other windows
// and every 500 ms while the owner lives.
import { onBeforeUnmount, ref, watch, type Ref } from 'vue'
import { refresh_project_state, type StoredProject } from './session'

export const PROJECT_REFRESH_MS = 500

export function use_project_state(path: Ref<string> | (() => string)): {
  project: Ref<StoredProject>
  refresh: () => void
} {
  const project = ref<StoredProject>(refresh_project_state())
  const refresh = (): void => {
    const next = refresh_project_state()
    const current = project.value
    if (next.id !== current.id || next.name !== current.name || next.color !== current.color)
      project.value = next
  }
  watch(path, refresh)
  window.addEventListener('storage', refresh)
  const timer = setInterval(refresh, PROJECT_REFRESH_MS)
  onBeforeUnmount(() => {
    clearInterval(timer)
    window.removeEventListener('storage', refresh)
  })
  return { project, refresh }
}
