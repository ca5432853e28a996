#!/usr/bin/env bash
# Runs every test suite and ends with one line: "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
# Every suite's whole output stays here for reading after a failure.
logs=$(realpath -m "$build_dir/test-logs")
rm -rf "$logs" && mkdir -p "$logs"
passed=0
failed=0

add_counts() {  # add_counts SUITE PASSED FAILED
  echo "== $1: $2 passed, $3 failed"
  passed=$((passed + $2))
  failed=$((failed + $3))
}

# Formatting: C++ by .clang-format, the page and the scripts by .prettierrc.json.
scripts/format.sh >"$logs/format.log" 2>&1
read -r ok bad < <(awk '/^[0-9]+ passed, [0-9]+ failed$/ {print $1, $3}' "$logs/format.log")
add_counts "format" "${ok:-0}" "${bad:-1}"
[[ ${bad:-1} == 0 ]] || head -40 "$logs/format.log"

# C++ (GoogleTest through CTest).
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" >"$logs/ctest.log" 2>&1
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$logs/ctest.log" | tail -1)
if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
  add_counts "C++" $((BASH_REMATCH[2] - BASH_REMATCH[1])) "${BASH_REMATCH[1]}"
  ((BASH_REMATCH[1] == 0)) || grep -E -B2 -A30 'Failure|\*\*\*Failed|Exception' "$logs/ctest.log" | head -200
else
  cat "$logs/ctest.log"
  add_counts "C++" 0 1
fi

# Page logic (Vitest).
if [[ -f ui/package.json ]]; then
  (cd ui && npx vitest run --reporter=default --reporter=json --outputFile="$logs/vitest.json") >"$logs/vitest.log" 2>&1
  if [[ -f $logs/vitest.json ]]; then
    # Failed tests, and files that failed without a failed test (one that does not load).
    read -r ok bad < <(node -e 'const r = require(process.argv[1]);
      const unloaded = r.testResults.filter((f) => f.status === "failed" && !f.assertionResults.some((t) => t.status === "failed"));
      console.log(r.numPassedTests, r.numFailedTests + unloaded.length)' "$logs/vitest.json")
    add_counts "page" "$ok" "$bad"
    ((bad == 0)) || tail -80 "$logs/vitest.log"
  else
    tail -80 "$logs/vitest.log"
    add_counts "page" 0 1
  fi
fi

# End to end: the real app under Xvfb, driven through WebDriver.
if [[ -f tests/e2e/package.json ]]; then
  # Each file starts its own app; they share nothing, so several run at once. Waiting on the app is most
  # of their time, so even a 2-core machine runs three side by side; more than four at once starve the
  # media playback the player tests wait on.
  jobs=${E2E_JOBS:-$(($(nproc) > 4 ? 4 : 3))}
  (cd tests/e2e && REELKEEP_BIN="$PWD/../../$build_dir/reelkeep" npm test --silent -- --test-concurrency="$jobs") \
    >"$logs/e2e.log" 2>&1
  ok=$(grep -E '^# pass [0-9]+' "$logs/e2e.log" | awk '{print $3}')
  # A test cut short by a file's time limit is reported as cancelled: it did not pass.
  bad=$(grep -E '^# (fail|cancelled) [0-9]+' "$logs/e2e.log" | awk '{sum += $3} END {print sum}')
  if [[ -n $ok && -n $bad ]]; then
    add_counts "end-to-end" "$ok" "$bad"
    ((bad == 0)) || grep -E -A14 '^ *not ok' "$logs/e2e.log" | head -200
  else
    tail -80 "$logs/e2e.log"
    add_counts "end-to-end" 0 1
  fi
fi

echo "$passed passed, $failed failed"
((failed == 0))
