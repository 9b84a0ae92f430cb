// Size of the interface's start-up load (login, layout, project selection):
// the script and style files that frontend/dist/index.html loads, gzipped.
// Budget: 300 kB gzipped.
import { readFileSync } from 'node:fs'
import { join, resolve } from 'node:path'
import { gzipSync } from 'node:zlib'

const dist = resolve(process.argv[2] ?? join(import.meta.dirname, '..', 'frontend', 'dist'))
const html = readFileSync(join(dist, 'index.html'), 'utf8')
const files = [...html.matchAll(/(?:src|href)="\/?(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1])

const BUDGET_KB = 300
let total = 0
for (const file of files) {
  const gz = gzipSync(readFileSync(join(dist, file)), { level: 9 }).length
  total += gz
  console.log(`  ${file}: ${(gz / 1024).toFixed(1)} kB gzipped`)
}
const kb = total / 1024
console.log(
  `frontend start-up load: ${kb.toFixed(1)} kB gzipped (budget ${BUDGET_KB} kB, ratio ${(kb / BUDGET_KB).toFixed(2)})`,
)
process.exitCode = kb <= BUDGET_KB ? 0 : 1
