import { describe, expect, it } from 'vitest'
import { geometry_cache, row_geometry } from './rows'
import { make_timeline } from './scale'

describe('row geometry with a cache', () => {
  const range = { origin: 0, last_day: 40 }
  const rows = [
    { id: 1, start_date: '1970-01-03', end_date: '1970-01-05' },
    { id: 2, start_date: '1970-01-10', end_date: '1970-01-10' },
  ]

  it('keeps unchanged rows, and follows a moved record and a new timeline', () => {
    const cache = geometry_cache()
    const narrow = make_timeline('day', 10, range)
    const first = row_geometry(narrow, rows, cache)
    expect(first).toEqual([
      { left: 20, width: 30, end_x: 50 },
      { left: 90, width: 10, end_x: 100 },
    ])

    rows[1]!.start_date = '1970-01-08'
    const moved = row_geometry(narrow, rows, cache)
    expect(moved[0]).toBe(first[0])
    expect(moved[1]).toEqual({ left: 70, width: 30, end_x: 100 })

    const wide = row_geometry(make_timeline('day', 20, range), rows, cache)
    expect(wide).toEqual([
      { left: 40, width: 60, end_x: 100 },
      { left: 140, width: 60, end_x: 200 },
    ])
  })
})
