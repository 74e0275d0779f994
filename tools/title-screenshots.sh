#!/usr/bin/env bash
# Starts the editor on a virtual screen, grabs the screen as fast as it can while the title
# plays, and keeps one full-screen picture each of frames 1, 5, 8 and 9 as
# docs/title-frame<k>.png.
# Frames are told apart by comparing the screen at the display's place with the frame files.
# Usage: tools/title-screenshots.sh (needs xvfb-run, xwd and imagemagick)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="${ZELMORA_BUILD_DIR:-build}"

if [ -z "${ZELMORA_IN_XVFB:-}" ]; then
    ZELMORA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# At 96 dots per inch the display sits at 2640, 1800 twips = 176, 120 pixels.
crop=400x225+176+120
declare -A frameSum
for k in 1 2 3 4 5 6 7 8 9; do
    frameSum[$(convert "assets/frames/frame$k.bmp" rgb:- | md5sum | cut -d' ' -f1)]=$k
done

wanted=(1 5 8 9)
for attempt in 1 2 3 4 5; do
    rm -f "$work"/*.xwd
    "$build/bin/zelmora" 2>/dev/null &
    pid=$!
    start=$(date +%s%N)
    while [ $((($(date +%s%N) - start) / 1000000)) -lt 3800 ]; do
        xwd -root -silent >"$work/$(date +%s%N).xwd"
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true

    for f in "$work"/*.xwd; do
        sum=$(convert "xwd:$f" -crop "$crop" +repage rgb:- | md5sum | cut -d' ' -f1)
        k=${frameSum[$sum]:-}
        if [ -n "$k" ] && [ ! -e "$work/frame$k.png" ]; then
            convert "xwd:$f" "$work/frame$k.png"
        fi
    done
    missing=()
    for k in "${wanted[@]}"; do
        [ -e "$work/frame$k.png" ] || missing+=("$k")
    done
    [ ${#missing[@]} -eq 0 ] && break
    echo "attempt $attempt: frames ${missing[*]} not caught, again" >&2
done
[ ${#missing[@]} -eq 0 ] || { echo "could not catch frames ${missing[*]}" >&2; exit 1; }

mkdir -p "$root/docs"
for k in "${wanted[@]}"; do
    cp "$work/frame$k.png" "$root/docs/title-frame$k.png"
done
echo "wrote docs/title-frame{1,5,8,9}.png"
