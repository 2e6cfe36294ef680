#!/usr/bin/env python3
"""Checks that the larger hicolor icons are drawn at their own size, not enlarged from 32 pixels.

An enlargement by whole pixels shows as blocks: every scale-by-scale square of the larger image
is one colour, the colour of the 32-pixel image's pixel. A picture drawn at its own size has
edges that fall inside such squares and soft (partly transparent) outer edges.
  check_icon_sizes.py HICOLOR_FOLDER APP_ID
"""

import os
import struct
import sys
import zlib


def ReadPng(path):
    """Rows of (r, g, b, alpha) of an 8-bit RGBA PNG without row filters."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                raise ValueError(f"{path}: not 8-bit RGBA")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4 + 1
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError(f"{path}: row {y} uses a filter this check does not read")
        rows.append([tuple(line[1 + x * 4:5 + x * 4]) for x in range(width)])
    return rows


def Main():
    folder, app_id = sys.argv[1], sys.argv[2]
    base = ReadPng(os.path.join(folder, "32x32", "apps", app_id + ".png"))
    failures = []
    for size in (64, 128, 256):
        image = ReadPng(os.path.join(folder, f"{size}x{size}", "apps", app_id + ".png"))
        if len(image) != size or len(image[0]) != size:
            failures.append(f"{size}: the image is {len(image[0])}x{len(image)}")
            continue
        scale = size // 32
        enlarged = all(image[y][x] == base[y // scale][x // scale] for y in range(size) for x in range(size))
        soft = sum(1 for row in image for pixel in row if 0 < pixel[3] < 255)
        print(f"{size}x{size}: enlarged from 32 pixels: {enlarged}; partly transparent edge pixels: {soft}")
        if enlarged:
            failures.append(f"{size}: the image is the 32-pixel one enlarged by whole pixels")
        if soft < size // 2:
            failures.append(f"{size}: only {soft} partly transparent pixels: the tile's edge is stepped")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(Main())
