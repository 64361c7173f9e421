#!/usr/bin/env bash
# Layers point down only: a source file may include its own layer's headers and those of the
# layers below it, never one above. From the bottom:
#   platform/engine < platform/web/engine < services < platform/desktop < platform/web
#     < framework < game/record < game/model < game/search < game/play < game/screens < app
# platform/desktop is the app's platform side: it implements the platform interface that the
# services declare (services/qv_bridge.h), so it stands above them, and only app uses it.
# platform/web/engine holds the engine's parts that a browser build swaps in, and platform/web
# the browser's platform side, which builds on the desktop's.
# tests/, bench/ and tools/ may use every layer. `make test` runs this check.
#   tools/check_layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

layers=(platform/engine platform/web/engine services platform/desktop platform/web framework
    game/record game/model game/search game/play game/screens app)

rank_of() {
    local i
    for i in "${!layers[@]}"; do
        case "$1" in "${layers[$i]}"/*)
            echo "$i"
            return
            ;;
        esac
    done
    echo -1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    lines=$(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- "${layers[@]}" || true)
else
    lines=$(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${layers[@]}" || true)
fi

checked=0
faults=0
while IFS= read -r line; do
    [ -n "$line" ] || continue
    file=${line%%:*}
    rest=${line#*:}
    number=${rest%%:*}
    [[ $rest =~ \"([^\"]*)\" ]] || continue
    target=${BASH_REMATCH[1]}
    from=$(rank_of "$file")
    to=$(rank_of "$target")
    checked=$((checked + 1))
    if [ "$to" -gt "$from" ]; then
        echo "$file:$number: includes \"$target\" from ${layers[$to]}, a layer above ${layers[$from]}"
        faults=$((faults + 1))
    fi
done <<<"$lines"

if [ "$faults" -gt 0 ]; then
    echo "$faults include(s) point up. Layers, from the bottom: ${layers[*]}"
    exit 1
fi
if [ "$checked" -eq 0 ]; then
    echo "layer check: no includes found under $(pwd)" >&2
    exit 2
fi
echo "layer check: $checked includes point down or sideways"
