#!/usr/bin/env bash
# Installs what is missing, builds everything (Debug) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build="${TARVIK_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVIK_BUILD_TESTS=ON -DTARVIK_DEBUG_INFO=OFF >/dev/null
cmake --build "$build"

# Tests that show QML windows need a display; give them a virtual one when there is none.
runner=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    runner=(xvfb-run -a -s "-screen 0 1920x1080x24")
fi
"${runner[@]}" ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
