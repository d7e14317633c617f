#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang (in build-fuzz) and runs each,
# one after the other, for the given number of seconds (30 unless told),
# starting from its seed corpus in fuzz/corpus/<target>.  Prints the inputs
# each target tried; fails if any target crashed, leaked or broke a check
# (the input that did is kept in build-fuzz/crashes/).
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
./scripts/install-deps.sh
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOQUAN_FUZZ=ON -DMOQUAN_WERROR=ON $LAUNCHER >/dev/null
cmake --build build-fuzz --target fuzz

TARGETS="numbers datetext gbk sortkeys quickcode xls settings probe"
mkdir -p build-fuzz/crashes build-fuzz/logs
FAILED=""
for t in $TARGETS; do
    # Inputs found in this run go to a work corpus; the seeds stay as they are.
    work=build-fuzz/corpus/$t
    mkdir -p "$work"
    log=build-fuzz/logs/$t.log
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       ./build-fuzz/fuzz/fuzz_$t -max_total_time="$SECONDS_EACH" -print_final_stats=1 \
           -timeout=10 -rss_limit_mb=2048 -artifact_prefix=build-fuzz/crashes/$t- \
           "$work" "fuzz/corpus/$t" >"$log" 2>&1; then
        status=ok
    else
        status=FAILED
        FAILED="$FAILED $t"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    printf 'fuzz_%-10s %6ss  %10s inputs  %s\n' "$t" "$SECONDS_EACH" "${runs:-?}" "$status"
    [ "$status" = ok ] || tail -n 40 "$log"
done
if [ -n "$FAILED" ]; then
    echo "fuzz: failed:$FAILED (inputs in build-fuzz/crashes/)" >&2
    exit 1
fi
