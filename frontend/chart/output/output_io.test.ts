import { afterEach, describe, expect, it, vi } from 'vitest'
import { download_blob } from './output_io'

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
