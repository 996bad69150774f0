#!/usr/bin/env python3
"""Draws the default theme's generated images: the window shadow "public/bk_shadow.png" that
every shadowed skinned window paints round its content (a nine-part image with corners of 30
pixels, the content inset by the shadow padding of 14); the install-path dialog's panel
"setup/bg.png" (a nine-part image with corners of 12), its blue and yellow buttons and the
close button's cross in "public/".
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


def rounded_rect_pixel(width, height, radius, fill, border=None, border_width=1.0):
    """A rounded rectangle filling the image, anti-aliased at its edge, with an optional border."""
    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        cx = min(max(px, radius), width - radius)
        cy = min(max(py, radius), height - radius)
        outside = math.hypot(px - cx, py - cy) - radius  # < 0 inside the rounded edge
        coverage = min(1.0, max(0.0, 0.5 - outside))
        if coverage <= 0:
            return (0, 0, 0, 0)
        colour = fill
        if border is not None and -outside < border_width:
            colour = border
        return (colour[0], colour[1], colour[2], int(round(colour[3] * coverage)))
    return pixel


def vertical_gradient(pixel, height, top, bottom):
    """Shades a pixel function's colour from `top` at the first row to `bottom` at the last."""
    def shaded(x, y):
        r, g, b, a = pixel(x, y)
        if a == 0:
            return (0, 0, 0, 0)
        t = y / max(1, height - 1)
        mix = [int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3)]
        if (r, g, b) != (255, 255, 255):
            return (r, g, b, a)  # the border keeps its colour
        return (mix[0], mix[1], mix[2], a)
    return shaded


def button(width, height, top, bottom, edge):
    base = rounded_rect_pixel(width, height, 8, (255, 255, 255, 255), edge + (255,), 1.0)
    return width, height, vertical_gradient(base, height, top, bottom)


def cross_pixel(size, colour, thickness):
    """An anti-aliased x across the middle of a square image with a margin of a quarter."""
    margin = size / 4.0
    a = (margin, margin)
    b = (size - margin, size - margin)
    c = (size - margin, margin)
    d = (margin, size - margin)

    def distance(px, py, p, q):
        dx, dy = q[0] - p[0], q[1] - p[1]
        t = max(0.0, min(1.0, ((px - p[0]) * dx + (py - p[1]) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - p[0] - t * dx, py - p[1] - t * dy)

    def pixel(x, y):
        px, py = x + 0.5, y + 0.5
        near = min(distance(px, py, a, b), distance(px, py, c, d))
        coverage = min(1.0, max(0.0, thickness / 2.0 + 0.5 - near))
        return (colour[0], colour[1], colour[2], int(round(255 * coverage)))
    return pixel


def write_png(path, width, height, pixel):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png_rgba(width, height, pixel))


def draw_setup_images(theme):
    public = os.path.join(theme, "public")
    # The panel: warm white with a light border; stretched as a nine-part image.
    write_png(os.path.join(theme, "setup", "bg.png"), 48, 48,
              rounded_rect_pixel(48, 48, 12, (250, 248, 243, 255), (214, 207, 192, 255), 1.0))
    blue = ((74, 144, 232), (44, 110, 204), (34, 92, 178))
    blue_hot = ((102, 166, 242), (62, 130, 222), (40, 104, 192))
    yellow = ((255, 214, 102), (240, 176, 48), (196, 138, 28))
    yellow_hot = ((255, 226, 140), (248, 192, 72), (206, 150, 36))
    for name, (width, height), colours in (
            ("img_btn_blue_100x40_normal.png", (100, 40), blue),
            ("img_btn_blue_100x40_hovered.png", (100, 40), blue_hot),
            ("img_btn_yellow_388x84_normal.png", (388, 84), yellow),
            ("img_btn_yellow_388x84_hovered.png", (388, 84), yellow_hot)):
        write_png(os.path.join(public, name), *button(width, height, *colours))
    write_png(os.path.join(public, "btn_close_normal.png"), 24, 24, cross_pixel(24, (120, 120, 120), 2.0))
    write_png(os.path.join(public, "btn_close_hovered.png"), 24, 24, cross_pixel(24, (40, 40, 40), 2.0))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.join(sys.argv[1], "public")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "bk_shadow.png"), "wb") as out:
        out.write(png_rgba(SIZE, SIZE, shadow_pixel))
    draw_setup_images(sys.argv[1])


if __name__ == "__main__":
    main()
