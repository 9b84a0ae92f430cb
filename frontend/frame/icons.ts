import { defineComponent, h, shallowRef, type App, type Component } from 'vue'
import icon_names from 'virtual:icon-names'

// Every icon is registered under its own name at start-up, but the set itself
// (some 290 components) loads in its own chunk once the first screen is up:
// parsing it would otherwise delay that screen. Icons the first screen needs
// are passed in and registered as they are.
type IconSet = Record<string, Component>

const icon_set = shallowRef<IconSet | null>(null)
let loading: Promise<IconSet> | null = null

export function load_icon_set(): Promise<IconSet> {
  loading ??= import('virtual:icon-set').then((module) => {
    icon_set.value = module as unknown as IconSet
    return icon_set.value
  })
  return loading
}

// Until the set is in, an icon draws as an empty square of the icons' own box.
function deferred_icon(name: string): Component {
  return defineComponent({
    name,
    setup() {
      if (!icon_set.value) void load_icon_set()
      return () =>
        icon_set.value
          ? h(icon_set.value[name])
          : h('svg', { xmlns: 'http://www.w3.org/2000/svg', viewBox: '0 0 1024 1024' })
    },
  })
}

export function register_icons(app: App, at_start: Record<string, Component>): void {
  for (const name of icon_names) app.component(name, at_start[name] ?? deferred_icon(name))
}
