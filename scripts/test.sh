#!/usr/bin/env bash
# Sets up, builds and runs every test of Vantrel: the code style, the whole
# suite in Release, the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer,
# the engine's and the render schedule's tests under ThreadSanitizer, and each
# fuzz target for a short regression run (FUZZ_SECONDS, default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

bash scripts/build.sh
echo "== code style"
bash scripts/check-style.sh
echo "== tests (Release)"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --timeout 900

echo "== tests (ThreadSanitizer: engines in threads, cancel, the render schedule)"
# The core alone: the threads are the engine's; the window is not needed.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE_THREAD=ON \
  -DVANTREL_BUILD_GUI=OFF -DVANTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target core_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure -j"$jobs" --timeout 900 \
  -R '^(Engine|Pipeline)'

echo "== fuzzing"
bash scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
