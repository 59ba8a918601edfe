#!/bin/sh
# Takes the ending popup's screenshot for docs/ (velumo.png) from a run of its system test.
# Usage: tests/system/take-velumo-screenshot.sh [build folder]   (under a minute)
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$source_dir/build/default}" && pwd)
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
TIVEL_SCREENSHOT_DIR=$shots TIVEL_PROGRAM_DIR=$build/bin TIVEL_SOURCE_DIR=$source_dir \
  no_proxy=127.0.0.1,localhost python3 "$source_dir/tests/system/velumo.py"
cp "$shots/velumo.png" "$source_dir/docs/"
