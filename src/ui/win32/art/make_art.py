#!/usr/bin/env python3
"""Draws the installer's own artwork: icon 100 (a parcel, 32x32 and 16x16)
and bitmap 101 (the side panel of the dialogs). 4 bits per pixel keeps both
small. Run from this folder; the outputs are committed."""
import struct

# 16-colour palette (B, G, R, 0): dark to light blue, parcel browns, white.
PALETTE = [
    (0x40, 0x18, 0x10), (0x58, 0x24, 0x14), (0x70, 0x30, 0x18), (0x88, 0x3c, 0x1c),
    (0xa0, 0x4c, 0x20), (0xb8, 0x5c, 0x28), (0xcc, 0x70, 0x34), (0xdc, 0x88, 0x48),
    (0x20, 0x50, 0x90), (0x30, 0x70, 0xb8), (0x48, 0x90, 0xd8), (0x80, 0xc0, 0xf0),
    (0xff, 0xff, 0xff), (0x00, 0x00, 0x00), (0xe8, 0xe8, 0xe8), (0x10, 0x30, 0x60),
]


def parcel(w, h, x0, y0, s):
    """Pixels of a parcel of size s at (x0, y0): colour index or None."""
    px = {}
    top = s // 3
    for y in range(s):
        for x in range(s):
            if y < top:  # lid, drawn as a lighter band
                c = 11 if (x + y) % 7 else 10
            else:
                c = 10 if x < s // 2 else 9
            if x in (0, s - 1) or y in (0, top, s - 1):
                c = 15
            if abs(x - s // 2) <= max(1, s // 16):  # tape
                c = 14 if y < top else 12
            px[(x0 + x, y0 + y)] = c
    return px


def pack_rows(w, h, pixel):
    """Bottom-up rows of 4-bit pixels, each row padded to 4 bytes."""
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(0, w, 2):
            a = pixel(x, y)
            b = pixel(x + 1, y) if x + 1 < w else 0
            row.append((a << 4) | b)
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    return b"".join(rows)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (b, g, r) in PALETTE)


def info_header(w, h):
    return struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, 0, 2835, 2835, 16, 0)


def side_panel(w, h):
    box = parcel(w, h, (w - 48) // 2, h // 3, 48)
    small = parcel(w, h, (w - 24) // 2 + 14, h // 3 + 54, 24)

    def pixel(x, y):
        if (x, y) in small:
            return small[(x, y)]
        if (x, y) in box:
            return box[(x, y)]
        band = y * 8 // h  # vertical gradient, dark at the top
        return min(7, band) if (x + y) % 2 == 0 or band == 7 else min(7, band + 1)

    data = pack_rows(w, h, pixel)
    header = info_header(w, h)
    offset = 14 + len(header) + 64
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + \
        palette_bytes() + data


def icon_image(s):
    box = parcel(s, s, 0, 0, s)
    xor = pack_rows(s, s, lambda x, y: box[(x, y)])
    mask_row = (s + 31) // 32 * 4
    mask = bytes(mask_row * s)  # fully opaque
    header = struct.pack("<IiiHHIIiiII", 40, s, 2 * s, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    return header + palette_bytes() + xor + mask


def icon():
    images = [icon_image(32), icon_image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, img in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", s, s, 16, 0, 1, 4, len(img), offset)
        offset += len(img)
    return out + b"".join(images)


if __name__ == "__main__":
    # 61 x 186 dialog units of 8-point MS Sans Serif at 96 dpi.
    with open("side_panel.bmp", "wb") as f:
        f.write(side_panel(92, 302))
    with open("parcel.ico", "wb") as f:
        f.write(icon())
