#!/usr/bin/env bash
# The developer's entry point.
#   tools/dev.sh run    install what is missing, build, run the console
#   tools/dev.sh test   install what is missing, build the plain and the sanitizer builds,
#                       run every test in both, then the fuzz targets for a bounded time
#   tools/dev.sh deps   only install what is missing
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

deps() {
    local missing=()
    while read -r pkg; do
        [[ -z "$pkg" || "$pkg" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
    done < tools/debian-packages.txt
    if ((${#missing[@]})); then
        echo "== installing: ${missing[*]}"
        local sudo=()
        if ((EUID != 0)); then
            command -v sudo >/dev/null || { echo "== run as root, or install sudo" >&2; exit 1; }
            sudo=(sudo)
        fi
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build() {
    local preset=$1
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
}

export CCACHE_BASEDIR="$root"

case "${1:-}" in
deps)
    deps
    ;;
test)
    deps
    build default
    build asan
    status=0
    echo "== tests (plain build)"
    ctest --preset default -j "$jobs" || status=1
    echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
    ctest --preset asan -j "$jobs" || status=1
    if [[ -x tools/fuzz.sh ]]; then
        echo "== fuzz targets"
        tools/fuzz.sh || status=1
    fi
    exit $status
    ;;
run)
    deps
    build default
    if [[ -x build/default/halyx ]]; then
        exec tools/run-console.sh
    fi
    echo "== built everything under build/default; the console was not built (HALYX_GUI is off)"
    ;;
*)
    echo "usage: tools/dev.sh run|test|deps" >&2
    exit 2
    ;;
esac
