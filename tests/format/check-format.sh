#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format makes of it (the style of .clang-format at
# the root), naming each such file; `clang-format -i FILE` (or `git clang-format`) mends it.
# Usage: check-format.sh ROOT [FILE...]    (no files: every C++ file git tracks, except the
# deliberately drifted sample in tests/format/drifted/)
set -euo pipefail
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
cd "$1"
shift
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h' ':!:tests/format/drifted/*')
  [ ${#files[@]} -gt 0 ] || { echo "check-format: git lists no C++ files in $PWD" >&2; exit 1; }
fi
# One clang-format run for many files; each drifted file gets lines "FILE:LINE:COL: error: ...".
drifted=$( (printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1 || true) \
  | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$drifted" ]; then
  while IFS= read -r file; do echo "differs from clang-format: $file"; done <<<"$drifted"
  exit 1
fi
echo "${#files[@]} files match clang-format"
