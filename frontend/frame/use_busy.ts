// The busy flag of a button whose request is running: a second press while
// it runs is ignored, and the flag (the button's spinner) stays set until the
// work ends, however it ends.

import { ref, type Ref } from 'vue'

export interface Busy {
  busy: Ref<boolean>
  /** Runs `work` unless some is running; its result, or undefined when ignored. */
  run<T>(work: () => Promise<T>): Promise<T | undefined>
}

export function use_busy(): Busy {
  const busy = ref(false)
  async function run<T>(work: () => Promise<T>): Promise<T | undefined> {
    if (busy.value) return undefined
    busy.value = true
    try {
      return await work()
    } finally {
      busy.value = false
    }
  }
  return { busy, run }
}
