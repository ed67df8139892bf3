#!/usr/bin/env bash
# Builds the tool and the benchmark in Release into build-bench/, generates
# the lists in a scratch directory and prints the figures. Arguments go to the
# driver (e.g. --sizes 5000 for a quick run, --markdown FILE).
# The goals it judges: each ICBM target within 1.10 times its floor at 5,000
# and 50,000 contacts, growing no faster than the floor's; gim to gim at
# 500,000 lines within 3 times; every peak at most twice the list plus 8 MiB.
# BENCH_SCRATCH picks the scratch directory's parent (default: $TMPDIR or
# /tmp); it needs user extended attributes and about 1 GiB free.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DROSTERHOP_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target rosterhop_bench >/dev/null

parent=${BENCH_SCRATCH:-${TMPDIR:-/tmp}}
scratch=$(mktemp -d "$parent/rosterhop-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

echo "rosterhop benchmark on $(uname -srm), $(nproc) CPUs, scratch $(df -T "$scratch" | awk 'NR==2 {print $2}')"
build-bench/bench/rosterhop_bench --tool "$PWD/build-bench/rosterhop" \
  --floor "$PWD/build-bench/bench/rosterhop_floor" --scratch "$scratch" "$@"
