#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each one for a bounded time on a copy of its committed seed corpus. Any crash, leak,
# sanitizer report or time-out fails the run; the crashing input is kept under build/fuzz/.
#   tools/fuzz.sh            every target for the same 28 s, all at once
#   FUZZ_SECONDS=300 tools/fuzz.sh   longer runs, per target
#   tools/fuzz.sh --build-only       only builds them
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-28}
jobs=${FUZZ_BUILD_JOBS:-$(($(nproc) < 4 ? $(nproc) : 4))}

# target:corpus:dictionary
targets=(fuzz_method_call:method_call:xmlrpc fuzz_response:response:xmlrpc
         fuzz_dialog_list:dialog_list:xmlrpc
         fuzz_dial_rules:dial_rules:dial_rules fuzz_update_description:update_description:update_description)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]%%:*}"
[[ "${1:-}" == --build-only ]] && exit 0

out="$root/build/fuzz/fuzz-runs"
mkdir -p "$out"

# Runs one target on its corpus; its log and its exit status stay in its own folder.
run_one() {
    local target=$1 corpus=$2 dict=$3 work="$out/$1"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$root/fuzz/corpus/$corpus/"* "$work/corpus/"
    local rc=0
    "$root/build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=8192 -dict="$root/fuzz/$dict.dict" \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        "$work/corpus" >"$work/log.txt" 2>&1 || rc=$?
    echo "$rc" >"$work/status"
}

# Every target fuzzes for the same time, all at once: the step takes its time once whatever the
# cores, and on fewer cores than targets each target has a share of one (fewer runs, as many
# targets).
for entry in "${targets[@]}"; do
    IFS=: read -r target corpus dict <<<"$entry"
    echo "== $target: ${seconds}s"
    run_one "$target" "$corpus" "$dict" &
done
wait

status=0
summary=()
for entry in "${targets[@]}"; do
    target=${entry%%:*}
    log="$out/$target/log.txt"
    if [[ "$(cat "$out/$target/status" 2>/dev/null)" != 0 ]]; then
        status=1
        echo "!! $target failed; see $log"
        grep -E "ERROR|runtime error|SUMMARY|Test unit written" "$log" | head -20 || true
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    summary+=("$target: ${runs:-?} executions, ${rate:-?}/s")
done
printf '== %s\n' "${summary[@]}"
exit $status
