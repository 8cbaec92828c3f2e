#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --test-peers

# The tests run under AddressSanitizer and UndefinedBehaviorSanitizer: any report fails its
# test. The checks are compiled into the libraries and programs; the test programs' own code,
# the benchmarks and the fuzz harnesses go without them and link only their run-times. The
# libraries compile in batches (unity build), which keeps a cold build short, and are shared,
# which keeps the test executables small. Clang builds them: it compiles this code base in
# little more than half the time GCC takes, and its sanitizers check more (enum values among
# them); the optimised and the development builds keep the default compiler, so both compilers
# build every change.
# The batches hide a missing include, and the run scripts compile each source alone with GCC:
# every product source is also checked alone in that configuration (syntax only, GCC, Release,
# static definitions; TARVIK_CHECK_SOURCES). The benchmarks and the fuzz harnesses, which no
# test runs, are built too, so that a change that breaks one of them fails here.
# The folder is not build/, so a development build there keeps its own options.
build="${TARVIK_BUILD_DIR:-build-test}"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DTARVIK_BUILD_TESTS=ON \
    -DTARVIK_DEBUG_INFO=OFF -DTARVIK_SANITIZE=ON -DTARVIK_UNITY_BUILD=ON \
    -DTARVIK_SHARED_LIBS=ON -DTARVIK_QML_BYTECODE_ONLY=ON -DTARVIK_CHECK_SOURCES=ON \
    -DTARVIK_BUILD_BENCHMARKS=ON -DTARVIK_FUZZ=ON >/dev/null
cmake --build "$build"

# Tests that show QML windows need a display; give them a virtual one when there is none.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    runner=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
# Two tests more than cores: many tests spend part of their time waiting on a peer, a time-out
# or the display, and a core left idle then is time the command waits for.
"${runner[@]}" ctest --test-dir "$build" --output-on-failure -j "$(($(nproc) + 2))"
