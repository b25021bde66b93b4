#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs each for SECONDS, one after another.
# Exits non-zero when any target finds a crash, leak, sanitizer error or
# broken round trip; the input that shows it is kept under <build>/findings/.
# Usage: scripts/run-fuzz.sh [SECONDS=30] [build directory=build-fuzz]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$root"
seconds="${1:-30}"
build="${2:-build-fuzz}"
source "$lib/compiler-cache.sh"
need_tools clang++
# One target per tests/fuzz/fuzz_*.cpp, as tests/fuzz/CMakeLists.txt makes them.
targets=()
for source in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
passed=0
failed=0
for target in "${targets[@]}"; do
  # New inputs go to the build folder; the seeds in the repository are only read.
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target: $seconds s"
  if "$build/tests/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$target"; then
    passed=$((passed + 1))
  else
    echo "== $target: FINDING, see $findings" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
