#!/usr/bin/env bash
# Layers point down only: a source file may include its own layer's headers and those of the
# layers below it, never one above. From the bottom:
#   the engine's modules < services < platform/desktop < platform/web < framework
#     < game/record < game/model < game/search < game/play < game/screens < app
# The engine (platform/engine) is layered within: its modules, in the order that
# platform/engine/CMakeLists.txt gives them, each build only on the modules before it, and
# include only those its own CMakeLists.txt names (MODULES), so that what links agrees with
# what is included. A module's browser sources (platform/web/engine/<module>/) stand where the
# module stands. Every engine source lives in a module's folder.
# platform/desktop is the app's platform side: it implements the platform interface that the
# services declare (services/qv_bridge.h), so it stands above them, and only app uses it.
# platform/web is the browser's platform side, which builds on the desktop's.
# tests/, bench/ and tools/ may use every layer. `make test` runs this check, and once on
# copies of the tree with planted faults, so a check that passes is known to look.
#   tools/check_layers.sh [SOURCE_DIR]
#   tools/check_layers.sh --self-test [SOURCE_DIR]
set -euo pipefail

engine=platform/engine
engine_web=platform/web/engine
upper=(services platform/desktop platform/web framework game/record game/model game/search
    game/play game/screens app)

# The words after KEY in a CMake call NAME(...) of FILE, up to the next upper-case keyword.
cmake_words() {
    local file=$1 call=$2 key=$3
    tr '\n' ' ' <"$file" | sed -n "s/.*$call([^)]*\\b$key\\b\\([^)]*\\)).*/\\1/p" |
        awk '{ for (i = 1; i <= NF; i++) { if ($i ~ /^[A-Z_]+$/) exit; print $i } }'
}

check() {
    local modules
    read -r -a modules <<<"$(sed -n 's/^set(RAINFOLD_ENGINE_MODULES \(.*\))$/\1/p' \
        "$engine/CMakeLists.txt" 2>/dev/null)"
    if [ ${#modules[@]} -eq 0 ]; then
        echo "layer check: no set(RAINFOLD_ENGINE_MODULES ...) in $(pwd)/$engine/CMakeLists.txt" >&2
        return 2
    fi
    local -A module_rank stated
    local i m d faults=0
    for i in "${!modules[@]}"; do module_rank[${modules[$i]}]=$i; done
    local layers=("${modules[@]/#/$engine/}" "${upper[@]}")

    # Each module's stated modules: known, and below it.
    for m in "${modules[@]}"; do
        if [ ! -f "$engine/$m/CMakeLists.txt" ]; then
            echo "$engine/$m: a module without a CMakeLists.txt"
            faults=$((faults + 1))
            continue
        fi
        stated[$m]=" "
        for d in $(cmake_words "$engine/$m/CMakeLists.txt" rainfold_engine_module MODULES); do
            if [ -z "${module_rank[$d]:-}" ]; then
                echo "$engine/$m/CMakeLists.txt: names \"$d\", which is no engine module"
                faults=$((faults + 1))
            elif [ "${module_rank[$d]}" -ge "${module_rank[$m]}" ]; then
                echo "$engine/$m/CMakeLists.txt: builds on $d, a module not below $m"
                faults=$((faults + 1))
            fi
            stated[$m]+="$d "
        done
    done

    local files
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        files=$(git ls-files -- "$engine" "$engine_web" "${upper[@]}")
    else
        files=$(find "$engine" "$engine_web" "${upper[@]}" -type f 2>/dev/null || true)
    fi
    # The engine's sources are built module by module: one outside a module's folder is built
    # by nothing.
    local f top
    while IFS= read -r f; do
        case "$f" in *.cpp | *.h) ;; *) continue ;; esac
        case "$f" in "$engine"/*/* | "$engine_web"/*/*)
            top=${f#"$engine"/}
            top=${top#"$engine_web"/}
            top=${top%%/*}
            if [ -z "${module_rank[$top]:-}" ]; then
                echo "$f: in \"$top\", which is no engine module"
                faults=$((faults + 1))
            fi
            ;;
        "$engine"/* | "$engine_web"/*)
            echo "$f: an engine source outside the modules' folders"
            faults=$((faults + 1))
            ;;
        esac
    done <<<"$files"

    # Where a path stands: its layer's rank (-1 outside the layers) and its engine module
    # (empty outside the engine), in `rank` and `module`.
    place_of() {
        local p=$1 rest j
        rank=-1 module=
        case "$p" in "$engine"/*/* | "$engine_web"/*/*)
            rest=${p#"$engine"/}
            rest=${rest#"$engine_web"/}
            rest=${rest%%/*}
            if [ -n "${module_rank[$rest]:-}" ]; then
                rank=${module_rank[$rest]} module=$rest
                return
            fi
            ;;
        esac
        for j in "${!upper[@]}"; do
            case "$p" in "${upper[$j]}"/*)
                rank=$((${#modules[@]} + j))
                return
                ;;
            esac
        done
    }

    local lines
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        lines=$(git grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -- \
            "$engine" "$engine_web" "${upper[@]}" || true)
    else
        lines=$(grep -rn -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
            "$engine" "$engine_web" "${upper[@]}" 2>/dev/null || true)
    fi
    local checked=0 line file rest number target from to from_module to_module rank module
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        file=${line%%:*}
        rest=${line#*:}
        number=${rest%%:*}
        [[ $rest =~ \"([^\"]*)\" ]] || continue
        target=${BASH_REMATCH[1]}
        place_of "$file"
        from=$rank from_module=$module
        place_of "$target"
        to=$rank to_module=$module
        checked=$((checked + 1))
        if [ "$to" -gt "$from" ]; then
            echo "$file:$number: includes \"$target\" from ${layers[$to]}, above ${layers[$from]}"
            faults=$((faults + 1))
        elif [ -n "$from_module" ] && [ -n "$to_module" ] && [ "$from_module" != "$to_module" ] &&
            [[ ${stated[$from_module]:-} != *" $to_module "* ]]; then
            echo "$file:$number: includes \"$target\" from the $to_module module, which" \
                "$engine/$from_module/CMakeLists.txt does not name among its MODULES"
            faults=$((faults + 1))
        fi
    done <<<"$lines"

    local order
    order=$(printf ' < %s' "${modules[@]}")
    if [ "$faults" -gt 0 ]; then
        echo "$faults fault(s). The engine's modules, from the bottom: ${order:3}"
        echo "Layers above them, from the bottom: ${upper[*]}"
        return 1
    fi
    if [ "$checked" -eq 0 ]; then
        echo "layer check: no includes found under $(pwd)" >&2
        return 2
    fi
    echo "layer check: $checked includes point down or sideways"
    echo "the engine's modules, from the bottom: ${order:3}"
    echo "layers above them, from the bottom: ${upper[*]}"
}

# Each planted fault in a copy of the tree must fail the check with its own message.
self_test() {
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/base"
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "$engine" "$engine_web" "${upper[@]}"
    else
        find "$engine" "$engine_web" "${upper[@]}" -type f
    fi | grep -E '(\.(cpp|h)|CMakeLists\.txt)$' | tar -cf - -T - | tar -xf - -C "$scratch/base"
    fresh_copy() { rm -rf "$scratch/tree" && cp -a "$scratch/base" "$scratch/tree"; }
    local plants=(
        "$engine/core/log.cpp|#include \"$engine/ui/menu.h\"|above $engine/core"
        "$engine_web/io/durable_storage_web.cpp|#include \"$engine/scene/director.h\"|above $engine/io"
        "$engine/audio/sound.cpp|#include \"$engine/input/keys.h\"|does not name among its MODULES"
        "$engine/render/planted.cpp|#include \"services/qv_data.h\"|above $engine/render"
        "$engine/planted.cpp|// a file of no module|outside the modules' folders"
        "$engine_web/media/planted_web.cpp|// a folder of no module|which is no engine module"
    )
    local plant file text expect out failed=0
    for plant in "${plants[@]}"; do
        IFS='|' read -r file text expect <<<"$plant"
        fresh_copy
        mkdir -p "$(dirname "$scratch/tree/$file")"
        echo "$text" >>"$scratch/tree/$file"
        if out=$(cd "$scratch/tree" && check 2>&1); then
            echo "layer self-test: a planted fault in $file passed: $text" >&2
            failed=1
        elif ! grep -qF -- "$expect" <<<"$out"; then
            echo "layer self-test: $file: expected \"$expect\", the check said:" >&2
            echo "$out" >&2
            failed=1
        fi
    done
    # A module that states it builds on one above it.
    fresh_copy
    sed -i 's/rainfold_engine_module(/rainfold_engine_module(MODULES ui /' \
        "$scratch/tree/$engine/core/CMakeLists.txt"
    if out=$(cd "$scratch/tree" && check 2>&1) || ! grep -qF "builds on ui" <<<"$out"; then
        echo "layer self-test: core building on ui went unseen; the check said:" >&2
        echo "$out" >&2
        failed=1
    fi
    [ "$failed" -eq 0 ] && echo "layer self-test: ${#plants[@]} planted files and a planted" \
        "module order were each found"
    return "$failed"
}

if [ "${1:-}" = "--self-test" ]; then
    cd "${2:-$(dirname "$0")/..}"
    self_test
else
    cd "${1:-$(dirname "$0")/..}"
    check
fi
