// The predecessor links as the editor edits them: one per chosen
// predecessor, in the order chosen, each with its type and lag.

import type { LinkType, Task, TaskLink } from '@frame/api/types'

export const LINK_TYPES: readonly { value: LinkType; label: string }[] = [
  { value: 'FS', label: 'FS 完成-开始' },
  { value: 'SS', label: 'SS 开始-开始' },
  { value: 'FF', label: 'FF 完成-完成' },
  { value: 'SF', label: 'SF 开始-完成' },
]

/** The service's limit of a lag, either way, in working days. */
export const MAX_LAG = 9999

const is_plain = (link: TaskLink): boolean => link.type === 'FS' && link.lag === 0

/**
 * One link per predecessor id, in that order: the link already given for it,
 * else a plain one (finish to start, no lag).
 */
export function links_for(ids: readonly number[], links: readonly TaskLink[]): TaskLink[] {
  const by_id = new Map(links.map((l) => [l.predecessor_id, l]))
  return ids.map((id) => by_id.get(id) ?? { predecessor_id: id, type: 'FS', lag: 0 })
}

/** A stored task's links: its `links`, or its predecessors as plain links. */
export function stored_links(task: Pick<Task, 'dependencies' | 'links'>): TaskLink[] {
  return links_for(
    task.dependencies ?? [],
    (task.links ?? []).map((l) => ({ ...l })),
  )
}

/**
 * The `links` field of a save, or nothing when plain predecessors say it all:
 * every link is finish to start without lag, now and as stored (a link made
 * plain again must be sent, or the service keeps its old type and lag).
 */
export function links_field(
  links: readonly TaskLink[],
  stored: readonly TaskLink[] = [],
): { links?: TaskLink[] } {
  return links.every(is_plain) && stored.every(is_plain)
    ? {}
    : { links: links.map((l) => ({ ...l })) }
}
