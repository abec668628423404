# Shared by the bench scripts (sourced, not run): a work folder cleaned up with every process
# started, an Xvfb of its own per client, the two small X helpers and Mirevo's private home.
#
# The caller sets `here` (this folder) and `tool` (its own name for messages) first.

work=$(mktemp -d "/tmp/$tool.XXXXXX")
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    sleep 0.2
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP # stop, and clean up on the way out

need_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else
        echo "$tool: need root to run: $*" >&2; exit 1
    fi
}
command -v xclock >/dev/null || need_root apt-get install -y --no-install-recommends x11-apps
command -v Xvfb >/dev/null || need_root apt-get install -y --no-install-recommends xvfb
command -v xset >/dev/null || need_root apt-get install -y --no-install-recommends x11-xserver-utils

cc -O2 -o "$work/mapwatch" "$here/mapwatch.c" -lX11
cc -O2 -o "$work/floorclient" "$here/floorclient.c" -lX11

# keep_awake DISPLAY-NUMBER: the screen saver and DPMS off (Xvfb blanks after ten idle minutes,
# and an unseen clock wakes only once a minute). Xvfb has no DPMS extension: then the saver only.
keep_awake() {
    DISPLAY=":$1" xset s off -dpms >/dev/null 2>&1 || DISPLAY=":$1" xset s off >/dev/null 2>&1 || true
}

# start_xvfb NAME: starts an Xvfb on a free display, screen saver off, and prints "PID DISPLAY-NUMBER"
start_xvfb() {
    local fifo="$work/displayfd.$1" n=""
    : >"$fifo"
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp -noreset 9>"$fifo" \
        >"$work/xvfb.$1.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do
        n=$(cat "$fifo")
        [ -n "$n" ] && break
        sleep 0.05
    done
    [ -n "$n" ] || { echo "$tool: Xvfb did not start" >&2; exit 1; }
    keep_awake "$n"
    echo "$pid $n"
}

# Mirevo runs with a temporary home and drive C:, so it touches none of the user's files, and
# without the user's scale settings.
home="$work/home"
mkdir -p "$home/c/windows" "$home/run"
chmod 700 "$home/run"
mirevo_env=(env -u MIREVO_SCALE -u GDK_SCALE HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
    MIREVO_DRIVES="c=$home/c" LC_ALL=C.UTF-8)

machine_line() {
    echo "$tool: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)"
}
