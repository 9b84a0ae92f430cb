import { fileURLToPath, URL } from 'node:url'
import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'

export default defineConfig({
  plugins: [vue()],
  resolve: {
    alias: {
      '@frame': fileURLToPath(new URL('./frame', import.meta.url)),
      '@workspace': fileURLToPath(new URL('./workspace', import.meta.url)),
      '@chart': fileURLToPath(new URL('./chart', import.meta.url)),
    },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    chunkSizeWarningLimit: 1500,
  },
  test: {
    environment: 'happy-dom',
    include: ['{frame,workspace,chart}/**/*.test.ts'],
  },
})
