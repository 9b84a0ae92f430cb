// The colours the interface sends on its own (the project palette, a new
// task's colour) are colours by the rule the service checks. The rule is
// pinned by the table of cases the service's suite reads too.
import { readFileSync } from 'node:fs'
import { dirname, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { describe, expect, it } from 'vitest'
import { DEFAULT_TASK_COLOUR } from '@tasks/urgency'
import { project_palette } from './projects'

const shared: { valid: string[]; invalid: string[] } = JSON.parse(
  readFileSync(
    resolve(dirname(fileURLToPath(import.meta.url)), '../../testdata/rules/colours.json'),
    'utf8',
  ),
)

const is_colour = (text: string): boolean => /^#[0-9a-fA-F]{6}$/.test(text)

describe('colours', () => {
  it('the rule agrees with every case of the shared table', () => {
    expect(shared.valid.filter((text) => !is_colour(text))).toEqual([])
    expect(shared.invalid.filter(is_colour)).toEqual([])
  })

  it('the palette and the new task colour follow it', () => {
    expect([...project_palette, DEFAULT_TASK_COLOUR].filter((c) => !is_colour(c))).toEqual([])
  })
})
