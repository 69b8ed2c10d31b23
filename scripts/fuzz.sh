#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 30) from its committed seed corpus. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
targets=("$@")
[ "${#targets[@]}" -gt 0 ] || targets=(text params presets manifest ssml speechd)

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release -DVANTREL_FUZZ=ON \
  -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

for t in "${targets[@]}"; do
  work="build-fuzz/corpus-$t"
  mkdir -p "$work"
  echo "fuzz_$t: ${seconds}s"
  status=0
  ./build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/$t-" "$work" "fuzz/corpus/$t" >"$work.log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|ERROR|SUMMARY' "$work.log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work.log"
    echo "fuzz_$t found a failure"
    exit 1
  fi
done
echo "fuzzing: ${#targets[@]} passed, 0 failed"
