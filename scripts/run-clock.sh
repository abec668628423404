#!/bin/sh
# Starts the clock: on $DISPLAY when there is one, otherwise headless with a snapshot.
BUILD=${1:-build}
shift 2>/dev/null
exec "$BUILD/mirevo" "$@"
