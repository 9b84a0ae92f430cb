// Labels and enabled states of the toolbar buttons, from the workspace state.

export interface ToolbarInput {
  selected: number
  clipboard: number
  baselines: number
  show_baseline: boolean
  show_dependencies: boolean
}

export function toolbar_labels(input: ToolbarInput) {
  return {
    delete: `🗑️ 删除(${input.selected})`,
    copy: `📋 复制(${input.selected})`,
    paste: `📌 粘贴(${input.clipboard})`,
    baselines: `📊 基线管理(${input.baselines})`,
    baseline_toggle: input.show_baseline ? '👁️ 隐藏基线' : '👁️ 显示基线',
    dependency_toggle: input.show_dependencies ? '🔗 隐藏依赖' : '🔗 显示依赖',
  }
}

/** Sets the card's class as the urgency filter, or clears it when it is already set. */
export function toggle_filter<T extends string>(current: T | '', value: T): T | '' {
  return current === value ? '' : value
}
