#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy on the game's own sources (everything git
# tracks under app, framework, game, platform, services and tools, less the browser's files,
# which only Emscripten compiles) and fails on any finding. `make test` runs it on the test
# build's compile database.
#   tools/tidy.sh BUILD_DIR [SOURCE_DIR]   every source, in parallel (JOBS, else nproc)
#   tools/tidy.sh --self-test [SOURCE_DIR] shows that a planted fault is found
set -euo pipefail

tidy=${CLANG_TIDY:-clang-tidy}
if ! command -v "$tidy" >/dev/null; then
    echo "tidy check: $tidy is not installed ('make deps' installs it)" >&2
    exit 2
fi

if [ "${1:-}" = "--self-test" ]; then
    cd "${2:-$(dirname "$0")/..}"
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/game"
    # A string comparison read as a truth value, which is true when the strings differ: the
    # kind of slip the checks are there for.
    printf '%s\n' '#include <cstring>' \
        'bool same(const char* a, const char* b) { if (std::strcmp(a, b)) return true; return false; }' \
        >"$scratch/game/planted.cpp"
    out=$("$tidy" --quiet --config-file=.clang-tidy "$scratch/game/planted.cpp" -- -std=c++20 2>&1 || true)
    if grep -q 'bugprone-suspicious-string-compare' <<<"$out"; then
        echo "tidy self-test: the planted fault was found"
        exit 0
    fi
    echo "tidy self-test: the planted fault went unseen; clang-tidy said:" >&2
    echo "$out" >&2
    exit 1
fi

build=${1:?usage: tools/tidy.sh BUILD_DIR [SOURCE_DIR]}
build=$(cd "$build" && pwd)
cd "${2:-$(dirname "$0")/..}"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "tidy check: $build/compile_commands.json is missing (configure the build first)" >&2
    exit 2
fi
mapfile -t files < <(git ls-files -- 'app/*.cpp' 'framework/*.cpp' 'game/*.cpp' \
    'platform/*.cpp' 'services/*.cpp' 'tools/*.cpp' | grep -v '^platform/web/')
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy check: no sources found in $(pwd)" >&2
    exit 2
fi

out=$(printf '%s\n' "${files[@]}" |
    xargs -P "${JOBS:-$(nproc)}" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>&1 || true)
# A header's finding is reported once for every file that includes it.
findings=$(grep -E '^[^ ].*: (warning|error): ' <<<"$out" | sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
    echo "tidy check: $(wc -l <<<"$findings") findings in ${#files[@]} files (see .clang-tidy)" >&2
    exit 1
fi
echo "tidy check: ${#files[@]} files, no findings"
