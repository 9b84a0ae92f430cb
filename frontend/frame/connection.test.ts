import { describe, expect, it } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { mount } from '@vue/test-utils'
import { AxiosError, type AxiosAdapter, type AxiosResponse } from 'axios'
import { create_client } from './api/client'
import { connection, reachability, reload_on_retry, retry } from './connection'

const answered = (status: number) =>
  new AxiosError('failed', 'ERR_BAD_RESPONSE', undefined, null, { status } as AxiosResponse)

describe('reachability of the service', () => {
  it.each([
    ['an answer', undefined, 'reachable'],
    ['a failure with an answer', answered(500), 'reachable'],
    ['a refusal', answered(401), 'reachable'],
    ['no answer at all', new AxiosError('Network Error', 'ERR_NETWORK'), 'unreachable'],
    ['a request cancelled here', new AxiosError('canceled', 'ERR_CANCELED'), null],
    ['an error of the page', new TypeError('x is undefined'), null],
  ])('%s: %s', (_, outcome, expected) => {
    expect(reachability(outcome)).toBe(expected)
  })
})

describe('the notice and its retry', () => {
  it('follows the client, and a retry runs the mounted screens’ loads again', async () => {
    let up = false
    const adapter: AxiosAdapter = async (config) => {
      if (!up) throw new AxiosError('Network Error', 'ERR_NETWORK', config)
      return { data: {}, status: 200, statusText: 'OK', headers: {}, config }
    }
    const client = create_client({ storage: localStorage, load_page: () => undefined })
    client.defaults.adapter = adapter
    const loads: string[] = []
    const Screen = defineComponent({
      setup() {
        reload_on_retry(async () => {
          loads.push('screen')
          await client.get('/dashboard').catch(() => undefined)
        })
        return () => h('div')
      },
    })

    const screen = mount(Screen)
    await client.get('/dashboard').catch(() => undefined)
    expect(connection.unreachable).toBe(true)

    await retry(() => client.get('/health'))
    expect(connection.unreachable).toBe(true)

    up = true
    await retry(() => client.get('/health'))
    expect(connection.unreachable).toBe(false)
    expect(loads).toEqual(['screen', 'screen'])

    screen.unmount()
    await nextTick()
    await retry(() => client.get('/health'))
    expect(loads).toHaveLength(2)
  })
})
