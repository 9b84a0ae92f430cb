import { defineConfig } from 'vitest/config'

// Every test file starts its own service on the fixed port 8010, so files
// run one after another.
export default defineConfig({
  test: {
    include: ['tests/**/*.test.ts'],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    expect: { poll: { timeout: 10_000 } },
  },
})
