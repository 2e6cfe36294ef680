#!/usr/bin/env bash
# The tree's formatting and its shell scripts: every C and C++ file as clang-format writes it
# (.clang-format), and every shell script clean under shellcheck. Prints what differs and exits
# non-zero when anything does. Installs the two tools when they are missing.
#   scripts/lint.sh          check
#   scripts/lint.sh --fix    reformat the C and C++ files in place
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/deps.sh" lint

clang_format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
# CI's own entry point is a shell script without the suffix.
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)

if [[ ${1:-} == --fix ]]; then
  "$clang_format" -i "${sources[@]}"
  exit 0
fi

status=0
unformatted=()
for f in "${sources[@]}"; do
  "$clang_format" "$f" | cmp -s - "$f" || unformatted+=("$f")
done
if ((${#unformatted[@]})); then
  status=1
  echo "lint: not as clang-format writes them (run scripts/lint.sh --fix):"
  for f in "${unformatted[@]}"; do
    echo "  $f"
    "$clang_format" "$f" | diff -u "$f" - | head -n 20 | sed 's/^/    /'
  done
fi
if ! shellcheck "${scripts[@]}"; then
  status=1
fi
((status == 0)) && echo "lint: ${#sources[@]} C/C++ files formatted, ${#scripts[@]} shell scripts clean"
exit "$status"
