#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds in build/ (or $ZEM_BUILD_DIR) and starts the desktop
# runtime on the demo scene. Without a display it runs the runtime under a private Xvfb, saves a
# screenshot, prints its path and stops again.
set -euo pipefail
cd "$(dirname "$0")"
top=$PWD
build=$(realpath -m "${ZEM_BUILD_DIR:-build}")

bash scripts/setup-deps.sh
cmake -S . -B "$build"
cmake --build "$build" -j "$(nproc)" --target ZEMDSK demo_scenes

program="$build/bin/ZEMDSK"
scene="$build/demo/demo.zem"

if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$scene"
fi

work=$(mktemp -d)
xvfb_pid=
zem_pid=
cleanup() {
    for pid in $zem_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x800x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$program" "$scene" &
zem_pid=$!
if ! timeout 60 xdotool search --sync --onlyvisible --pid "$zem_pid" >/dev/null; then
    echo "ZEMDSK showed no window" >&2
    exit 1
fi
# The items are built before the window's first paint, so once the screen is no longer black the
# picture shows the whole scene.
shot="$build/demo-screenshot.png"
for _ in $(seq 600); do
    import -display "$DISPLAY" -window root "$shot"
    [ "$(/usr/bin/convert "$shot" -format '%[fx:maxima.r+maxima.g+maxima.b > 0]' info:)" = 1 ] && break
    sleep 0.1
done
echo "Screenshot of the demo scene: $shot"
