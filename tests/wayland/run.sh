#!/usr/bin/env bash
# Runs a test program as a Wayland client of a headless compositor of its own.
# Usage: run.sh TEST_PROGRAM [WINDOW_TITLE]
# With WINDOW_TITLE, the program's protocol log must also show that window naming its parent
# before it was first shown (the compositor places a window then).
set -euo pipefail
command -v weston >/dev/null || { echo "SKIP: weston is not installed (tools/deps.sh)"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIP: qt6-wayland is not installed (tools/deps.sh)"; exit 77; }

runtime="$(mktemp -d)"
chmod 700 "$runtime"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$runtime"
socket=zelmora-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || { cat "$runtime/weston.log"; echo "FAIL: weston did not start"; exit 1; }
    sleep 0.1
done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log"; echo "FAIL: weston made no socket"; exit 1; }

# The headless compositor has no seat, and Qt's own Wayland text-input context needs one to
# take key events; the tests type through Qt's events, so no input method is loaded.
if [ $# -lt 2 ]; then
    WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none "$1"
    exit
fi
status=0
WAYLAND_DEBUG=client WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland QT_IM_MODULE=none "$1" 2>"$runtime/protocol.log" ||
    status=$?
grep -v '^\[ *[0-9.]*\] ' "$runtime/protocol.log" >&2 || true
[ "$status" -eq 0 ] || exit "$status"
windows="$(awk -f "$(dirname "$0")/first_commit_parents.awk" "$runtime/protocol.log")"
echo "Windows as first shown:"
echo "$windows"
if ! grep -qxF "$2	parented" <<<"$windows"; then
    echo "FAIL: the window \"$2\" did not name its parent before it was first shown"
    exit 1
fi
