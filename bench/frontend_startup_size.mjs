// Size of the interface's start-up load in Chromium: every script and style
// file fetched from the start of a cold load of /login until the network has
// been quiet for half a second after the login screen is interactive (the
// login screen's own files, then the rest of the start-up load: layout,
// project selection, protocol client, icon set), each gzipped at level 9.
// Budget: 300 kB gzipped.
import { readFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { gzipSync } from 'node:zlib'
import {
  default_web_root,
  launch_chromium,
  login_interactive,
  serve_login_page,
} from './login_page.mjs'

const BUDGET_KB = 300
const root = process.argv[2] ? resolve(process.argv[2]) : default_web_root()

const { server, url } = await serve_login_page(root)
const browser = await launch_chromium()
const fetched = [] // [path, fetched before the login screen was interactive]
try {
  const page = await browser.newPage()
  let up = false
  page.on('requestfinished', (request) => {
    const path = new URL(request.url()).pathname
    if (/\.(js|css)$/.test(path)) fetched.push([path, !up])
  })
  const login = await login_interactive(page)
  await page.goto(url)
  await login.at
  up = true
  await page.waitForLoadState('networkidle')
} finally {
  await browser.close()
  server.close()
}

let total = 0
for (const [label, first] of [
  ['login screen', true],
  ['rest of the start-up load', false],
]) {
  let part = 0
  for (const [path, before] of fetched) {
    if (before !== first) continue
    const gz = gzipSync(readFileSync(join(root, path)), { level: 9 }).length / 1024
    part += gz
    console.log(`  ${path}: ${gz.toFixed(1)} kB gzipped`)
  }
  console.log(`  ${label}: ${part.toFixed(1)} kB gzipped`)
  total += part
}
console.log(
  `frontend start-up load: ${total.toFixed(1)} kB gzipped (budget ${BUDGET_KB} kB, ratio ${(total / BUDGET_KB).toFixed(2)})`,
)
process.exitCode = total <= BUDGET_KB ? 0 : 1
