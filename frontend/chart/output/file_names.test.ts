import { describe, expect, it } from 'vitest'
import { pdf_file_name, png_file_name } from './file_names'
import { pdf_page } from './pdf_page'

describe('file names', () => {
  it.each([
    // In UTC+8 the UTC day changes at 08:00 local time.
    ['2024-03-05T07:59:59+08:00', '2024-03-04'],
    ['2024-03-05T08:00:00+08:00', '2024-03-05'],
    ['2024-01-01T03:00:00+08:00', '2023-12-31'],
    ['2024-02-29T23:30:00-05:00', '2024-03-01'],
    ['2024-12-31T23:59:59Z', '2024-12-31'],
  ])('an export at %s carries the UTC date %s', (at, date) => {
    const now = new Date(at)
    expect(png_file_name(now)).toBe(`甘特图_${date}.png`)
    expect(pdf_file_name(now)).toBe(`甘特图_${date}.pdf`)
  })
})

describe('pdf_page', () => {
  it.each([
    [2000, 1200, 'landscape'],
    [1200, 2000, 'portrait'],
    [800, 800, 'landscape'],
  ] as const)('a %i × %i image gets a %s page of exactly its size', (w, h, orientation) => {
    expect(pdf_page(w, h)).toEqual({ orientation, format: [w, h] })
  })
})
