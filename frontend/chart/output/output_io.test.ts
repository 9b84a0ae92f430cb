import { afterEach, describe, expect, it, vi } from 'vitest'
import { download_blob, style_sheets_ready, write_pdf } from './output_io'
import { pdf_page } from './pdf_page'

afterEach(() => {
  vi.restoreAllMocks()
})

describe('download_blob', () => {
  it('clicks a temporary link that names the file and leaves nothing behind', () => {
    vi.spyOn(URL, 'createObjectURL').mockReturnValue('blob:chart')
    const clicked: { name: string; href: string }[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push({ name: this.download, href: this.href })
    })
    download_blob(new Blob(['x']), '甘特图_2024-03-04.png')
    expect(clicked).toEqual([{ name: '甘特图_2024-03-04.png', href: 'blob:chart' }])
    expect(document.querySelector('a')).toBeNull()
  })
})

describe('style_sheets_ready', () => {
  /** A document whose linked sheets are stand-ins that load when told to. */
  function sheets(...loaded: boolean[]) {
    const links = loaded.map((is_loaded) =>
      Object.assign(new EventTarget(), { sheet: is_loaded ? {} : null }),
    )
    const doc = { querySelectorAll: () => links } as unknown as Document
    return { doc, links }
  }
  const settled = async (p: Promise<void>) => {
    let done = false
    void p.then(() => (done = true))
    await new Promise((r) => setTimeout(r, 0))
    return done
  }

  it('waits for every sheet still loading, whether it loads or fails', async () => {
    const { doc, links } = sheets(true, false, false)
    const ready = style_sheets_ready(doc, 60_000)
    expect(await settled(ready)).toBe(false)
    links[1]!.dispatchEvent(new Event('load'))
    expect(await settled(ready)).toBe(false)
    links[2]!.dispatchEvent(new Event('error'))
    expect(await settled(ready)).toBe(true)
  })

  it('gives up on a sheet that never arrives', async () => {
    const { doc } = sheets(false)
    await expect(style_sheets_ready(doc, 5)).resolves.toBeUndefined()
  })
})

describe('write_pdf', () => {
  it('stores the image compressed on a page of its own size', async () => {
    // A 4 × 4 opaque blue PNG.
    const png =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAYAAACp8Z5+AAAAEklEQVR4nGOwbvr2HxkzkC4AAKTPKyFWIzxaAAAAAElFTkSuQmCC'
    const canvas = { width: 4, height: 4, toDataURL: () => png } as unknown as HTMLCanvasElement
    const text = await (await write_pdf(canvas, pdf_page(4, 4))).text()
    const image = text.split('endobj').find((part) => part.includes('/Subtype /Image'))!
    expect(image).toContain('/Filter /FlateDecode')
    expect(text).toMatch(/\/MediaBox \[0 0 3\.?0* 3\.?0*\]/)
  })
})
