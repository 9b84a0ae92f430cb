import { createRouter, createWebHistory, type RouteRecordRaw, type Router } from 'vue-router'
import Login from './screens/Login.vue'
import Layout from './screens/Layout.vue'
import SelectProject from './screens/SelectProject.vue'
import { guard_redirect } from './guard'

export const routes: RouteRecordRaw[] = [
  { path: '/login', component: Login },
  { path: '/change-password', component: () => import('./screens/ChangePassword.vue') },
  {
    path: '/',
    component: Layout,
    children: [
      { path: '', redirect: 'select-project' },
      { path: 'select-project', name: 'SelectProject', component: SelectProject },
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
