#!/usr/bin/env bash
# Reads the editor's accessibility tree the way a screen reader does: over AT-SPI, on a
# private X server and a private session bus. Usage: run.sh SCRIPT ARGUMENT... runs the Python
# SCRIPT of this folder with the arguments there (read_names.py ZELMORA_PROGRAM reads the main
# window's names; orca_speech.py ZELMORA_PROGRAM ZLRTOOL_PROGRAM checks what Orca speaks).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Debian's own Python, which python3-pyatspi installs into.
python=/usr/bin/python3
for tool in Xvfb dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/deps.sh)"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed (tools/deps.sh)"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed (tools/deps.sh)"; exit 77; }

# The server picks a free display itself, so runs side by side never share one. Without
# -noreset it starts over whenever its last client leaves (the bus launcher is one), and a
# program connecting at that moment finds no display.
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
display=""
read -r -t 30 display <"$work/display" || true
[ -n "$display" ] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
script="$1"
shift
dbus-run-session -- "$python" "$here/$script" "$@"
