#!/usr/bin/env python3
"""Writes the byte-built seeds of the reader fuzz targets (bmp/, tiff/) and, with
ImageMagick's convert, the GIF seeds (gif/). Run from this folder:
    python3 make-reader-seeds.py
The seeds are small on purpose: the fuzzer mutates them thousands of times a second.
The other seeds of the reader targets are the picturefile target's seeds without their
first byte (which chooses the extension there):
    tail -c +2 picturefile/png > png/png"""
import struct
import subprocess
import zlib


def bmp(width, height, bits, pixels, compression=0, palette=b"", masks=b"", header_size=40,
        colours_used=0):
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                       len(pixels), 2835, 2835, colours_used, 0)
    info += b"\0" * (header_size - 40)
    offset = 14 + len(info) + len(masks) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + masks + palette + pixels


def palette(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# 32 bits a pixel with bit fields: 10-10-10 colours, and one whose red mask takes all bits.
row = b"".join(struct.pack("<I", (x * 0x3FF // 3) << 20 | 0x155 << 10 | 0x2AA)
               for x in range(4))
write("bmp/bitfields-32-10-10-10",
      bmp(4, 3, 32, row * 3, 3, masks=struct.pack("<III", 0x3FF00000, 0xFFC00, 0x3FF)))
write("bmp/bitfields-32-mask-all-ones",
      bmp(4, 3, 32, row * 3, 3, masks=struct.pack("<III", 0xFFFFFFFF, 0xFF00, 0xFF)))
# Run-length data: RLE8 with an absolute run, a delta and an early end; RLE4 alternating.
rle8 = bytes([3, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 1, 4, 1, 0, 1])
write("bmp/rle8-delta", bmp(5, 4, 8, rle8, 1, palette([(0, 0, 0), (255, 0, 0), (0, 0, 255)]),
                            colours_used=3))
rle4 = bytes([5, 0x12, 0, 0, 5, 0x21, 0, 0, 0, 3, 0x12, 0x30, 0, 0, 0, 1])
write("bmp/rle4", bmp(5, 3, 4, rle4, 2, palette([(0, 0, 0), (255, 255, 0), (0, 255, 0),
                                                  (9, 9, 9)]), colours_used=4))
# 8 bits a pixel with two colours in the table and pixels that name others.
write("bmp/palette-short-8bit", bmp(4, 2, 8, bytes([0, 1, 7, 200, 1, 0, 255, 2]), 0,
                                    palette([(10, 20, 30), (200, 100, 50)]), colours_used=2))


def tiff(width, height, bits, samples, photometric, strips, compression=1, extra=()):
    """A little-endian TIFF with the strips after the directory."""
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits),
               (259, 3, 1, compression), (262, 3, 1, photometric), (273, 4, len(strips), 0),
               (277, 3, 1, samples), (278, 4, 1, max(1, height // len(strips))),
               (279, 4, len(strips), 0)] + list(extra)
    entries.sort()
    directory_size = 2 + 12 * len(entries) + 4
    arrays = 8 + directory_size
    data_at = arrays + 8 * len(strips)
    offsets, at = [], data_at
    for s in strips:
        offsets.append(at)
        at += len(s)
    out = bytearray(b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, kind, count, value in entries:
        if tag == 273:
            value = offsets[0] if count == 1 else arrays
        if tag == 279:
            value = len(strips[0]) if count == 1 else arrays + 4 * len(strips)
        packed = struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value)
        out += struct.pack("<HHI", tag, kind, count) + packed
    out += struct.pack("<I", 0)
    out += b"".join(struct.pack("<I", o) for o in offsets)
    out += b"".join(struct.pack("<I", len(s)) for s in strips)
    return bytes(out) + b"".join(strips)


write("tiff/rgb-two-strips", tiff(3, 2, 8, 3, 2, [bytes(range(9)), bytes(range(9, 18))]))
write("tiff/grey-deflate", tiff(4, 4, 8, 1, 1, [zlib.compress(bytes(range(0, 256, 16)))], 8))
# The picture of the memory report: a one-row picture of 134,217,731 pixels in 199 bytes.
claim = tiff(134217731, 1, 8, 1, 1, [b"\0" * 8], 1)
write("tiff/claims-134-megapixels", claim + b"\0" * max(0, 199 - len(claim)))

# GIF by another program: interlaced, transparent, and two frames that restore the background.
subprocess.run(["convert", "-size", "7x5", "gradient:red-blue", "-interlace", "GIF",
                "gif/interlaced.gif"], check=True)
subprocess.run(["convert", "-size", "6x4", "xc:none", "-fill", "green", "-draw",
                "point 2,2", "gif/transparent.gif"], check=True)
subprocess.run(["convert", "-dispose", "Background", "-delay", "10", "-size", "5x5",
                "xc:yellow", "-page", "+1+1", "-size", "3x3", "xc:black", "-loop", "0",
                "gif/two-frames.gif"], check=True)
