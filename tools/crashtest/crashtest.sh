#!/bin/sh
# Kills the crash-safety driver with SIGKILL at random points and checks the
# data directory after each kill.
#
#   crashtest.sh <moquan_crashtest> [kills (100)] [data directory (a new temporary one)]
#
# CRASHTEST_SEED picks another series of kill times and actions (default 1).
# Exit status 0 when every check passed.
set -u
driver=$1
kills=${2:-100}
dir=${3:-}
seed=${CRASHTEST_SEED:-1}
keep=1
if [ -z "$dir" ]; then
    dir=$(mktemp -d "${TMPDIR:-/tmp}/moquan-crashtest.XXXXXX") || exit 1
    keep=0
fi
log="$dir/crashtest.log"

"$driver" setup "$dir" || exit 1
: >"$log"
failed=0
i=1
while [ "$i" -le "$kills" ]; do
    run=$((seed * 100000 + i))
    "$driver" run "$dir" "$run" >/dev/null 2>&1 &
    pid=$!
    # Somewhere between the driver's first action and a couple of seconds in.
    delay=$(awk -v s="$run" 'BEGIN { srand(s); printf "%.3f", 0.15 + rand() * 1.85 }')
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    line=$("$driver" check "$dir")
    status=$?
    echo "kill $i after ${delay}s: $line" | tee -a "$log"
    [ "$status" -eq 0 ] || failed=$((failed + 1))
    i=$((i + 1))
done

echo "--"
echo "actions the kills cut, and what the check found of them:"
sed -n 's/.*last action: \([^|]*\) cut \([a-zA-Z]*\).*/  \1 \2/p' "$log" | sort | uniq -c
echo "$kills kills, $failed failed checks"
if [ "$failed" -eq 0 ] && [ "$keep" -eq 0 ]; then
    rm -rf "$dir"
else
    echo "data directory: $dir"
fi
[ "$failed" -eq 0 ]
