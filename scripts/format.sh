#!/usr/bin/env bash
# Checks that the sources are formatted as the repository's settings say (.clang-format for C++,
# .prettierrc.json for the page, its tools and the end-to-end tests); with --write, formats them.
# Prints the files that differ and ends with "N passed, N failed" (one check per language).
set -uo pipefail
cd "$(dirname "$0")/.."
write=false
[[ ${1:-} == --write ]] && write=true

mapfile -t cpp < <(git ls-files 'src/*.cpp' 'src/*.hpp' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp' 'bench/*.hpp')
mapfile -t web < <(git ls-files 'ui/*.ts' 'ui/*.tsx' 'ui/*.css' 'ui/*.mjs' 'tests/e2e/*.mjs' 'bench/*.mjs')
prettier=ui/node_modules/.bin/prettier
passed=0
failed=0

if $write; then
  clang-format -i "${cpp[@]}"
  "$prettier" --log-level warn --write "${web[@]}"
  exit
fi

# Each check lists the files that differ; a check passes when it lists none.
check() {  # check LISTING
  if [[ -n $1 ]]; then
    sed 's/^/not formatted: /' <<<"$1"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}
check "$(clang-format --dry-run --Werror "${cpp[@]}" 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|warning):' | cut -d: -f1 | sort -u)"
check "$("$prettier" --list-different "${web[@]}" 2>&1)"
((failed == 0)) || echo "format them with scripts/format.sh --write"
echo "$passed passed, $failed failed"
((failed == 0))
