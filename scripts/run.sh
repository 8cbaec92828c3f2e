#!/usr/bin/env bash
# Installs what is missing, builds the client program and the demonstration archive
# (Release, without tests) and starts the client in demonstration mode on that archive.
# Further arguments go to tarvik (--fullscreen, --kiosk, --mesa, --help, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build="${TARVIK_RUN_BUILD_DIR:-build-run}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVIK_BUILD_TESTS=OFF \
    -DTARVIK_DEBUG_INFO=OFF >/dev/null
cmake --build "$build" --target tarvik tarvik_demo_preset

exec "$build/app/client/program/tarvik" --preload-demo "$build/presets/Цех Тарвик.tkb2" "$@"
