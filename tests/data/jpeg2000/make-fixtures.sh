#!/bin/sh
# Makes the JPEG 2000 fixtures of this folder with FFmpeg's own JPEG 2000 encoder (Debian:
# ffmpeg, python3). FFmpeg's encoder ("-c:v jpeg2000") is written apart from OpenJPEG, which
# the program reads these files with, so that the two cannot agree on a mistake. The tests
# read the files as committed; run this only to make them again:
#     tests/data/jpeg2000/make-fixtures.sh
# Every picture is lossless (reversible 5/3 wavelet) and shows four quarters: red top left,
# green top right, blue bottom left, white bottom right, the left and top halves taking
# width / 2 and height / 2 pixels (rounded down); the tests compare every pixel.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
def quarters(w, h):
    colours = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255))
    rows = []
    for y in range(h):
        for x in range(w):
            rows.append(bytes(colours[(x >= w // 2) + 2 * (y >= h // 2)]))
    open('quarters-%dx%d.ppm' % (w, h), 'wb').write(b'P6 %d %d 255\n' % (w, h) + b''.join(rows))
for size in ((64, 48), (400, 300), (1000, 1000)):
    quarters(*size)
PY

encode() { # source, format (jp2: the file format with its boxes; j2k: a bare code stream), target
    ffmpeg -v error -y -i "$1" -c:v jpeg2000 -pred dwt53 -pix_fmt rgb24 -format "$2" \
        -f image2 -update 1 "$here/$3"
}
encode quarters-64x48.ppm jp2 quarters-64x48.jp2
encode quarters-64x48.ppm j2k quarters-64x48.j2k
# Larger than one tile (256 x 256), so that the tiles are put together, with resolution
# levels to read it at a half, a quarter and an eighth.
encode quarters-400x300.ppm jp2 quarters-400x300.jp2
encode quarters-1000x1000.ppm jp2 quarters-1000x1000.jp2
