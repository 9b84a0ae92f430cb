import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'
import { fileURLToPath, URL } from 'node:url'
import type { Plugin } from 'vite'
import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import * as icons from '@element-plus/icons-vue'

// The icon names as a module, and the icon set served a second time under an
// id of its own: the widgets import a few icons from the package directly,
// which would otherwise keep the whole set in the start-up chunk.
function icon_set(): Plugin {
  const ids: Record<string, string> = {
    'virtual:icon-names': '\0icon-names',
    'virtual:icon-set': '\0icon-set.js',
  }
  const source = createRequire(import.meta.url).resolve('@element-plus/icons-vue/package.json')
  return {
    name: 'icon-set',
    resolveId: (id) => ids[id],
    load(id) {
      if (id === ids['virtual:icon-names'])
        return `export default ${JSON.stringify(Object.keys(icons))}`
      if (id === ids['virtual:icon-set'])
        return readFileSync(new URL('dist/index.js', `file://${source}`), 'utf8')
    },
  }
}

export default defineConfig({
  plugins: [vue(), icon_set()],
  resolve: {
    alias: {
      '@frame': fileURLToPath(new URL('./frame', import.meta.url)),
      '@workspace': fileURLToPath(new URL('./workspace', import.meta.url)),
      '@chart': fileURLToPath(new URL('./chart', import.meta.url)),
      '@calendar': fileURLToPath(new URL('./calendar', import.meta.url)),
      '@tasks': fileURLToPath(new URL('./tasks', import.meta.url)),
    },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    chunkSizeWarningLimit: 1500,
  },
  test: {
    environment: 'happy-dom',
    include: ['{frame,workspace,chart,calendar,tasks}/**/*.test.ts'],
  },
})
