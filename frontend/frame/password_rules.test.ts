import { describe, expect, it } from 'vitest'
import { check_new_password, check_old_password, check_repeated_password } from './password_rules'

describe('password rules', () => {
  it.each([
    ['', '请输入原密码'],
    ['   ', null],
    ['x', null],
  ])('old %j → %j', (value, expected) => {
    expect(check_old_password(value)).toBe(expected)
  })

  it.each([
    ['', '请输入新密码'],
    ['12345', '密码长度至少6位'],
    ['      ', null],
    ['123456', null],
    ['密码密码密码', null],
  ])('new %j → %j', (value, expected) => {
    expect(check_new_password(value)).toBe(expected)
  })

  it.each([
    ['', '123456', '请确认新密码'],
    ['', '', '请确认新密码'],
    ['123457', '123456', '两次输入的密码不一致'],
    ['123456 ', '123456', '两次输入的密码不一致'],
    ['123456', '123456', null],
  ])('repeat %j of %j → %j', (value, new_password, expected) => {
    expect(check_repeated_password(value, new_password)).toBe(expected)
  })
})
