#!/usr/bin/env bash
# Installs what is missing, builds the headless server program (Release, without tests) and starts
# it. Arguments go to tarvik-backend: --data-dir DIR, --port N, --bind ADDRESS, --help,
# --version.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build="${TARVIK_RUN_BUILD_DIR:-build-run}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BUILD_TESTS=OFF \
    -DTARVIK_DEBUG_INFO=OFF >/dev/null
cmake --build "$build" --target tarvik-backend

exec "$build/app/backend/tarvik-backend" "$@"
