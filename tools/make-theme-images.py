#!/usr/bin/env python3
"""Draws the default theme's generated images: the window shadow "public/bk_shadow.png" that
every shadowed skinned window paints round its content (a nine-part image with corners of 30
pixels, the content inset by the shadow padding of 14).
Usage: tools/make-theme-images.py resources/themes/default"""
import math
import os
import struct
import sys
import zlib

SIZE = 64         # 30-pixel corners and a middle of 4
PADDING = 14      # where the window's content begins
RADIUS = 4        # the content's rounded corner, for the shadow's inner edge
DEPTH = 0x58      # the alpha of the shadow at the content's edge


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_rgba(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def shadow_pixel(x, y):
    # Distance from the pixel's centre to the content's rounded rectangle.
    inner = (PADDING + RADIUS, SIZE - PADDING - RADIUS)
    cx = min(max(x + 0.5, inner[0]), inner[1])
    cy = min(max(y + 0.5, inner[0]), inner[1])
    distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy) - RADIUS
    if distance <= 0:
        return (0, 0, 0, 0)  # under the content
    fade = max(0.0, 1.0 - distance / PADDING)
    return (0, 0, 0, int(round(DEPTH * fade * fade)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], "public")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "bk_shadow.png"), "wb") as out:
        out.write(png_rgba(SIZE, SIZE, shadow_pixel))


if __name__ == "__main__":
    main()
