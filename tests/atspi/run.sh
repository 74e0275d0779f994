#!/usr/bin/env bash
# Reads the editor's accessibility tree the way a screen reader does: over AT-SPI, on a
# private X server and a private session bus. Usage: run.sh ZELMORA_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# Debian's own Python, which python3-pyatspi installs into.
python=/usr/bin/python3
for tool in xvfb-run dbus-run-session "$python"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/deps.sh)"; exit 77; }
done
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed (tools/deps.sh)"; exit 77; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed (tools/deps.sh)"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- "$python" "$here/read_names.py" "$1"
