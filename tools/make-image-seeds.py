#!/usr/bin/env python3
"""Writes the seed corpus of the image-decoding fuzz target: small PNG files (RGBA, palette
with transparency, interlaced grey) and a two-frame GIF with delays, all made here from
scratch. Usage: tools/make-image-seeds.py tests/fuzz_corpus/image_decode"""
import os
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, color_type, rows, extra=b"", interlace=0, pixel_bytes=1):
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, interlace)
    if not interlace:
        raw = b"".join(b"\x00" + row for row in rows)
    else:  # Adam7: seven passes, each a small image of its own rows
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                pixels = [rows[y][x * pixel_bytes:(x + 1) * pixel_bytes] for x in range(x0, width, dx)]
                if pixels:
                    raw += b"\x00" + b"".join(pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def lzw_uncompressed(indexes, min_code_size=2):
    """Codes of 3 bits with a clear code before every two pixels, so the table never grows."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    codes = []
    for i in range(0, len(indexes), 2):
        codes.append(clear)
        codes.extend(indexes[i:i + 2])
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks) + b"\x00"


def gif(width, height, frames):
    data = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x81, 0, 0)
    data += bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])  # four colours
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for indexes, delay, transparent in frames:
        flags = 0x01 if transparent is not None else 0
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, flags, delay, transparent or 0, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data += lzw_uncompressed(indexes)
    return data + b"\x3B"


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "rgba.png": png(2, 2, 6, [b"\xff\x00\x00\xff\x00\xff\x00\x80", b"\x00\x00\xff\x00\xff\xff\xff\xff"]),
        "palette.png": png(2, 2, 3, [b"\x00\x01", b"\x01\x00"],
                           chunk(b"PLTE", b"\xff\x00\x00\x00\x00\xff") + chunk(b"tRNS", b"\x80")),
        "grey-interlaced.png": png(3, 3, 0, [b"\x00\x80\xff"] * 3, interlace=1),
        "two-frames.gif": gif(2, 2, [([1, 1, 1, 1], 10, None), ([2, 0, 0, 3], 25, 0)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
