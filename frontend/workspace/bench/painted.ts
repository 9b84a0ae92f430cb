// Shared by the timing pages: when the frame that follows the current work is out.

/** Resolves once the frame that follows the current work has been produced. */
export function painted(): Promise<number> {
  return new Promise((resolve) => {
    requestAnimationFrame(() => {
      const channel = new MessageChannel()
      channel.port1.onmessage = () => resolve(performance.now())
      channel.port2.postMessage(0)
    })
  })
}

export const round = (n: number) => Math.round(n * 100) / 100
