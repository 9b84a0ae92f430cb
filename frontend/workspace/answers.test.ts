import { describe, expect, it } from 'vitest'
import { answer_records, merge_records } from './answers'
import { make_task } from './fixtures'

describe('task answers', () => {
  it.each<[string, unknown, number[], number]>([
    ['nothing', null, [], 0],
    ['the task alone', { task: make_task(2) }, [2], 0],
    [
      'task, changed, then rescheduled',
      { task: make_task(1), changed: [make_task(3)], rescheduled: [make_task(2)] },
      [1, 3, 2],
      1,
    ],
    ['a bare changed list (a delete)', { changed: [make_task(2), make_task(3)] }, [2, 3], 0],
    [
      'a task record answered as itself, with what it moved',
      { ...make_task(1), rescheduled: [make_task(2)] },
      [1, 2],
      1,
    ],
    [
      'malformed entries are left out',
      { changed: [null, { id: 'x' }, make_task(1)], rescheduled: 'no' },
      [1],
      0,
    ],
  ])('%s', (_, answer, ids, rescheduled) => {
    const read = answer_records(answer)
    expect(read.all.map((t) => t.id)).toEqual(ids)
    expect(read.rescheduled).toBe(rescheduled)
  })

  it('puts answered records in place, keeping the order and the other records', () => {
    const list = [make_task(1), make_task(2), make_task(3)]
    const fresh = { ...make_task(2), name: 'new', parent_id: 1 }
    const later = { ...make_task(2), name: 'later' }
    const next = merge_records(list, [fresh, make_task(9), later])!
    expect(next.map((t) => t.id)).toEqual([1, 2, 3])
    expect(next[1]!.name).toBe('later')
    expect(next[0]).toBe(list[0])
    expect(merge_records(list, [make_task(9)])).toBeNull()
    expect(merge_records(list, [])).toBeNull()
    // The wrapper's lists are not fields of the task.
    const { all } = answer_records({ ...make_task(3), name: 'C', rescheduled: [] })
    expect(all[0]).not.toHaveProperty('rescheduled')
    expect(all[0]!.name).toBe('C')
  })
})
