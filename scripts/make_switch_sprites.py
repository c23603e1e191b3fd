#!/usr/bin/env python3
"""Writes the on and off faces of the settings switches (sound, vibration) to assets/sprites/.

On is a green rounded tile; off is a grey tile crossed by a red bar, so the state reads at a
glance under the switch's label. Run from the repository root; plain Python, no packages.
"""
import struct
import zlib
from pathlib import Path

SIZE = 128
RADIUS = 28


def inside_rounded(x, y):
    cx = min(max(x, RADIUS), SIZE - 1 - RADIUS)
    cy = min(max(y, RADIUS), SIZE - 1 - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def tile(fill, slash=None):
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            if not inside_rounded(x, y):
                row += bytes((0, 0, 0, 0))
                continue
            r, g, b = fill
            # A lighter rim so the tile stands out on dark and light panels alike.
            edge = min(x, y, SIZE - 1 - x, SIZE - 1 - y)
            if edge < 6:
                r, g, b = (min(255, c + 60) for c in (r, g, b))
            if slash and abs((x - y)) < 9 and 14 < x < SIZE - 14:
                r, g, b = slash
            row += bytes((r, g, b, 255))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    out = Path("assets/sprites")
    out.mkdir(parents=True, exist_ok=True)
    on = tile((32, 160, 64))
    off = tile((96, 102, 114), slash=(232, 56, 61))
    for name in ("sound", "vibration"):
        write_png(out / f"button_{name}_on.png", on)
        write_png(out / f"button_{name}_off.png", off)


if __name__ == "__main__":
    main()
