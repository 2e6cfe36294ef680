#!/usr/bin/env python3
"""Draws the application icon MAINICON and writes it as an ICO and as hicolor PNGs.

The picture is a rounded dark-blue tile holding three rows of a check list: a check box and a
label bar per row, the first and last rows ticked. The ICO holds exactly one 32x32 image at
24 bits per pixel with a 1-bit AND mask, because that is the one format the window shell loads.
The 32-pixel PNG carries the same pixels, with the mask turned into full or no transparency. The
larger PNGs are drawn from the same design at their own size: the tile, the boxes, the tick and
the label bars are shapes in the 32-unit design square, sampled several times in every pixel and
given soft edges, so that a 256-pixel icon is as sharp as a 32-pixel one instead of a blocky
enlargement.

The outputs are committed next to this script, so a build never needs Python. Run it again
after changing the picture:  python3 resources/icon/make_icon.py
An optional argument names another folder to write into; the tests use it to check that the
committed files are what this script draws.
"""

import os
import struct
import sys
import zlib

Size = 32
AppId = "org.varnok.dmflags"
PngSizes = (32, 64, 128, 256)

TileRadius = 6
OutlineColour = (0x0A, 0x16, 0x33)
TileTopColour = (0x27, 0x4A, 0x8C)
TileBottomColour = (0x15, 0x2B, 0x5C)
HighlightColour = (0x4A, 0x6F, 0xB5)
BoxEdgeColour = (0xB8, 0xC6, 0xDE)
BoxFillColour = (0xF5, 0xF8, 0xFD)
TickColour = (0x1E, 0x8E, 0x3A)
LabelColour = (0x9D, 0xB4, 0xDA)

# Each row: top edge of its check box, whether it is ticked, and the right end of its label bar.
Rows = ((4, True, 27), (13, False, 24), (22, True, 26))
BoxLeft = 4
BoxSize = 7
LabelLeft = 14

# The tick inside the 5x5 interior of a box, one text row per pixel row.
TickPattern = (
    "....#",
    "...##",
    "#.##.",
    "###..",
    ".#...",
)


def InsideRoundedSquare(x, y, inset, radius):
    """Tells whether the centre of pixel (x, y) lies in the rounded square shrunk by inset."""
    px, py = x + 0.5, y + 0.5
    low, high = inset + radius, Size - inset - radius
    cx = min(max(px, low), high)
    cy = min(max(py, low), high)
    return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2


def Blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def DrawPicture():
    """Returns rows top to bottom of (r, g, b) pixels, and rows of opaque flags."""
    colours = [[(0, 0, 0)] * Size for _ in range(Size)]
    opaque = [[False] * Size for _ in range(Size)]
    for y in range(Size):
        for x in range(Size):
            if not InsideRoundedSquare(x, y, 0, TileRadius):
                continue
            opaque[y][x] = True
            if not InsideRoundedSquare(x, y, 1, TileRadius - 1):
                colours[y][x] = OutlineColour
            elif not InsideRoundedSquare(x, y - 1, 1, TileRadius - 1):
                # The row just inside the top edge catches light, so the tile reads as raised.
                colours[y][x] = HighlightColour
            else:
                colours[y][x] = Blend(TileTopColour, TileBottomColour, y / (Size - 1))

    for top, ticked, labelRight in Rows:
        for y in range(top, top + BoxSize):
            for x in range(BoxLeft, BoxLeft + BoxSize):
                edge = y in (top, top + BoxSize - 1) or x in (BoxLeft, BoxLeft + BoxSize - 1)
                colours[y][x] = BoxEdgeColour if edge else BoxFillColour
        if ticked:
            for dy, line in enumerate(TickPattern):
                for dx, mark in enumerate(line):
                    if mark == "#":
                        colours[top + 1 + dy][BoxLeft + 1 + dx] = TickColour
        labelTop = top + 2
        for y in range(labelTop, labelTop + 3):
            for x in range(LabelLeft, labelRight + 1):
                colours[y][x] = LabelColour
    return colours, opaque


# The tick as a stroke through the interior of a box (interior units, 0..5), for the sizes that
# are drawn as shapes rather than pixels.
TickStroke = ((0.55, 2.55), (1.6, 4.0), (4.6, 0.45))
TickWidth = 1.25
# Samples per pixel along each axis when a larger size is drawn from the shapes.
Subsamples = 4


def InsideRoundedSquareAt(u, v, inset, radius):
    """Tells whether the design point (u, v) lies in the rounded square shrunk by inset."""
    low, high = inset + radius, Size - inset - radius
    cu = min(max(u, low), high)
    cv = min(max(v, low), high)
    return (u - cu) ** 2 + (v - cv) ** 2 <= radius ** 2


def DistanceToSegment(u, v, a, b):
    (au, av), (bu, bv) = a, b
    du, dv = bu - au, bv - av
    t = max(0.0, min(1.0, ((u - au) * du + (v - av) * dv) / (du * du + dv * dv)))
    pu, pv = au + t * du, av + t * dv
    return ((u - pu) ** 2 + (v - pv) ** 2) ** 0.5


def ColourAt(u, v):
    """The design's colour at point (u, v) of the 32-unit square, or None outside the tile."""
    if not InsideRoundedSquareAt(u, v, 0, TileRadius):
        return None
    for top, ticked, labelRight in Rows:
        if BoxLeft <= u < BoxLeft + BoxSize and top <= v < top + BoxSize:
            if not (BoxLeft + 1 <= u < BoxLeft + BoxSize - 1 and top + 1 <= v < top + BoxSize - 1):
                return BoxEdgeColour
            if ticked:
                iu, iv = u - BoxLeft - 1, v - top - 1
                near = min(DistanceToSegment(iu, iv, TickStroke[i], TickStroke[i + 1])
                           for i in range(len(TickStroke) - 1))
                if near <= TickWidth / 2:
                    return TickColour
            return BoxFillColour
        labelTop = top + 2
        if LabelLeft <= u < labelRight + 1 and labelTop <= v < labelTop + 3:
            return LabelColour
    if not InsideRoundedSquareAt(u, v, 1, TileRadius - 1):
        return OutlineColour
    if not InsideRoundedSquareAt(u, v - 1, 1, TileRadius - 1):
        return HighlightColour
    return Blend(TileTopColour, TileBottomColour, min(max((v - 0.5) / (Size - 1), 0.0), 1.0))


def DrawPictureAt(size):
    """Draws the design at size pixels: rows of (r, g, b, alpha), each pixel the mean of its
    samples, with the colour weighted by coverage so that edges blend into transparency."""
    pixels = []
    step = Size / size / Subsamples
    for y in range(size):
        row = []
        for x in range(size):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(Subsamples):
                for sx in range(Subsamples):
                    colour = ColourAt((x * Subsamples + sx + 0.5) * step, (y * Subsamples + sy + 0.5) * step)
                    if colour is None:
                        continue
                    covered += 1
                    for i in range(3):
                        total[i] += colour[i]
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                alpha = round(255 * covered / (Subsamples * Subsamples))
                row.append(tuple(round(c / covered) for c in total) + (alpha,))
        pixels.append(row)
    return pixels


def IcoBytes(colours, opaque):
    xorRowBytes = (Size * 3 + 3) // 4 * 4
    andRowBytes = (Size + 31) // 32 * 4
    xorData = bytearray()
    andData = bytearray()
    # Both bitmaps are stored bottom-up.
    for y in reversed(range(Size)):
        row = bytearray()
        for x in range(Size):
            r, g, b = colours[y][x] if opaque[y][x] else (0, 0, 0)
            row += bytes((b, g, r))
        row += bytes(xorRowBytes - len(row))
        xorData += row
        bits = bytearray(andRowBytes)
        for x in range(Size):
            if not opaque[y][x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        andData += bits
    imageSize = len(xorData) + len(andData)
    header = struct.pack("<IiiHHIIiiII", 40, Size, Size * 2, 1, 24, 0, imageSize, 0, 0, 0, 0)
    image = header + xorData + andData
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", Size, Size, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def PngChunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def PngBytes(pixels):
    """A PNG of rows of (r, g, b, alpha) pixels."""
    size = len(pixels)
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + PngChunk(b"IHDR", header)
            + PngChunk(b"IDAT", zlib.compress(bytes(raw), 9)) + PngChunk(b"IEND", b""))


def PixelsAt(colours, opaque, size):
    """The picture at size pixels: the drawn pixels themselves at the design size, the shapes
    drawn afresh at every larger one."""
    if size == Size:
        return [[colours[y][x] + ((255,) if opaque[y][x] else (0,)) if opaque[y][x] else (0, 0, 0, 0)
                 for x in range(Size)] for y in range(Size)]
    return DrawPictureAt(size)


def Write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def Main():
    here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    colours, opaque = DrawPicture()
    Write(os.path.join(here, "MAINICON.ico"), IcoBytes(colours, opaque))
    for size in PngSizes:
        folder = os.path.join(here, "hicolor", f"{size}x{size}", "apps")
        Write(os.path.join(folder, AppId + ".png"), PngBytes(PixelsAt(colours, opaque, size)))


if __name__ == "__main__":
    Main()
