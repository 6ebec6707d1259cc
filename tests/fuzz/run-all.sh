#!/usr/bin/env bash
# tests/fuzz/run-all.sh BUILD SECONDS: runs every fuzz target of the sanitizer build for SECONDS,
# as many at once as there are processors. Each starts from its seed corpus (tests/fuzz/<name>/,
# read only) and from what earlier runs in this build folder found (BUILD/fuzz/corpus/<name>/).
# A crash, leak, time-out or sanitizer finding fails the run; the input is kept under
# BUILD/fuzz/artifacts/ and the end of the target's log is printed.
set -euo pipefail

BUILD=$(cd "$1" && pwd)
SECONDS_EACH=$2
SEEDS=$(cd "$(dirname "$0")" && pwd)
OUT="$BUILD/fuzz"
mkdir -p "$OUT/artifacts" "$OUT/logs"

run_one() {
    local bin=$1 name
    name=$(basename "$bin")
    name=${name#fuzz_}
    mkdir -p "$OUT/corpus/$name"
    local seeds=()
    [ -d "$SEEDS/$name" ] && seeds=("$SEEDS/$name")
    if "$bin" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$OUT/artifacts/$name-" "$OUT/corpus/$name" "${seeds[@]}" \
        >"$OUT/logs/$name.log" 2>&1; then
        local runs
        runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/logs/$name.log" | grep -o '[0-9]*$' || true)
        echo "fuzz $name: ${runs:-?} runs in ${SECONDS_EACH}s, no finding"
    else
        echo "fuzz $name: FAILED (log: $OUT/logs/$name.log)"
        tail -n 60 "$OUT/logs/$name.log"
        return 1
    fi
}
export -f run_one
export OUT SEEDS SECONDS_EACH

targets=("$BUILD"/tests/fuzz/fuzz_*)
[ -e "${targets[0]}" ] || { echo "fuzz: no targets in $BUILD/tests/fuzz" >&2; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {}
