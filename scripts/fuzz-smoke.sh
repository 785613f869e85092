#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz and runs each one briefly over its seed corpus. Fails on any crash,
# sanitizer report, leak or hang; the input that caused it is kept in
# build-fuzz/fuzz-artifacts/ and shown in hex.
#
#   FUZZ_SECONDS   seconds per target (default 5)
#   FUZZ_TARGETS   targets to run (default: all seven)
#   FUZZ_JOBS      build jobs (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-5}
targets=${FUZZ_TARGETS:-"keydecode keystream topicindex pagelines settings checker webpage"}
jobs=${FUZZ_JOBS:-$(nproc)}
build="build-fuzz"

if ! command -v clang++ >/dev/null; then
  echo "fuzz-smoke: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUENDRIX_FUZZ=ON -DQUENDRIX_TESTS=OFF -DQUENDRIX_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  >/dev/null
names=()
for t in $targets; do names+=("${t}_fuzz"); done
cmake --build "$build" -j "$jobs" --target "${names[@]}"

# New inputs go to a scratch corpus, so the committed seeds stay as they are; the
# files the targets write go to memory when it can (the settings target syncs each save).
work=$(mktemp -d)
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$scratch"' EXIT
artifacts="$PWD/$build/fuzz-artifacts"
mkdir -p "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for t in $targets; do
  mkdir -p "$work/$t"
  rm -f "$artifacts/$t-"*
  log="$work/$t.log"
  if TMPDIR="$scratch" "$build/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$work/$t" "fuzz/corpus/$t" \
      </dev/null >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz-smoke: $t ok, $runs runs in ${seconds}s, $cov"
  else
    echo "fuzz-smoke: $t FAILED" >&2
    tail -n 60 "$log" >&2
    for a in "$artifacts/$t-"*; do
      [ -f "$a" ] || continue
      echo "fuzz-smoke: input kept in $a:" >&2
      od -A x -t x1z -v "$a" | head -n 40 >&2
    done
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-smoke: failed: ${failed[*]}" >&2
  exit 1
fi
