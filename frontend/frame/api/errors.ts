import type { AxiosError } from 'axios'
import type { ErrorBody } from './types'

// Kept apart from the client so the login screen can read a failure without
// loading the HTTP library before its first request.
function is_request_error(error: unknown): error is AxiosError {
  return (
    typeof error === 'object' &&
    error !== null &&
    (error as { isAxiosError?: unknown }).isAxiosError === true
  )
}

/** The service's own message for a failed request, or `fallback`. */
export function error_detail(error: unknown, fallback: string): string {
  if (is_request_error(error)) {
    const detail = (error.response?.data as ErrorBody | undefined)?.detail
    if (typeof detail === 'string' && detail !== '') return detail
  }
  return fallback
}
