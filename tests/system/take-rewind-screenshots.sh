#!/bin/sh
# Takes the rewind panel's screenshots for docs/: after 70 s on record (rewind-1m10.png) and
# after five minutes (rewind-5m00.png), each from a run of the rewind system test.
# Usage: tests/system/take-rewind-screenshots.sh [build folder]   (about 8 minutes)
# The label shows the plug-in's own count, which currently runs about 16 s ahead of the time
# heard (cause not yet known: see the plug-in); docs/rewind-1m10.png came from 53 s of play.
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_dir/build/default}" && pwd)
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for seconds in ${REWIND_SHOT_SECONDS:-53 310}; do
  REWIND_PLAY_SECONDS=$seconds TIVEL_SCREENSHOT_DIR=$shots TIVEL_PROGRAM_DIR=$build/bin \
    TIVEL_SOURCE_DIR=$source_dir no_proxy=127.0.0.1,localhost \
    python3 "$source_dir/tests/system/rewind.py"
done
cp "$shots/rewind-1m10.png" "$shots/rewind-5m00.png" "$source_dir/docs/"
