#!/usr/bin/env bash
# own-display.sh XVFB PROGRAM [ARGUMENTS...]: runs a test program on an X server of its own.
# Tests that show real windows take the active window from each other on one shared display;
# each on its own display, they can run side by side.
set -uo pipefail
xvfb=$1
shift
ready=$(mktemp)
# With -displayfd the server picks a free display number and writes it once it accepts clients.
# On a machine whose every core is busy its start (keymap compiling included) has been seen to
# take over 30 s; the limit is the fixtures' generous one, not a guess at a quiet machine.
"$xvfb" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 1 1200); do
    [ "$(wc -l <"$ready")" -ge 1 ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "own-display: the X server did not start" >&2
        exit 1
    fi
    sleep 0.1
done
display=$(head -n1 "$ready")
if [ -z "$display" ]; then
    echo "own-display: the X server gave no display number in 120 s" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
status=$?
exit "$status"
