#!/bin/sh
# The AppStream screenshot: the program's own headless snapshot, taken in a private home so that
# no clock and no settings of the user's show in it, at a fixed moment when libfaketime is there
# (so that each build draws the same picture).
#   packaging/screenshot.sh PROGRAM OUTPUT.png
set -e
program=$1
out=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/mirevo-screenshot.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
preload=""
for lib in /usr/lib/*/faketime/libfaketime.so.1; do
    [ -e "$lib" ] && preload=$lib
done
# The clock ends at a session's end (SIGTERM) once it has drawn its window and waits; a signal
# sent after it has put the suite profile into its Windows directory is kept until then.
env -u XDG_DATA_HOME -u MIREVO_DRIVES -u MIREVO_SCALE -u MIREVO_SNAPSHOT -u DISPLAY \
    HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TZ=UTC \
    ${preload:+LD_PRELOAD=$preload FAKETIME="2026-12-20 10:08:00"} \
    "$program" --headless --snapshot "$work/shot.png" 2>"$work/err" &
pid=$!
i=0
while [ ! -e "$work/home/.local/share/mirevo/c/windows/NuvWin.ini" ]; do
    if ! kill -0 "$pid" 2>/dev/null || [ $i -ge 400 ]; then
        kill "$pid" 2>/dev/null || :
        echo "screenshot: the clock did not start:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    sleep 0.05
    i=$((i + 1))
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ $status -ne 0 ] || [ -s "$work/err" ]; then
    echo "screenshot: the clock ended with status $status:" >&2
    cat "$work/err" >&2
    exit 1
fi
mv "$work/shot.png" "$out"
