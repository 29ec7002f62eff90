#!/bin/sh
# Makes a folder of hostile picture files for trying the program by hand (browse, preview,
# viewer, print to PDF):  scripts/hostile-folder.sh FOLDER
# For each of the 29 extensions: a good picture, one cut at half, one with random bytes over
# its middle third and an empty one; then bombs (huge claimed sizes, zlib streams that inflate
# to gigabytes) and odd names (quotes, a leading dash, a newline, 250 bytes, byte 0xff, a
# symbolic-link loop, a link back to the folder above, a fifo, a folder with a picture
# extension, an unreadable file).
# Needs Debian's imagemagick and python3. Run it as root; the unreadable file only stops a
# user other than root.
set -eu
folder=${1:?usage: hostile-folder.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$folder/good" "$folder/truncated" "$folder/corrupt" "$folder/empty" \
    "$folder/bombs" "$folder/names"
cd "$folder"

# Good pictures: ImageMagick writes what it can; the rest are put together below.
convert=/usr/bin/convert
picture() { "$convert" -size 96x64 gradient:red-blue -fill yellow -draw 'circle 48,32 48,12' \
    "$@"; }
for ext in jpg jpeg jif; do picture "JPEG:good/good.$ext"; done
for ext in bmp dib; do picture "BMP3:good/good.$ext"; done
picture -colors 16 -type palette -compress RLE BMP3:good/good.rle
picture good/good.png
picture good/good.gif
picture PCX:good/good.pcx
picture DCX:good/good.dcx
for ext in tif tiff; do picture "TIFF:good/good.$ext"; done
for ext in fax g3n g3f; do picture "FAX:good/good.$ext"; done
for ext in tga targa vda icb vst; do picture "TGA:good/good.$ext"; done
picture JP2:good/good.jp2
for ext in j2k jpc j2c; do picture "J2K:good/good.$ext"; done
picture PSD:good/good.psd
cp "$here/../tests/data/dicom/palette-colour.dcm" good/good.dcm

python3 - <<'PY'
import os, random, struct, zlib

def put(name, data):
    with open(name, 'wb') as f:
        f.write(data)

# Alias PIX: big-endian header, then runs of (count, blue, green, red).
w, h = 96, 64
put('good/good.pix', struct.pack('>5H', w, h, 0, 0, 24) +
    b''.join(bytes([w // 2, 0, 0, 255, w // 2, 255, 0, 0]) for _ in range(h)))

# A placeable Windows metafile and an enhanced metafile, each a red rectangle.
records = b''.join(struct.pack('<IH', 3 + len(p), fn) + struct.pack('<%dh' % len(p), *p)
                   for fn, p in [(0x020B, (0, 0)), (0x020C, (h, w)), (0x02FC, (0, 0xFF, 0, 0)),
                                 (0x012D, (0,)), (0x041B, (h, w // 2, 0, 0)), (0, ())])
header = struct.pack('<HHHIHIH', 1, 9, 0x300, 9 + len(records) // 2, 1, 7, 0)
placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, w, h, 96, 0)
check = 0
for i in range(10):
    check ^= struct.unpack_from('<H', placeable, 2 * i)[0]
put('good/good.wmf', placeable + struct.pack('<H', check) + header + records)
records = (struct.pack('<6I', 39, 24, 1, 0, 0xFF, 0) + struct.pack('<3I', 37, 12, 1) +
           struct.pack('<6I', 43, 24, 0, 0, w // 2, h) + struct.pack('<5I', 14, 20, 0, 16, 20))
emf = struct.pack('<10I', 1, 88, 0, 0, w - 1, h - 1, 0, 0, w * 2540 // 96, h * 2540 // 96)
emf += struct.pack('<4IHH3I4I', 0x464D4520, 0x10000, 88 + len(records), 5, 2, 0, 0, 0, 0,
                   960, 960, 254, 254)
put('good/good.emf', emf + records)

# Damaged copies of every good picture.
random.seed(1)
for name in sorted(os.listdir('good')):
    data = open('good/' + name, 'rb').read()
    put('truncated/' + name.replace('good', 'truncated'), data[:len(data) // 2])
    third = len(data) // 3
    noise = bytes(random.randrange(256) for _ in range(third))
    put('corrupt/' + name.replace('good', 'corrupt'), data[:third] + noise + data[2 * third:])
    put('empty/' + name.replace('good', 'empty'), b'')

def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

def deflated(size):
    # size zero bytes (in a PNG: rows of filter 0, black), compressed a megabyte at a time.
    z, out, block = zlib.compressobj(9), [], b'\0' * (1 << 20)
    for _ in range(size >> 20):
        out.append(z.compress(block))
    out.append(z.compress(b'\0' * (size & ((1 << 20) - 1))))
    return b''.join(out) + z.flush()

def png(width, height, idat, extra=b''):
    ihdr = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra + chunk(b'IDAT', idat) +
            chunk(b'IEND', b''))

# 17,000 x 17,000 RGB, under 1 MB on disk, 867 MB of rows.
side = 17000
put('bombs/png-17000x17000.png', png(side, side, deflated(side * (3 * side + 1))))
# 16 x 16 whose pixel stream and colour profile each inflate to a gigabyte.
put('bombs/png-16x16-idat-inflates-to-1GB.png', png(16, 16, deflated(1 << 30)))
put('bombs/png-16x16-iccp-inflates-to-1GB.png',
    png(16, 16, zlib.compress(b'\0' * 16 * 49), chunk(b'iCCP', b'p\0\0' + deflated(1 << 30))))
# A JPEG header claiming 65,000 x 65,000 with a few bytes of scan.
sof = struct.pack('>BHHB', 8, 65000, 65000, 3) + b''.join(bytes([i, 0x11, 0]) for i in (1, 2, 3))
sos = bytes([3]) + b''.join(bytes([i, 0]) for i in (1, 2, 3)) + bytes([0, 63, 0])
put('bombs/jpeg-claiming-65000x65000.jpg',
    b'\xff\xd8\xff\xc0' + struct.pack('>H', 2 + len(sof)) + sof + b'\xff\xda' +
    struct.pack('>H', 2 + len(sos)) + sos + b'\0' * 64 + b'\xff\xd9')
# A GIF whose logical screen is 65,535 x 65,535 around one 1 x 1 image.
put('bombs/gif-screen-65535x65535.gif',
    b'GIF89a' + struct.pack('<HHBBB', 65535, 65535, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff' +
    b',' + struct.pack('<HHHHB', 0, 0, 1, 1, 0) + b'\x02\x02\x44\x01\x00;')

def tiff(width, height, compression, strip):
    longs = [(256, width), (257, height), (273, 8), (278, height), (279, len(strip))]
    shorts = [(258, 8), (259, compression), (262, 1), (277, 1)]
    entries = sorted([struct.pack('<HHII', tag, 4, 1, v) for tag, v in longs] +
                     [struct.pack('<HHIHH', tag, 3, 1, v, 0) for tag, v in shorts])
    ifd = struct.pack('<H', len(entries)) + b''.join(entries) + b'\0\0\0\0'
    return b'II*\0' + struct.pack('<I', 8 + len(strip)) + strip + ifd

put('bombs/tiff-claiming-100000x100000.tif', tiff(100000, 100000, 1, b'\0' * 64))
put('bombs/tiff-64x64-strip-inflates-to-1GB.tif', tiff(64, 64, 8, deflated(1 << 30)))

# Odd names.
good = open('good/good.jpg', 'rb').read()
for name in ['with  spaces .jpg', 'it\'s "quoted".jpg', '-leading-dash.jpg', 'new\nline.jpg',
             'a' * 246 + '.jpg', 'UPPER CASE.JPG']:
    put('names/' + name, good)
put(b'names/not-utf8-\xff.jpg', good)
os.symlink('loop-b.jpg', 'names/loop-a.jpg')
os.symlink('loop-a.jpg', 'names/loop-b.jpg')
os.symlink('self.jpg', 'names/self.jpg')
os.symlink('..', 'names/folder-loop')
os.mkfifo('names/x.jpg')
os.mkdir('names/y.png')
put('names/unreadable.jpg', good)
os.chmod('names/unreadable.jpg', 0)
PY
