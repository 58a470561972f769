#!/usr/bin/env bash
# Generates the video experience's clip, assets/video/korvamo-demo.mkv, and
# the damaged copy the error-path tests open, tests/data/video/corrupt.mkv
# (the clip's first 4 KiB with its header bytes overwritten). Needs the
# FFmpeg -dev packages of packages.txt.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/make-test-clip" "$here/scripts/make-test-clip.cpp" \
  $(pkg-config --cflags --libs libavformat libavcodec libavutil)
mkdir -p "$here/assets/video" "$here/tests/data/video"
"$work/make-test-clip" "$here/assets/video/korvamo-demo.mkv"
head -c 4096 "$here/assets/video/korvamo-demo.mkv" > "$work/corrupt.mkv"
# Overwrite the container's header (bytes 0..63) so no demuxer recognises it.
printf 'KORVAMO-DAMAGED-CLIP-%.0s' 1 2 3 | head -c 63 | dd of="$work/corrupt.mkv" conv=notrunc status=none
cp "$work/corrupt.mkv" "$here/tests/data/video/corrupt.mkv"
echo "wrote assets/video/korvamo-demo.mkv ($(stat -c %s "$here/assets/video/korvamo-demo.mkv") bytes) and tests/data/video/corrupt.mkv"
