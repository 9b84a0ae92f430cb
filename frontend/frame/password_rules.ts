// Validation of the password change form. Each check answers the message of
// the first failing rule, or null. Only the empty text counts as empty.
import type { FormItemRule } from 'element-plus'

export const MIN_PASSWORD_LENGTH = 6

export function check_old_password(value: string): string | null {
  return value === '' ? '请输入原密码' : null
}

export function check_new_password(value: string): string | null {
  if (value === '') return '请输入新密码'
  if (Array.from(value).length < MIN_PASSWORD_LENGTH) return '密码长度至少6位'
  return null
}

export function check_repeated_password(value: string, new_password: string): string | null {
  if (value === '') return '请确认新密码'
  if (value !== new_password) return '两次输入的密码不一致'
  return null
}

function rule(check: (value: string) => string | null): FormItemRule[] {
  return [
    {
      required: true,
      trigger: 'blur',
      validator: (_rule, value: unknown, callback) => {
        const message = check(typeof value === 'string' ? value : '')
        callback(message === null ? undefined : new Error(message))
      },
    },
  ]
}

/** Form rules; the repeated password is compared with the new one as it is when checked. */
export function password_form_rules(new_password: () => string): Record<string, FormItemRule[]> {
  return {
    old_password: rule(check_old_password),
    new_password: rule(check_new_password),
    repeated_password: rule((value) => check_repeated_password(value, new_password())),
  }
}
