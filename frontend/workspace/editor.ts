// The task editor's operations: opening on a new or an existing task, the
// predecessor choices, and saving with its validation and typed assignee.

import { reactive } from 'vue'
import { attempt } from '@frame/api/client'
import { error_detail } from '@frame/api/errors'
import { notify_error, notify_success, notify_warning } from '@frame/notify'
import * as resource_requests from '@frame/api/resources'
import * as task_requests from '@frame/api/tasks'
import type { Resource, Task } from '@frame/api/types'
import type { AxiosInstance } from 'axios'
import { gesture_client, type GestureKind } from '@frame/api/gestures'
import { take_stale } from './stale'
import { links_field, links_for, stored_links } from './link_form'
import { ordinal_label } from './ordinals'
import { created_id } from './selection'
import { blank_task_form, type TaskForm, type Workspace } from './state'
import { DEFAULT_TASK_COLOUR } from '@tasks/urgency'

/** An independent copy of a task for the editor. */
export function form_from_task(task: Task): TaskForm {
  return {
    id: task.id,
    name: task.name,
    start_date: task.start_date,
    end_date: task.end_date,
    progress: task.progress,
    status: task.status,
    notes: task.notes ?? '',
    is_milestone: task.is_milestone ?? false,
    assignee_id: task.assignee_id ?? null,
    color: task.color || DEFAULT_TASK_COLOUR,
    dependencies: [...(task.dependencies ?? [])],
    links: stored_links(task),
    manual: task.manual ?? false,
    version: task.version,
  }
}

/**
 * What a save is, for the project's history: a new task, the progress or
 * the assignee changed alone, else an edit.
 */
export function edit_gesture(form: TaskForm, stored: Task | undefined): GestureKind {
  if (!stored) return 'create'
  const before = form_from_task(stored)
  const changed = (Object.keys(form) as (keyof TaskForm)[]).filter(
    (key) =>
      key !== 'id' &&
      key !== 'version' &&
      JSON.stringify(form[key]) !== JSON.stringify(before[key]),
  )
  const alone = (...keys: (keyof TaskForm)[]) =>
    changed.length > 0 && changed.every((key) => keys.includes(key))
  if (alone('progress', 'status')) return 'progress'
  if (alone('assignee_id')) return 'resource'
  return 'edit'
}

/**
 * The scheduling fields of a save, beside `dependencies`: the links when a
 * type or lag says more than the predecessors do, and the manual mode when
 * it changed.
 */
export function scheduling_fields(
  form: Pick<TaskForm, 'dependencies' | 'links' | 'manual'>,
  stored: Task | undefined,
): { links?: Task['links']; manual?: boolean } {
  const links = links_for(form.dependencies, form.links)
  return {
    ...links_field(links, stored ? stored_links(stored) : []),
    ...(form.manual !== (stored?.manual ?? false) ? { manual: form.manual } : {}),
  }
}

/** Tasks that may be chosen as predecessors: not the edited one, no milestones. */
export function predecessor_options(
  tasks: readonly Task[],
  editing_id: number | null,
): { value: number; label: string }[] {
  const options: { value: number; label: string }[] = []
  tasks.forEach((task, i) => {
    if (task.id === editing_id || task.is_milestone) return
    options.push({ value: task.id, label: ordinal_label(i + 1, task) })
  })
  return options
}

export function is_form_complete(form: TaskForm): boolean {
  return Boolean(form.name) && Boolean(form.start_date) && Boolean(form.end_date)
}

export const INCOMPLETE = '请填写完整信息'

export const SAVE_FAILED = '保存失败'

export const END_BEFORE_START = '结束日期不能早于开始日期'

/**
 * The message shown beside the end date while it lies before the start date,
 * or null. Both are `YYYY-MM-DD`, so their texts compare as the days do.
 */
export function end_date_error(form: Pick<TaskForm, 'start_date' | 'end_date'>): string | null {
  const { start_date, end_date } = form
  return start_date && end_date && end_date < start_date ? END_BEFORE_START : null
}

/** Why a form cannot be saved, in the editor's words, or null. */
export function form_error(form: TaskForm): string | null {
  return is_form_complete(form) ? end_date_error(form) : INCOMPLETE
}

export function use_task_editor(ws: Workspace) {
  const busy = reactive({ saving: false })

  function open_new(): void {
    ws.editing_task_id = null
    ws.task_form = blank_task_form()
    ws.editor_visible = true
  }

  function open_for(task: Task): void {
    ws.editing_task_id = task.id
    ws.task_form = form_from_task(task)
    ws.editor_visible = true
  }

  /** After the dialog has closed, in whatever way. */
  function reset(): void {
    ws.task_form = blank_task_form()
  }

  /**
   * Turns a typed assignee name into a resource id: an existing resource of
   * that exact name, else a new one. False when the creation failed.
   */
  async function resolve_assignee(form: TaskForm, client: AxiosInstance): Promise<boolean> {
    if (typeof form.assignee_id !== 'string') return true
    const name = form.assignee_id.trim()
    if (name === '') {
      form.assignee_id = null
      return true
    }
    const existing = ws.resource_list.find((r) => r.name === name)
    if (existing) {
      form.assignee_id = existing.id
      return true
    }
    const failure = `添加负责人失败: ${name}`
    const outcome = await attempt<Resource>(
      resource_requests.create(client, {
        name,
        role: '',
        project_id: Number(ws.current_project_id),
      }),
      failure,
    )
    if (!outcome.ok) return false
    if (typeof outcome.data?.id !== 'number') {
      notify_error(failure)
      return false
    }
    form.assignee_id = outcome.data.id
    void ws.reload_resources()
    return true
  }

  /**
   * The one save of a task, from the dialog and from a table cell alike:
   * the form's rules, the typed assignee, then the request. True once saved;
   * the form is kept as entered otherwise.
   */
  async function store(form: TaskForm, editing: number | null): Promise<boolean> {
    if (busy.saving) return false
    const refused = form_error(form)
    if (refused === INCOMPLETE) notify_warning(INCOMPLETE)
    // A date out of order is told beside the field; nothing is sent.
    if (refused) return false
    busy.saving = true
    try {
      const stored = ws.task_list.find((t) => t.id === editing)
      // A typed new assignee and the task's save are one step of the history.
      const client = gesture_client(ws, edit_gesture(form, stored))
      if (!(await resolve_assignee(form, client))) return false
      const fields = {
        name: form.name,
        start_date: form.start_date,
        end_date: form.end_date,
        progress: form.progress,
        status: form.status,
        notes: form.notes,
        is_milestone: form.is_milestone,
        assignee_id: form.assignee_id as number | null,
        color: form.color || null,
        dependencies: [...form.dependencies],
        ...scheduling_fields(form, stored),
      }
      const request =
        editing !== null
          ? task_requests.update(client, editing, { id: editing, ...fields }, form.version)
          : task_requests.create(client, {
              ...fields,
              project_id: Number(ws.current_project_id),
            })
      const outcome = await attempt(request)
      if (!outcome.ok) {
        const current = take_stale(ws, outcome.error)
        if (current) {
          // The dialog shows the stored task now; the typed change is not saved.
          if (ws.task_form === form) ws.task_form = form_from_task(current)
          return false
        }
        // A project that schedules automatically refuses links closing a
        // cycle, and its message names the tasks on it.
        notify_error(ws.auto_schedule ? error_detail(outcome.error, SAVE_FAILED) : SAVE_FAILED)
        return false
      }
      notify_success(editing !== null ? '已更新' : '已添加')
      ws.take_answer(outcome.data)
      // The dialog's own form closes it; a cell's leaves the dialog alone.
      if (ws.task_form === form) {
        ws.editor_visible = false
        ws.editing_task_id = null
      }
      const id = editing ?? created_id(outcome.data)
      if (id !== null) ws.show_task(id)
      void ws.reload_tasks()
      return true
    } finally {
      busy.saving = false
    }
  }

  async function save(): Promise<void> {
    await store(ws.task_form, ws.editing_task_id)
  }

  return { busy, open_new, open_for, reset, save, store }
}

export type TaskEditor = ReturnType<typeof use_task_editor>
