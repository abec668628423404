#!/bin/sh
# Runs every fuzz target of a fuzz build for a bounded time and prints its execution count.
#   run-fuzzers.sh <build folder> <seconds per target>
# Each target works on <build>/fuzz/corpus/<name>/ (new inputs land there) and reads the seeds of
# tests/fuzz/corpus/<name>/; a finding is written to <build>/fuzz/findings/ and fails the run.
set -u
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
out="$build/fuzz"
mkdir -p "$out/findings"
failed=0
total=0
for target in $(cat "$out/targets.txt"); do
    name=${target#fuzz_}
    corpus="$out/corpus/$name"
    mkdir -p "$corpus"
    seeds="$here/corpus/$name"
    [ -d "$seeds" ] || seeds=""
    log="$out/$name.log"
    "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$out/findings/$name-" "$corpus" $seeds \
        >"$log" 2>&1
    rc=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=0
    total=$((total + runs))
    if [ $rc -eq 0 ]; then
        echo "fuzz $name: $runs executions in ${seconds}s, no finding"
    else
        echo "fuzz $name: FAILED after $runs executions (exit $rc); log $log:"
        grep -E 'ERROR|fuzz check failed|runtime error|SUMMARY|Test unit written' "$log" | head -n 20
        failed=1
    fi
done
echo "fuzz total: $total executions"
exit $failed
