#!/usr/bin/env bash
# Builds and runs the fuzz harnesses of fuzz/<name>/ with clang's libFuzzer under the address and
# undefined-behaviour sanitizers: `fuzz.sh NAME [SECONDS]` runs one harness, `fuzz.sh` (or
# `fuzz.sh "" SECONDS`) each in turn; 60 seconds each unless told. A harness starts from its
# seed corpus (fuzz/<name>/corpus/) and the inputs of its earlier runs that reached new code
# (build-fuzz/corpus/<name>/, where new ones go), with its dictionary; an input that crashes
# it, leaks or runs slower than a second lands in fuzz/<name>/crashes/. Extra libFuzzer
# options come from FUZZ_OPTIONS (e.g. "-runs=10000000"). A crash once fixed goes into the
# corpus (crashes/ is not kept in git), so that tst_fuzzcorpus replays it in every build.
# The build lives in build-fuzz/, apart from the regular builds.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
name="${1:-}"
seconds="${2:-60}"

if [ -n "$name" ]; then
  if [ ! -f "$root/fuzz/$name/fuzz_$name.cpp" ]; then
    echo "fuzz: no harness fuzz/$name/fuzz_$name.cpp" >&2
    exit 2
  fi
  names=("$name")
else
  names=()
  for harness in "$root"/fuzz/*/fuzz_*.cpp; do
    names+=("$(basename "$(dirname "$harness")")")
  done
fi

# clang and its fuzzer and sanitizer run-times come with the project's packages.
bash "$root/scripts/setup.sh"

# Everything compiled with coverage for the fuzzer and both sanitizers; only the harnesses
# link the fuzzer's main. Optimised a little, as fuzzing wants speed, with assertions kept.
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" \
    -DTARVIK_FUZZ=ON -DTARVIK_BUILD_TESTS=OFF -DTARVIK_SHARED_LIBS=OFF >/dev/null
fi
targets=()
for n in "${names[@]}"; do
  targets+=("fuzz_$n")
done
cmake --build "$build" --target "${targets[@]}"

# The archive and settings harnesses write their files below the temporary folder, where a
# saved settings file waits for the disk: in memory the settings harness runs some thirty
# times faster, the archive harness half as fast again.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
for n in "${names[@]}"; do
  folder="$root/fuzz/$n"
  mkdir -p "$folder/crashes" "$build/corpus/$n"
  options=(-max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$folder/crashes/")
  if [ -f "$folder/$n.dict" ]; then
    options+=(-dict="$folder/$n.dict")
  fi
  echo "fuzz: running $n for $seconds s"
  # Leaks are reported at the end of a run, and each run of a harness is short. The freed
  # memory held back to catch late uses is kept small: a use after free shows within the
  # input that frees, and the default quarter gigabyte of small held blocks grows a run to a
  # gigabyte and slows it down to a third.
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:quarantine_size_mb=64:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$build/fuzz/fuzz_$n" "${options[@]}" ${FUZZ_OPTIONS:-} "$build/corpus/$n" "$folder/corpus"
done
