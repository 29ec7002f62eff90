#!/bin/sh
# Makes the DICOM fixtures of this folder with GDCM's and DCMTK's own tools (Debian:
# libgdcm-tools, dcmtk, libjpeg-turbo-progs, python3), so that each shows one way in which
# scanners and their software write files. The tests read the files as committed; run this
# only to make them again:  tests/data/dicom/make-fixtures.sh
# Every picture is 16 x 8 pixels; the tests check the pixels named here. Each run gives new
# UIDs and dates, the same pixels.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Raw samples, little-endian: grey ramps along x, a red left half and a blue right half.
python3 - <<'PY'
import struct
w, h = 16, 8
def put(name, values, fmt):
    open(name, 'wb').write(b''.join(struct.pack('<' + fmt, v) for v in values))
ramp = lambda f: [f(x) for y in range(h) for x in range(w)]
put('ramp8.raw', ramp(lambda x: x * 17), 'B')            # 0 .. 255
put('ramp16.raw', ramp(lambda x: x * 100), 'H')          # 0 .. 1500
put('ramp32s.raw', ramp(lambda x: x * 100000 - 500000), 'i')  # -500000 .. 1000000
put('dose32.raw', ramp(lambda x: x * 1000), 'I')         # 0 .. 15000
put('frames8.raw', [x * 17 if k == 0 else 255 - x * 17 for k in range(3) for y in range(h)
                    for x in range(w)], 'B')  # the first frame a ramp, the others reversed
put('frames16.raw', [x * 100 + k * 1000 for k in range(3) for y in range(h) for x in range(w)], 'H')
# YBR_FULL_422 as stored: Y1 Y2 Cb Cr for each pair of pixels (full-range red, blue).
red, blue = (76, 85, 255), (29, 255, 107)
pairs = [red if x < w // 2 else blue for y in range(h) for x in range(0, w, 2)]
open('ybr422.raw', 'wb').write(bytes(v for y, cb, cr in pairs for v in (y, y, cb, cr)))
open('rgb.raw', 'wb').write(bytes(w * h * 3))
# A palette of 256 entries, 16 bits each: red rising, no green, blue falling.
put('lut-red.raw', [i * 257 for i in range(256)], 'H')
put('lut-green.raw', [0] * 256, 'H')
put('lut-blue.raw', [(255 - i) * 257 for i in range(256)], 'H')
open('redblue.ppm', 'wb').write(b'P6 16 8 255\n' + b''.join(
    bytes((255, 0, 0)) if x < w // 2 else bytes((0, 0, 255)) for y in range(h) for x in range(w)))
PY

# A TIFF header in the 128-byte preamble whose one strip is the DICOM pixel data, as
# "dual-personality" files have: TIFF readers and DICOM readers both see the ramp.
gdcmimg --size 16,8 --depth 8 -i ramp8.raw -o dual.dcm
python3 - <<'PY'
import struct
data = bytearray(open('dual.dcm', 'rb').read())
pixels = len(data) - 16 * 8  # the pixel data value ends the file
entries = [(256, 3, 16), (257, 3, 8), (258, 3, 8), (259, 3, 1), (262, 3, 1),
           (273, 4, pixels), (278, 3, 8), (279, 4, 16 * 8)]
tiff = b'II*\0' + struct.pack('<I', 8) + struct.pack('<H', len(entries))
for tag, kind, value in entries:
    tiff += struct.pack('<HHI', tag, kind, 1) + (struct.pack('<HH', value, 0) if kind == 3
                                                  else struct.pack('<I', value))
tiff += struct.pack('<I', 0)
assert len(tiff) <= 128
data[:len(tiff)] = tiff
open('dual.dcm', 'wb').write(data)
PY
cp dual.dcm "$here/dual-personality-tiff-preamble.dcm"

# Deflated Explicit VR Little Endian: the whole data set is a zlib stream, smaller than
# its pixels.
gdcmimg --size 16,8 --depth 16 -i ramp16.raw -o ramp16.dcm
dcmconv +td ramp16.dcm "$here/deflated.dcm"

# YBR_FULL_422 stored uncompressed: two samples a pixel.
gdcmimg --size 16,8 --spp 3 -i rgb.raw -o ybr.dcm
dcmodify -nb -m "(0028,0004)=YBR_FULL_422" -if "PixelData=ybr422.raw" ybr.dcm
cp ybr.dcm "$here/ybr-full-422.dcm"

# JPEG baseline with 4:2:2 chroma, as ultrasound machines write it: GDCM hands out YCbCr.
cjpeg -quality 95 -sample 2x1 redblue.ppm > redblue.jpg
img2dcm redblue.jpg "$here/jpeg-ybr-full-422.dcm"

# One frame kept from a three-frame series whose header still counts three frames.
gdcmimg --size 16,8,3 --depth 16 -i frames16.raw -o frames.dcm
python3 -c "open('frame1.raw','wb').write(open('frames16.raw','rb').read()[:16*8*2])"
dcmodify -nb -if "PixelData=frame1.raw" frames.dcm
cp frames.dcm "$here/one-frame-of-multiframe.dcm"

# Signed 32-bit samples with a window of their own (centre 0, width 1000000).
gdcmimg --size 16,8 --depth 32 --sign 1 -i ramp32s.raw -o int32.dcm
dcmodify -nb -i "(0028,1050)=0" -i "(0028,1051)=1000000" int32.dcm
cp int32.dcm "$here/int32-with-window.dcm"

# The same samples with the window only in the shared functional groups, as enhanced
# multi-frame files keep it.
gdcmimg --size 16,8 --depth 32 --sign 1 -i ramp32s.raw -o enhanced.dcm
dcmodify -nb -i "(5200,9229)[0].(0028,9132)[0].(0028,1050)=0" \
    -i "(5200,9229)[0].(0028,9132)[0].(0028,1051)=1000000" enhanced.dcm
cp enhanced.dcm "$here/int32-window-in-functional-groups.dcm"

# An RT dose of one frame: unsigned 32 bits, no window, and a grid frame offset vector of
# one value, on which GDCM's image reader asserts (gdcminfo aborts too).
gdcmimg --size 16,8,1 --depth 32 --sign 0 -C 1.2.840.10008.5.1.4.1.1.481.2 -i dose32.raw \
    -o dose.dcm
dcmodify -nb -i "(0008,0060)=RTDOSE" -i "(0028,0008)=1" -i "(0028,0009)=(3004,000c)" \
    -i "(3004,000c)=0" -i "(3004,000e)=0.001" -i "(3004,0002)=GY" -i "(3004,0004)=PHYSICAL" \
    -i "(3004,000a)=PLAN" -i "(0020,0032)=-10\\-20\\30" -i "(0020,0037)=1\\0\\0\\0\\1\\0" \
    -i "(0028,0030)=2.5\\2.5" dose.dcm
cp dose.dcm "$here/rtdose.dcm"

# PALETTE COLOR: the 8-bit ramp indexes the palette above (blue on the left, red on the
# right).
gdcmimg --size 16,8 --depth 8 -i ramp8.raw -o palette.dcm
dcmodify -nb -m "(0028,0004)=PALETTE COLOR" -i "(0028,1101)=256\\0\\16" \
    -i "(0028,1102)=256\\0\\16" -i "(0028,1103)=256\\0\\16" -if "(0028,1201)=lut-red.raw" \
    -if "(0028,1202)=lut-green.raw" -if "(0028,1203)=lut-blue.raw" palette.dcm
cp palette.dcm "$here/palette-colour.dcm"

# A bare data set, implicit VR little endian, without preamble, marker or file meta
# information, as ACR-NEMA and early DICOM software wrote files.
dcmconv -F +ti ramp16.dcm "$here/no-preamble-implicit-vr.dcm"

# Three frames compressed with RLE, one fragment each: the first frame is the one shown.
gdcmimg --size 16,8,3 --depth 8 -i frames8.raw -o frames8.dcm
gdcmconv --rle frames8.dcm "$here/rle-three-frames.dcm"
