#!/usr/bin/env bash
# Checks that every C and C++ file git tracks follows .clang-format, or (with --fix) formats
# them. `make format` runs it with --fix; `make test` runs the check.
#   tools/format.sh [--fix] [SOURCE_DIR]
set -euo pipefail

fix=false
if [ "${1:-}" = "--fix" ]; then
    fix=true
    shift
fi
cd "${1:-$(dirname "$0")/..}"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
    echo "format check: $format is not installed ('make deps' installs it)" >&2
    exit 2
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r f; do
        [ -f "$f" ] && files+=("$f")
    done < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
else
    # A source tree without git (an unpacked archive): the same kinds of file, outside builds.
    while IFS= read -r f; do files+=("$f"); done < <(find . -path ./build -prune -o -type f \
        \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "format check: no C or C++ files found in $(pwd)" >&2
    exit 2
fi

if $fix; then
    "$format" -i "${files[@]}"
    echo "formatted ${#files[@]} files"
    exit 0
fi

bad=$("$format" --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*clang-format.*/\1/p' |
    sort -u)
if [ -n "$bad" ]; then
    echo "These files do not follow .clang-format:"
    echo "$bad" | sed 's/^/  /'
    echo "Run 'make format' (or: clang-format -i FILE) to fix them."
    exit 1
fi
echo "format check: ${#files[@]} files follow .clang-format"
