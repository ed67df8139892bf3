#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR (configured with -DROSTERHOP_FUZZ=ON)
# for SECONDS each, on a scratch copy of its seed corpus, and prints its
# executions per second and total executions. Any finding fails the run and
# leaves the crashing input in the scratch directory, whose path is printed.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS}
here=$(cd "$(dirname "$0")" && pwd)

status=0
for name in gim_reader_fuzz icbm_reader_fuzz; do
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/rosterhop-$name-XXXXXX")
  cp -r "$here/corpus/${name%_fuzz}/." "$scratch/corpus"
  log="$scratch/log"
  if "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/" \
      "$scratch/corpus" >"$log" 2>&1; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "$name: $execs executions in ${seconds}s ($rate/s), no finding"
    rm -rf "$scratch"
  else
    tail -n 40 "$log"
    echo "$name: FINDING, see $scratch"
    status=1
  fi
done
exit $status
