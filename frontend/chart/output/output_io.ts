// The platform side of chart output: the HTML-to-raster renderer, the PDF
// writer, file downloads and the print frame. The renderer and the PDF writer
// are loaded on first use so that they stay out of the start-up bundle.

import type { PdfPage } from './pdf_page'
import { outside_view } from './render_scope'

export const PRINT_FRAME_ID = 'gantt-print-frame'
const PRINT_FRAME_STYLE =
  'position:absolute;left:-9999px;top:-9999px;width:1200px;height:800px;border:0;'
/** Object URLs of downloads are released after the browser has taken them. */
const RELEASE_DELAY_MS = 40_000

/** Longest wait for one style sheet of the renderer's copy of the page. */
const STYLE_SHEET_WAIT_MS = 5_000

/**
 * Resolves once every linked style sheet of `doc` has loaded (or failed, or
 * taken too long). The renderer lays out its copy of the page as soon as the
 * copy's document is complete, which can be before its linked sheets arrive.
 */
export function style_sheets_ready(doc: Document, wait_ms = STYLE_SHEET_WAIT_MS): Promise<void> {
  const pending = [...doc.querySelectorAll<HTMLLinkElement>('link[rel~="stylesheet"]')].filter(
    (link) => !link.sheet,
  )
  return Promise.all(
    pending.map(
      (link) =>
        new Promise<void>((resolve) => {
          const timer = setTimeout(resolve, wait_ms)
          const done = () => {
            clearTimeout(timer)
            resolve()
          }
          link.addEventListener('load', done, { once: true })
          link.addEventListener('error', done, { once: true })
        }),
    ),
  ).then(() => undefined)
}

/**
 * Draws the element's box as displayed (its visible viewport at the current
 * scroll position) on an opaque white bitmap at two pixels per screen pixel.
 */
export async function render_element(element: HTMLElement): Promise<HTMLCanvasElement> {
  const { default: html2canvas } = await import('html2canvas-pro')
  // The copy of the page lacks what stands beside the chart, so its layout
  // would give the chart more room: the copy keeps the displayed size.
  const box = element.getBoundingClientRect()
  return html2canvas(element, {
    backgroundColor: '#ffffff',
    scale: 2,
    useCORS: true,
    logging: false,
    ignoreElements: outside_view(element),
    // The copy is only scrollable once its style sheets apply: wait for them,
    // then scroll it to where the chart is scrolled.
    onclone: async (doc, copy) => {
      await style_sheets_ready(doc)
      // The renderer's canvas knows no language, so it draws text in the fonts
      // a page without one gets. Laid out in the page's language (a CJK font
      // for every glyph, "zh-CN"), the copy would place the text for other
      // fonts: lifted off its baseline and running into its neighbours.
      doc.documentElement.removeAttribute('lang')
      Object.assign(copy.style, {
        boxSizing: 'border-box',
        flex: 'none',
        width: `${box.width}px`,
        height: `${box.height}px`,
        minWidth: '0',
        minHeight: '0',
        maxWidth: 'none',
        maxHeight: 'none',
      })
      copy.scrollLeft = element.scrollLeft
      copy.scrollTop = element.scrollTop
    },
  })
}

export function encode_png(canvas: HTMLCanvasElement): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (blob) resolve(blob)
      else reject(new Error('无法生成 PNG 数据'))
    }, 'image/png')
  })
}

/** A one-page PDF of the page size given, the PNG image covering the page. */
export async function write_pdf(canvas: HTMLCanvasElement, page: PdfPage): Promise<Blob> {
  const { jsPDF } = await import('jspdf')
  const [width, height] = page.format
  // Without this fix jsPDF takes a pixel for 4/3 pt instead of 3/4 pt.
  const doc = new jsPDF({
    orientation: page.orientation,
    unit: 'px',
    format: [width, height],
    hotfixes: ['px_scaling'],
  })
  // Without compression the writer stores the decoded pixels, fifty times the
  // PNG's size; the fast setting already comes out below it.
  doc.addImage(canvas.toDataURL('image/png'), 'PNG', 0, 0, width, height, undefined, 'FAST')
  return doc.output('blob')
}

/** Hands the data to the web view as a file download under `name`. */
export function download_blob(blob: Blob, name: string, doc: Document = document): void {
  const url = URL.createObjectURL(blob)
  const link = doc.createElement('a')
  link.href = url
  link.download = name
  link.style.display = 'none'
  doc.body.appendChild(link)
  try {
    link.click()
  } finally {
    link.remove()
    setTimeout(() => URL.revokeObjectURL(url), RELEASE_DELAY_MS)
  }
}

/**
 * Replaces any earlier print frame by a new invisible one and writes the
 * document into it; the document prints itself once loaded.
 */
export function open_print_frame(html: string, doc: Document = document): HTMLIFrameElement {
  doc.getElementById(PRINT_FRAME_ID)?.remove()
  const frame = doc.createElement('iframe')
  frame.id = PRINT_FRAME_ID
  frame.setAttribute('style', PRINT_FRAME_STYLE)
  doc.body.appendChild(frame)
  const frame_doc = frame.contentDocument ?? frame.contentWindow?.document
  if (!frame_doc) throw new Error('打印框架不可用')
  frame_doc.open()
  frame_doc.write(html)
  frame_doc.close()
  return frame
}
