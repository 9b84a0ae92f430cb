// The PDF's single page: exactly the raster's size, in pixel units, turned so
// that the page's long side is the image's long side. A tall image therefore
// gets a portrait page instead of running off the lower edge of a landscape
// one.

export interface PdfPage {
  orientation: 'landscape' | 'portrait'
  /** Width and height in pixel units, in this order. */
  format: [number, number]
}

export function pdf_page(width: number, height: number): PdfPage {
  return {
    orientation: height > width ? 'portrait' : 'landscape',
    format: [width, height],
  }
}
