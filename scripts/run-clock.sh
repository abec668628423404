#!/bin/sh
# Starts the clock: on $DISPLAY when there is one. Otherwise on a private virtual X server, with a
# picture of its screen kept fresh in the build folder (BUILD/screen.png), stopped with the clock.
#   scripts/run-clock.sh BUILD [program options]
BUILD=${1:-build}
[ $# -gt 0 ] && shift
BIN="$BUILD/mirevo"
if [ ! -x "$BIN" ]; then
    echo "run-clock: $BIN is not built yet (make build)" >&2
    exit 1
fi

display_works() {
    [ -n "$DISPLAY" ] || return 1
    command -v xdpyinfo >/dev/null 2>&1 || return 0 # cannot check: trust it
    xdpyinfo >/dev/null 2>&1
}

if display_works; then
    exec "$BIN" "$@"
fi

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run-clock: no X display (DISPLAY is not set or not reachable) and no Xvfb to start one." >&2
    echo "run-clock: install xvfb (apt-get install xvfb, as root), or run '$BIN --headless'." >&2
    exit 1
fi

WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirevo-run.XXXXXX") || exit 1
XVFB_PID=""
SNAP_PID=""
cleanup() {
    [ -n "$SNAP_PID" ] && kill "$SNAP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display number and tells it through file descriptor 3.
Xvfb -displayfd 3 -screen 0 "${MIREVO_XVFB_SCREEN:-1024x768x24}" -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
i=0
while [ ! -s "$WORK/display" ] && [ $i -lt 100 ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
    i=$((i + 1))
done
if [ ! -s "$WORK/display" ]; then
    echo "run-clock: Xvfb did not start:" >&2
    cat "$WORK/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n 1 "$WORK/display")"
export DISPLAY

SHOT="$BUILD/screen.png"
snapshot() {
    if command -v xwd >/dev/null 2>&1 && command -v convert >/dev/null 2>&1; then
        xwd -root -silent | convert xwd:- "png:$SHOT.tmp" 2>/dev/null && mv -f "$SHOT.tmp" "$SHOT"
    elif command -v xwd >/dev/null 2>&1; then
        xwd -root -silent -out "$BUILD/screen.xwd.tmp" && mv -f "$BUILD/screen.xwd.tmp" "$BUILD/screen.xwd"
    fi
}
if command -v xwd >/dev/null 2>&1; then
    if command -v convert >/dev/null 2>&1; then
        echo "run-clock: no display here; the clock runs on Xvfb $DISPLAY." \
            "Its screen is saved to $SHOT every 10 seconds."
    else
        echo "run-clock: no display here; the clock runs on Xvfb $DISPLAY." \
            "Its screen is saved to $BUILD/screen.xwd every 10 seconds (imagemagick makes a PNG)."
    fi
    (
        trap - INT TERM HUP
        sleep 2
        while :; do
            snapshot
            sleep 10
        done
    ) &
    SNAP_PID=$!
else
    echo "run-clock: no display here; the clock runs on Xvfb $DISPLAY (install x11-apps for snapshots)."
fi

"$BIN" "$@" &
CLOCK_PID=$!
# The clock ends its session on these signals; the terminal sends Ctrl+C to it already.
trap ':' INT
trap 'kill -TERM "$CLOCK_PID" 2>/dev/null' TERM HUP
status=0
while :; do
    wait "$CLOCK_PID"
    status=$?
    kill -0 "$CLOCK_PID" 2>/dev/null || break
done
exit $status
