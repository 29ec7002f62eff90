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

# Samples wider than a byte, written by DCMTK alone (dump2dcm writes the pixels that the
# script gives; GDCM, which the program reads with, plays no part). Every pixel differs: in
# RGB red is x * 16, green y * 32 and blue 255 - x * 16 in the most significant byte, and the
# lower bytes hold other values, so that a byte or segment out of place shows.
python3 - <<'PY'
import struct
w, h = 16, 8
def rgb(size, frames):
    out = b''
    for k in range(frames):  # the later frames differ from the first
        for y in range(h):
            for x in range(w):
                top = (x * 16, y * 32, 255 - x * 16) if k == 0 else (255 - x * 16, 0, y * 32)
                for c in range(3):
                    v = top[c]
                    for i in range(size - 1):
                        v = v << 8 | (0x11 * (c + 1) + i * 0x40 + x) & 0xFF
                    out += v.to_bytes(size, 'little')
    return out
open('rgb16.raw', 'wb').write(rgb(2, 1))
open('rgb32.raw', 'wb').write(rgb(4, 1))
open('rgb32x3.raw', 'wb').write(rgb(4, 3))
# A dose grid of unsigned 32 bits: (y * 16 + x) * 1000; and the same with the two 16-bit
# words of each sample exchanged, which big endian turns into whole big-endian samples.
dose = [(y * 16 + x) * 1000 for y in range(h) for x in range(w)]
open('dose-rows.raw', 'wb').write(b''.join(struct.pack('<I', v) for v in dose))
open('dose-words.raw', 'wb').write(b''.join(struct.pack('<HH', v >> 16, v & 0xFFFF) for v in dose))
PY
rgb_dump() { # bits, raw file, frames
    cat <<DUMP
(0002,0010) UI =LittleEndianExplicit
(0008,0016) UI =SecondaryCaptureImageStorage
(0008,0018) UI [1.2.276.0.7230010.3.1.4.$1.$3]
(0008,0060) CS [OT]
(0028,0002) US 3
(0028,0004) CS [RGB]
(0028,0006) US 0
(0028,0008) IS [$3]
(0028,0010) US 8
(0028,0011) US 16
(0028,0100) US $1
(0028,0101) US $1
(0028,0102) US $(($1 - 1))
(0028,0103) US 0
(7fe0,0010) OW =$2
DUMP
}
# RLE Lossless (dcmcrle): one segment for each byte of each sample, the most significant first.
rgb_dump 16 rgb16.raw 1 > rgb16.dump
dump2dcm rgb16.dump rgb16.dcm
dcmcrle rgb16.dcm "$here/rle-rgb-16-bits.dcm"
rgb_dump 32 rgb32.raw 1 > rgb32.dump
dump2dcm rgb32.dump rgb32.dcm
dcmcrle rgb32.dcm "$here/rle-rgb-32-bits.dcm"
rgb_dump 32 rgb32x3.raw 3 > rgb32x3.dump
dump2dcm rgb32x3.dump rgb32x3.dcm
dcmcrle rgb32x3.dcm "$here/rle-rgb-32-bits-three-frames.dcm"

# An RT dose of unsigned 32 bits in explicit VR big endian (dcmconv +tb): the pixel data is
# OW, so each 16-bit word is swapped and the low word of a sample comes first.
cat > dose-rows.dump <<'DUMP'
(0002,0010) UI =LittleEndianExplicit
(0008,0016) UI =RTDoseStorage
(0008,0018) UI [1.2.276.0.7230010.3.1.4.99]
(0008,0060) CS [RTDOSE]
(0020,0032) DS [-10\-20\30]
(0020,0037) DS [1\0\0\0\1\0]
(0028,0002) US 1
(0028,0004) CS [MONOCHROME2]
(0028,0008) IS [1]
(0028,0009) AT (3004,000c)
(0028,0010) US 8
(0028,0011) US 16
(0028,0030) DS [2.5\2.5]
(0028,0100) US 32
(0028,0101) US 32
(0028,0102) US 31
(0028,0103) US 0
(3004,0002) CS [GY]
(3004,0004) CS [PHYSICAL]
(3004,000a) CS [PLAN]
(3004,000c) DS [0]
(3004,000e) DS [0.001]
(7fe0,0010) OW =dose-rows.raw
DUMP
dump2dcm dose-rows.dump dose-rows.dcm
dcmconv +tb dose-rows.dcm "$here/rtdose-big-endian.dcm"
# The same dose as other writers put it in big endian: each 32-bit sample swapped whole,
# its high word first (bytes 3 2 1 0 of the value).
sed 's/=dose-rows.raw/=dose-words.raw/' dose-rows.dump > dose-words.dump
dump2dcm dose-words.dump dose-words.dcm
dcmconv +tb dose-words.dcm "$here/rtdose-big-endian-whole-samples.dcm"
