// Pure helpers of the project selection.

export const project_palette = [
  '#6366f1',
  '#3b82f6',
  '#10b981',
  '#f59e0b',
  '#ef4444',
  '#ec4899',
  '#8b5cf6',
  '#14b8a6',
] as const

const DAY_MS = 86_400_000

/** Parses `created_at`; a value without a zone designator is local time. */
function parse_created_at(text: string): number {
  let value = text.trim().replace(/^(\d{4}-\d{2}-\d{2})[ T]/, '$1T')
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) value += 'T00:00:00'
  return new Date(value).getTime()
}

/**
 * How long ago a project was created: "今天", "昨天", "{d} 天前" or
 * "{m} 个月前", counting periods of 24 hours back from `now`. Absent or
 * unreadable values give ''; a moment in the future counts as today.
 */
export function relative_age_label(
  created_at: string | null | undefined,
  now: number = Date.now(),
): string {
  if (!created_at) return ''
  const created = parse_created_at(created_at)
  if (Number.isNaN(created)) return ''
  const days = Math.floor((now - created) / DAY_MS)
  if (days <= 0) return '今天'
  if (days === 1) return '昨天'
  if (days < 30) return `${days} 天前`
  return `${Math.floor(days / 30)} 个月前`
}

/** The project's badge letter: the first character of its name. */
export function badge_letter(name: string | null | undefined, fallback = ''): string {
  const first = Array.from(name ?? '')[0]
  return first ?? fallback
}
