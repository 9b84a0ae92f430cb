// The chart draws only the rows, arrows and header cells near its view. For
// the printout, which copies the chart's markup, it hands over its header,
// rows and arrow overlay drawn in full; the copy takes them in place of the
// drawn ones.

/** The header band, the rows (`.gantt-rows`) and the arrow overlay drawn in full. */
export interface FullParts {
  header: Element | null
  rows: Element | null
  arrows: Element | null
}

type Provider = () => FullParts | null

const providers = new WeakMap<Element, Provider>()

/** Registers (or, with null, removes) how a chart container draws its full parts. */
export function provide_full_parts(container: Element, provider: Provider | null): void {
  if (provider) providers.set(container, provider)
  else providers.delete(container)
}

/**
 * A deep copy of the container in which the drawn header, rows and arrow
 * overlay are replaced by the full ones, where its chart provides them.
 */
export function full_copy(container: HTMLElement): HTMLElement {
  const copy = container.cloneNode(true) as HTMLElement
  const full = providers.get(container)?.()
  if (!full) return copy
  const swap = (selector: string, part: Element | null) => {
    const drawn = copy.querySelector(selector)
    if (drawn && part) drawn.replaceWith(part)
  }
  swap('.gantt-header', full.header)
  swap('.gantt-rows', full.rows)
  swap('svg.dependency-svg', full.arrows)
  return copy
}
