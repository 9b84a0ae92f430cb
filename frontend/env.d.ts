/// <reference types="vite/client" />

declare module '*.vue' {
  import type { DefineComponent } from 'vue'
  const component: DefineComponent<object, object, unknown>
  export default component
}

interface ImportMetaEnv {
  readonly VITE_PRESET_USERNAME?: string
  readonly VITE_PRESET_PASSWORD?: string
}

// The icon set's names, known when the interface is built, and the set itself
// as a module of its own (see frame/icons.ts).
declare module 'virtual:icon-names' {
  const names: readonly string[]
  export default names
}
declare module 'virtual:icon-set' {
  export * from '@element-plus/icons-vue'
}
