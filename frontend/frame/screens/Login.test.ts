import { describe, expect, it, vi } from 'vitest'
import { mount } from '@vue/test-utils'
import { AxiosError, type AxiosResponse, type InternalAxiosRequestConfig } from 'axios'
import Login from './Login.vue'

const post = vi.fn()
const push = vi.fn()
vi.mock('../api/client', async (original) => ({
  ...(await original<typeof import('../api/client')>()),
  api: { post: (...args: unknown[]) => post(...args) },
}))
vi.mock('vue-router', () => ({ useRouter: () => ({ push }) }))

const refused = (data: unknown) =>
  new AxiosError('refused', 'ERR_BAD_REQUEST', undefined, null, {
    data,
    status: 400,
  } as AxiosResponse)

describe('Login', () => {
  it('shows the service detail, clears it on the next attempt and stores the session', async () => {
    localStorage.clear()
    const wrapper = mount(Login)
    const inputs = wrapper.findAll('input')
    expect(inputs.map((i) => i.element.value)).toEqual(['admin', 'tulip586'])
    expect(wrapper.find('.default-account').text()).toContain('tulip586')

    post.mockRejectedValueOnce(refused({ detail: '用户名或密码错误' }))
    await inputs[0].setValue('')
    await inputs[1].setValue('')
    await wrapper.find('form').trigger('submit')
    // The protocol client is loaded with the first request.
    await vi.waitFor(() => expect(wrapper.find('.error').text()).toBe('用户名或密码错误'))
    expect(post).toHaveBeenLastCalledWith('/auth/login', { username: '', password: '' })

    let answer!: (value: unknown) => void
    post.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)))
    await wrapper.find('form').trigger('submit')
    expect(wrapper.find('.error').exists()).toBe(false)
    await wrapper.find('form').trigger('submit')
    await vi.waitFor(() => expect(post).toHaveBeenCalledTimes(2))

    answer({ data: { token: 'tok', user: { id: 1 } } })
    await vi.waitFor(() => expect(push).toHaveBeenCalled())
    expect(localStorage.getItem('gantt_token')).toBe('tok')
    expect(localStorage.getItem('gantt_user')).toBe('{"id":1}')
    expect(push).toHaveBeenCalledWith('/dashboard')
    expect(post).toHaveBeenCalledTimes(2)
  })

  it.each([
    ['no detail', refused({})],
    ['no answer', new AxiosError('Network Error', 'ERR_NETWORK', {} as InternalAxiosRequestConfig)],
  ])('%s shows the fixed text', async (_, error) => {
    post.mockRejectedValueOnce(error)
    const wrapper = mount(Login)
    await wrapper.find('form').trigger('submit')
    await vi.waitFor(() =>
      expect(wrapper.find('.error').text()).toBe('登录失败，请检查用户名和密码'),
    )
  })
})
