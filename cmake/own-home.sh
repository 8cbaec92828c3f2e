#!/usr/bin/env bash
# own-home.sh FOLDER NAME PROGRAM [ARGUMENTS...]: runs a test program in a HOME of its own, made
# afresh in FOLDER for this run and removed after it.
# A HOME kept from run to run, or one that two runs share (two test runs of one build tree at
# once), hands one run what another left or is still writing: the client's key file, its
# settings and saved connections, the embedded server's databases. The XDG folders lie inside
# it; the runtime folder is the owner's alone, as the XDG rules ask (Qt otherwise falls back to
# one folder in /tmp that every run of the user shares).
set -uo pipefail
folder=$1
name=$2
shift 2
mkdir -p "$folder" || exit 1
home=$(mktemp -d "$folder/$name.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime" && mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" \
    || exit 1
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/runtime"
# No session bus: without an address libdbus forks to launch one, and a fork of a threaded
# program under AddressSanitizer can hang in the child on the allocator's lock. An address where
# nothing listens fails at once instead.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-session-bus"
# Not exec: the trap removes the HOME once the program has ended.
# TARVIK_TEST_TIMES=FILE: appends "NAME user system wall" of the run (the program and all it
# waited for, the X server of a screen test included), for measuring where the suite's
# processor time goes.
if [ -n "${TARVIK_TEST_TIMES:-}" ]; then
    /usr/bin/time -a -o "$TARVIK_TEST_TIMES" -f "$name %U %S %e" "$@"
else
    "$@"
fi
