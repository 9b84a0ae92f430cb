import { describe, expect, it } from 'vitest'
import { use_busy } from './use_busy'

describe('use_busy', () => {
  it('ignores a second run while one runs, and clears the flag however it ends', async () => {
    const { busy, run } = use_busy()
    let finish!: () => void
    const first = run(() => new Promise<string>((r) => (finish = () => r('done'))))
    expect(busy.value).toBe(true)
    let second_ran = false
    expect(await run(async () => (second_ran = true))).toBeUndefined()
    expect(second_ran).toBe(false)
    finish()
    expect(await first).toBe('done')
    expect(busy.value).toBe(false)
    await expect(run(() => Promise.reject(new Error('x')))).rejects.toThrow('x')
    expect(busy.value).toBe(false)
  })
})
