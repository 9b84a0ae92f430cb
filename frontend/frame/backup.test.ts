import { describe, expect, it } from 'vitest'
import { backup_file_name } from './backup'

describe('backup_file_name', () => {
  it.each([
    ['07:00 at UTC+8 is the previous UTC day', '2025-03-01T07:00:00+08:00', '2025-02-28'],
    ['late evening UTC', '2025-12-31T23:59:59Z', '2025-12-31'],
  ])('%s', (_, moment, date) => {
    expect(backup_file_name(new Date(moment))).toBe(`gantt_backup_${date}.json`)
  })
})
