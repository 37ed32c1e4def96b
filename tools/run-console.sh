#!/usr/bin/env bash
# Runs the console signed in to the demo exchange, in a throwaway profile: the exchange on
# loopback keeps a few dozen extensions busy, and a directory (LDAP) server on loopback holds
# their people and a few outside contacts for the directory and contacts panes to search; Ctrl+C
# ends them all. Without a display the console runs on Xvfb and this says how to look at it.
# Expects a build in build/default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/default
for program in halyx halyx_demo_profile halyx_screenshot; do
    # Not the copies staged for the Debian package, which look for their library where the
    # package installs it.
    found=$(find "$build/" -path "$build/packages" -prune -o -name "$program" -type f -perm -u+x \
        -print | head -1)
    [[ -n "$found" ]] || { echo "== $program is not built; run tools/dev.sh run" >&2; exit 1; }
    declare "bin_$program=$found"
done

demo=$(mktemp -d /tmp/halyx-demo-XXXXXX)
pids=()
finish() {
    trap - INT TERM EXIT
    # The console first: the display and the exchange stay until it has gone.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$demo"
}
trap finish INT TERM EXIT

# Starts a server of the demo (tools/demo_NAME.py) in the background; it tells what it serves
# on its first line once it is ready.
serve() {
    local name=$1
    python3 -B "tools/demo_$name.py" >"$demo/$name.out" 2>"$demo/$name.log" &
    pids+=($!)
    for _ in $(seq 300); do
        grep -q '"ready"' "$demo/$name.out" 2>/dev/null && return 0
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    cat "$demo/$name.log" >&2
    return 1
}
# A field of what the server NAME told.
told() {
    python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())[sys.argv[2]])' \
        "$demo/$1.out" "$2"
}

serve exchange || { echo "== the demo exchange did not start" >&2; exit 1; }
port=$(told exchange port)
# The directory is only searched: the console runs without it when slapd cannot start.
directory=()
if serve directory; then
    directory_port=$(told directory port)
    directory_base=$(told directory base)
    directory=(--directory "$directory_port" "$directory_base")
else
    echo "== the demo directory did not start; the console runs without one" >&2
fi

# The console's folders all lie in the throwaway folder, so it runs beside a real console and
# leaves nothing behind; no desktop keyring is asked for the demo's password.
mkdir -p "$demo/data/Quorvel Technologies/Halyx" "$demo/config" "$demo/run"
chmod 700 "$demo/run"
export XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_RUNTIME_DIR="$demo/run"
unset DBUS_SESSION_BUS_ADDRESS
"$bin_halyx_demo_profile" "${directory[@]}" "$demo/data/Quorvel Technologies/Halyx/" "$port" 200 secret \
    $(seq 201 212) 227 229

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    command -v Xvfb >/dev/null || { echo "== no display and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
    number=99
    while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1280x800x24 -nolisten tcp >"$demo/xvfb.log" 2>&1 &
    pids+=($!)
    export DISPLAY=":$number"
    for _ in $(seq 100); do [[ -e /tmp/.X11-unix/X$number ]] && break; sleep 0.1; done
    shots=${HALYX_SHOTS:-/tmp}
    cat <<TEXT
== no display here: the console runs on Xvfb, display $DISPLAY (1280 x 800)
   a picture of it:  DISPLAY=$DISPLAY $bin_halyx_screenshot $shots/halyx.png
   (one is taken by itself after 8 seconds: $shots/halyx-demo.png)
   to watch it live: x11vnc -display $DISPLAY, then a VNC viewer
TEXT
    ( sleep 8 && "$bin_halyx_screenshot" "$shots/halyx-demo.png" >/dev/null 2>&1 \
        && echo "== screenshot: $shots/halyx-demo.png" ) &
    pids+=($!)
fi

echo "== demo exchange on 127.0.0.1:$port (operator 200); the console's log: $demo/data/Quorvel Technologies/Halyx/Logs/halyx.log"
if ((${#directory[@]})); then
    echo "== demo directory on ldap://127.0.0.1:$directory_port/ ($directory_base): search a name in the directory or contacts pane"
fi
echo "== Ctrl+C ends the console, the exchange and the directory"
"$bin_halyx" &
pids+=($!)
wait "${pids[-1]}" || true
