import { createRouter, createWebHistory, type RouteRecordRaw, type Router } from 'vue-router'
import Login from './screens/Login.vue'
import { guard_redirect } from './guard'

// The login screen is drawn from the start-up script alone. The layout and the
// project selection are the rest of the start-up load, fetched as soon as the
// first screen is up (see main.ts); the other screens load on their first visit.
const Layout = () => import('./screens/Layout.vue')
const SelectProject = () => import('./screens/SelectProject.vue')
export const load_start_up_screens = (): Promise<unknown> =>
  Promise.all([Layout(), SelectProject()])

export const routes: RouteRecordRaw[] = [
  { path: '/login', component: Login },
  { path: '/change-password', component: () => import('./screens/ChangePassword.vue') },
  {
    path: '/',
    component: Layout,
    children: [
      { path: '', redirect: 'select-project' },
      {
        path: 'select-project',
        name: 'SelectProject',
        component: SelectProject,
      },
      {
        path: 'dashboard',
        name: 'Dashboard',
        component: () => import('./screens/Dashboard.vue'),
      },
      { path: 'tasks', name: 'Tasks', component: () => import('@workspace/Tasks.vue') },
    ],
  },
]

export function create_app_router(): Router {
  const router = createRouter({ history: createWebHistory('/'), routes })
  router.beforeEach((to) => guard_redirect(to.path) ?? true)
  return router
}
