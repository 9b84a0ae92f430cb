// The service's preset account, offered and prefilled on the login screen.
// A build setting: VITE_PRESET_USERNAME / VITE_PRESET_PASSWORD.
export const PRESET_USERNAME: string = import.meta.env.VITE_PRESET_USERNAME || 'admin'
export const PRESET_PASSWORD: string = import.meta.env.VITE_PRESET_PASSWORD || 'tulip586'
