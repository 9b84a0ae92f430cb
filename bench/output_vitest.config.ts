// Runs the chart output benchmark with the end-to-end environment (real
// service, built interface, Chromium). Start it through scripts/bench.sh,
// which provides the private network namespace that the fixed ports need.
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";

export default {
  root: dirname(fileURLToPath(import.meta.url)),
  test: {
    include: ["output_*.bench.ts"],
    globals: true,
    testTimeout: 600_000,
    hookTimeout: 120_000,
  },
};
