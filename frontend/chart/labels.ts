// Where a bar's text goes. The name and the percentage are drawn inside the
// bar while they fit there; otherwise they are drawn beside it, to its right
// in its own row, so a short bar or a milestone still says what it is. Text
// is kept clear of the arrows: an arrowhead that comes back along the row
// into the bar's left end pushes the text inside to the right, and text
// beside the bar starts after every arrow stretch that runs along the row.

/** Font sizes of the name and the percentage. */
export const NAME_FONT_PX = 10
export const PCT_FONT_PX = 9
/** Inner space at the bar's ends, and between the name and the percentage. */
export const BAR_PADDING = 6
export const PCT_GAP = 4
/** A milestone bar's border, inside its box. */
export const MILESTONE_BORDER = 2
/** The milestone marker "◆" (14 px) and its space before the name. */
export const MARKER_WIDTH = 14 + 4
/** Space between the bar's right end (and a marked bar's outline) and text beside it. */
export const SIDE_GAP = 6
/** Less room than this beside a bar, at the timeline's end, shows no text there at all. */
export const SIDE_MIN_WIDTH = 24
/** How far into the bar an arrowhead arriving at its left end reaches, with a margin. */
export const HEAD_REACH = 20

/**
 * Width of a text on a bar, estimated from its characters: ideographs,
 * kana, full-width forms and the like take a full em, everything else about
 * 0.6 em at the bars' weight. Erring wide only moves text beside its bar.
 */
export function text_width(text: string, font_px: number): number {
  let em = 0
  for (const ch of text) {
    const code = ch.codePointAt(0)!
    em += code >= 0x2e80 ? 1 : 0.6
  }
  return em * font_px
}

export interface LabelInput {
  /** The bar's box on the timeline. */
  left: number
  width: number
  milestone: boolean
  name: string
  /** The percentage text, "40%". */
  pct: string
  /** Whether an arrowhead comes back along the row into the bar's left end. */
  head_in: boolean
  /** Right end of the arrow stretches along the row's centre line (−Infinity: none). */
  route_right: number
  /** Right end of the timeline; text beside a bar stops there. */
  timeline_right: number
}

export type LabelPlace =
  | {
      inside: true
      /** Inner space at the bar's left end, widened to clear an arrowhead. */
      pad_left: number
    }
  | {
      inside: false
      /** Timeline x where the text beside the bar starts. */
      left: number
      /**
       * Room up to the timeline's end; the name is cut with an ellipsis past
       * it. 0 when too little is left to show anything.
       */
      max_width: number
    }

/** Inside while name, percentage (and marker) fit between the bar's inner ends; beside it otherwise. */
export function label_place(input: LabelInput): LabelPlace {
  const border = input.milestone ? MILESTONE_BORDER : 0
  const pad_left = input.head_in ? Math.max(BAR_PADDING, HEAD_REACH - border) : BAR_PADDING
  const room = input.width - 2 * border - pad_left - BAR_PADDING
  const needed =
    (input.milestone ? MARKER_WIDTH : 0) +
    text_width(input.name, NAME_FONT_PX) +
    PCT_GAP +
    text_width(input.pct, PCT_FONT_PX)
  if (needed <= room) return { inside: true, pad_left }
  // A bar narrower than its inner space is drawn that wide (a day of the year scale).
  const drawn_width = Math.max(input.width, 2 * (BAR_PADDING + border))
  const left = Math.max(input.left + drawn_width, input.route_right) + SIDE_GAP
  const room_beside = input.timeline_right - left
  return { inside: false, left, max_width: room_beside < SIDE_MIN_WIDTH ? 0 : room_beside }
}
