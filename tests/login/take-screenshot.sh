#!/usr/bin/env bash
# Shows the log-on window (built-in skin) on a private Xvfb screen and saves what it shows:
#   tests/login/take-screenshot.sh <build dir> <output.png>
set -euo pipefail
build=$(realpath "${1:?build dir}")
out=${2:?output png}
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
home=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
DISPLAY=$display QT_QPA_PLATFORM=xcb TIVEL_PROGRAM_DIR="$build/bin" TIVEL_CONFIG_DIR="$home" \
  QTWEBENGINE_DISABLE_SANDBOX=1 "$build/tests/login_showcase" --screenshot "$out"
echo "saved $out"
