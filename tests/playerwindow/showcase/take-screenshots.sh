#!/usr/bin/env bash
# Shows the player window in its three layouts on a private Xvfb screen, playing from the
# local studio, and saves each:
#   tests/playerwindow/showcase/take-screenshots.sh <build dir> <output folder>
# writes player-normal-short.png, player-normal-full.png and player-compact.png.
set -euo pipefail
build=$(realpath "${1:?build dir}")
mkdir -p "${2:?output folder}"
out=$(realpath "$2")
source_dir=$(cd "$(dirname "$0")/../../.." && pwd)
work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
xvfb=$!
cleanup() {
  "$source_dir/tools/studio/studio" stop --dir "$work/studio" >/dev/null 2>&1 || true
  kill $xvfb 2>/dev/null
  wait $xvfb 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$source_dir/tools/studio/studio" start --dir "$work/studio" >/dev/null
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
for shot in "1 player-normal-short" "2 player-normal-full" "0 player-compact"; do
  set -- $shot
  mkdir -p "$work/config-$1"
  DISPLAY=$display QT_QPA_PLATFORM=xcb TIVEL_PROGRAM_DIR="$build/bin" \
    TIVEL_CONFIG_DIR="$work/config-$1" TIVEL_BROADCASTER="$work/studio/broadcaster.ini" \
    TIVEL_AUDIO_SINK=fakesink \
    "$build/tests/player_window_showcase" --layout "$1" --screenshot "$out/$2.png"
  echo "saved $out/$2.png"
done
