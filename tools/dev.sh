#!/usr/bin/env bash
# The developer's entry point.
#   tools/dev.sh run      install what is missing, build, run the console
#   tools/dev.sh test     install what is missing, build the plain and the sanitizer builds,
#                         check that no test source captures another's names in a unity batch,
#                         run every test in both (in a network namespace of loopback only),
#                         make, list and check the Debian package (built while the tests run),
#                         then run the fuzz targets for a bounded time
#   tools/dev.sh package  install what is missing, build the package's own build, make the
#                         Debian package (build/package/packages/*.deb), list it and check it
#                         with lintian
#   tools/dev.sh deps     only install what is missing
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
# The tests spend most of their time waiting on their peers (the test exchange, slapd, time-outs
# of tens of seconds), not on a core: twice as many run at once as there are cores.
test_jobs=$((2 * jobs))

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

# Each step's time, one line per step as it ends and again together at the end, so a CI log shows
# where a run spent its time.
times=()
step() {
    local name=$1 start=$SECONDS rc=0
    shift
    "$@" || rc=$?
    local line
    line=$(printf '%-22s %5d s' "$name" $((SECONDS - start)))
    times+=("$line")
    echo "== step: $line"
    return $rc
}
step_summary() {
    echo "== steps:"
    printf '==   %s\n' "${times[@]}"
}

quiet() { "$@" >/dev/null; }

# Runs a command in a network namespace of its own with only loopback up, so that a test that
# reaches beyond loopback (a name lookup included) fails there and then. As root the namespace is
# made directly; a desktop user makes it in a user namespace of their own, and runs the command
# as themselves inside it, so that tests of file permissions still see an ordinary user.
isolated() {
    if ((EUID == 0)) && unshare --net true 2>/dev/null; then
        unshare --net bash -c 'ip link set lo up && exec "$@"' isolated "$@"
    elif unshare --map-root-user --net true 2>/dev/null; then
        unshare --map-root-user --net bash -c \
            'ip link set lo up && exec unshare --map-user="$0" --map-group="$1" "${@:2}"' \
            "$(id -u)" "$(id -g)" "$@"
    else
        echo "== no network namespace can be made here: the tests run on the machine's network"
        "$@"
    fi
}

build() {
    local preset=$1
    shift
    step "configure $preset" quiet cmake --preset "$preset" "$@"
    step "build $preset" cmake --build --preset "$preset" -j "$jobs"
}

# The test command builds every test executable from nothing more often than it changes one
# source: each executable is then compiled as one translation unit. The headers of the windows,
# GoogleTest and the test exchange are parsed, and their templates instantiated, once per
# executable instead of once per batch of eight sources, which halves the tests' compile time (a
# few GB of memory per compile at most). tools/check-test-batches.py keeps the sources fit for
# any batching; a build for editing tests keeps its batches of eight
# (-DHALYX_TEST_BATCH_SIZE=8 when configuring).
whole_test_executables=(-DHALYX_TEST_BATCH_SIZE=0)

# The Debian package, from a build of its own: Debian's build flags (hardened: stack protector,
# fortified functions, read-only relocations bound at load), no self-update client (the package
# manager updates the console), no tests. The debug information is left out, as the package is
# stripped anyway. The package is listed with its control fields and files, and lintian must find
# no error and no warning in it.
package() {
    local flags
    flags=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CFLAGS_MAINT_STRIP=-g \
        DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --export=sh)
    local CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
    eval "$(grep -E '^export (CFLAGS|CXXFLAGS|CPPFLAGS|LDFLAGS)=' <<<"$flags" | sed 's/^export /local /')"
    step "configure package" quiet cmake --preset package \
        -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
        -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS"
    step "build package" cmake --build --preset package -j "$jobs"
    rm -rf build/package/packages
    (cd build/package && cpack -G DEB >/dev/null)
    local deb
    for deb in build/package/packages/*.deb; do
        echo "== $deb"
        dpkg-deb -I "$deb"
        dpkg-deb -c "$deb"
    done
    # One version, one spelling: the program says the version its package has.
    local version said
    version=$(dpkg-deb -f build/package/packages/*.deb Version)
    said=$(build/package/halyx --version)
    if [[ "$said" != "Halyx Console $version" ]]; then
        echo "== the package is $version, but the program says: $said" >&2
        return 1
    fi
    echo "== lintian"
    step lintian lintian --fail-on error,warning --tag-display-limit 0 build/package/packages/*.deb
}

export CCACHE_BASEDIR="$root"

case "${1:-}" in
deps)
    deps
    ;;
test)
    step deps deps
    build default "${whole_test_executables[@]}"
    build asan "${whole_test_executables[@]}"
    status=0
    # Names one test source would capture from another once they share a unity batch, wherever
    # the batch boundaries fall.
    echo "== test batches"
    step "test batches" tools/check-test-batches.py build/default || status=1
    # The package's own build, and then the fuzz targets', run beside the tests: they mostly wait
    # on their peers, and leave the cores to them. What they say is shown once the tests are done,
    # their step times with it. The fuzz step itself builds again what failed to build here.
    package_log=build/package-steps.log
    (
        rc=0
        step packages package || rc=1
        if [[ -x tools/fuzz.sh ]]; then
            step "build fuzz" tools/fuzz.sh --build-only || true
        fi
        exit $rc
    ) >"$package_log" 2>&1 &
    package_job=$!
    echo "== tests (plain build)"
    step "tests default" isolated ctest --preset default -j "$test_jobs" || status=1
    echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
    step "tests asan" isolated ctest --preset asan -j "$test_jobs" || status=1
    echo "== Debian packages"
    wait "$package_job" || status=1
    cat "$package_log"
    while IFS= read -r line; do
        times+=("${line#== step: }")
    done < <(grep '^== step: ' "$package_log")
    if [[ -x tools/fuzz.sh ]]; then
        echo "== fuzz targets"
        step fuzz tools/fuzz.sh || status=1
    fi
    step_summary
    exit $status
    ;;
package)
    deps
    package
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
    echo "usage: tools/dev.sh run|test|package|deps" >&2
    exit 2
    ;;
esac
