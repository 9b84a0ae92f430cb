import { createRouter, createWebHistory, type RouteRecordRaw, type Router } from 'vue-router'
import Login from './screens/Login.vue'
import { guard_redirect } from './guard'

// The login screen comes with the start-up script; every other screen, the
// layout and project selection included, loads when a route first needs it,
// so a cold start has less to evaluate before the login screen responds.
export const routes: RouteRecordRaw[] = [
  { path: '/login', component: Login },
  { path: '/change-password', component: () => import('./screens/ChangePassword.vue') },
  {
    path: '/',
    component: () => import('./screens/Layout.vue'),
    children: [
      { path: '', redirect: 'select-project' },
      {
        path: 'select-project',
        name: 'SelectProject',
        component: () => import('./screens/SelectProject.vue'),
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
