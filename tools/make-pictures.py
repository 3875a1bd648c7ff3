#!/usr/bin/env python3
"""Draws the program's icon (picture 1, 32 x 32) and the about box's logo
(picture 4, 65 x 54) as 16-colour PNG files into setup/ui/qt/pictures/, and
as the bitmaps and the icon file the Win32 windows load into
setup/ui/win32/pictures/.

Run it again after changing a drawing; the files are kept in the
repository so the build needs no Python."""
import os
import struct
import zlib

# The 16 colours of the classic palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, TEAL, SILVER, GREY, YELLOW, BLUE, CYAN, WHITE = 0, 4, 6, 7, 8, 11, 12, 14, 15


def write_png(path, pixels):
    height, width = len(pixels), len(pixels[0])
    rows = b""
    for row in pixels:
        packed = bytearray([0])
        for x in range(0, width, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < width else 0
            packed.append((hi << 4) | lo)
        rows += bytes(packed)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c) for c in PALETTE))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def dib(pixels, mask_rows):
    """A 16-colour device-independent bitmap: header, palette, rows from the
    bottom up (each padded to 4 bytes), and for an icon its AND mask after."""
    height, width = len(pixels), len(pixels[0])
    rows = b""
    for row in reversed(pixels):
        packed = bytearray()
        for x in range(0, width, 2):
            packed.append((row[x] << 4) | (row[x + 1] if x + 1 < width else 0))
        rows += bytes(packed) + b"\0" * (-len(packed) % 4)
    mask = b""
    if mask_rows:
        stride = ((width + 31) // 32) * 4
        mask = b"\0" * (stride * height)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, width, height * (2 if mask_rows else 1), 1, 4, 0,
                         len(rows) + len(mask), 0, 0, 16, 0)
    palette = b"".join(bytes((b, g, r, 0)) for (r, g, b) in PALETTE)
    return header + palette + rows + mask


def write_bmp(path, pixels):
    body = dib(pixels, False)
    offset = 14 + 40 + 16 * 4
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)


def write_ico(path, pixels):
    height, width = len(pixels), len(pixels[0])
    body = dib(pixels, True)
    entry = struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(body), 6 + 16)
    with open(path, "wb") as f:
        f.write(struct.pack("<HHH", 0, 1, 1) + entry + body)


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def cylinder(img, left, top, width, height, body, rim, shade):
    """A database drum: an elliptic top, a body with two bands, an outline."""
    rx = width / 2.0
    ry = max(2.0, width / 6.0)
    cx = left + rx - 0.5
    top_cy = top + ry
    bottom_cy = top + height - ry - 1
    for y in range(top, top + height):
        for x in range(left, left + width):
            inside_body = top_cy <= y <= bottom_cy and left <= x < left + width
            inside_bottom = in_ellipse(x, y, cx, bottom_cy, rx, ry)
            inside_top = in_ellipse(x, y, cx, top_cy, rx, ry)
            if inside_top:
                img[y][x] = rim
            elif inside_body or inside_bottom:
                img[y][x] = shade if x > cx + rx * 0.45 else body
    # outline, from the drum's shape as drawn so far
    mask = {(x, y) for y in range(top, top + height) for x in range(left, left + width)
            if img[y][x] in (body, rim, shade)}
    for (x, y) in mask:
        if any((x + dx, y + dy) not in mask for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            img[y][x] = NAVY
    for band in (1, 2):
        band_cy = top_cy + (bottom_cy - top_cy) * band / 3.0
        for x in range(left + 1, left + width - 1):
            t = (x - cx) / rx
            y = int(round(band_cy + ry * (1 - t * t) ** 0.5))
            if top <= y < top + height and img[y][x] in (body, shade):
                img[y][x] = NAVY
    # the top's rim
    for x in range(left, left + width):
        t = (x - cx) / rx
        if abs(t) <= 1:
            y = int(round(top_cy + ry * (1 - t * t) ** 0.5))
            if top <= y < top + height:
                img[y][x] = NAVY


def sheet(img, left, top, width, height):
    """A script page with text lines."""
    for y in range(top, top + height):
        for x in range(left, left + width):
            border = y in (top, top + height - 1) or x in (left, left + width - 1)
            img[y][x] = BLACK if border else WHITE
    for y in range(top + 2, top + height - 2, 2):
        for x in range(left + 2, left + width - 2 - (y % 3)):
            img[y][x] = BLUE


def letter_z(img, left, top, size, colour, stroke):
    for y in range(top, top + size):
        for x in range(left, left + size):
            u, v = x - left, y - top
            if v < stroke or v >= size - stroke:
                img[y][x] = colour
            elif abs((size - 1 - u) - v) < stroke * 0.8:
                img[y][x] = colour


def icon():
    img = canvas(32, 32, SILVER)
    cylinder(img, 2, 1, 20, 26, CYAN, WHITE, TEAL)
    sheet(img, 18, 14, 12, 16)
    return img


def logo():
    img = canvas(65, 54, WHITE)
    for y in range(2, 52):
        for x in range(2, 40):
            img[y][x] = NAVY
    letter_z(img, 7, 9, 28, YELLOW, 5)
    cylinder(img, 42, 10, 20, 34, CYAN, WHITE, TEAL)
    for x in range(2, 63):
        img[52][x] = GREY
    return img


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "setup", "ui", "qt", "pictures")
    os.makedirs(out, exist_ok=True)
    write_png(os.path.join(out, "1.png"), icon())
    write_png(os.path.join(out, "4.png"), logo())
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "setup", "ui", "win32", "pictures")
    os.makedirs(out, exist_ok=True)
    write_ico(os.path.join(out, "1.ico"), icon())
    write_bmp(os.path.join(out, "1.bmp"), icon())
    write_bmp(os.path.join(out, "4.bmp"), logo())


if __name__ == "__main__":
    main()
