#!/usr/bin/env python3
"""Writes assets/textures/BulletHoles.png: a 2 x 2 tile sheet of bullet holes for the impact
decals (white where the hole is darkest; the decal's tint colours it). Run it again only to change
the holes; the game reads the PNG."""
import math
import random
import struct
import sys
import zlib

CELL = 64
SIZE = CELL * 2


def hole(rng):
    """One hole: a dark core, a scorched ring and a few cracks, as alpha over the cell."""
    core = rng.uniform(0.10, 0.16)
    ring = core + rng.uniform(0.12, 0.2)
    cracks = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 0.46)) for _ in range(rng.randint(3, 6))]
    cell = [[0.0] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            u = (x + 0.5) / CELL - 0.5
            v = (y + 0.5) / CELL - 0.5
            r = math.hypot(u, v)
            a = 0.0
            if r < core:
                a = 1.0
            elif r < ring:
                a = 0.75 * (1 - (r - core) / (ring - core)) ** 1.5
            angle = math.atan2(v, u)
            for crack, length in cracks:
                d = abs((angle - crack + math.pi) % (2 * math.pi) - math.pi) * r
                if core < r < length and d < 0.012:
                    a = max(a, 0.6 * (1 - (r - core) / (length - core)))
            cell[y][x] = a
    return cell


def main(path):
    rng = random.Random(7)
    alpha = [[0.0] * SIZE for _ in range(SIZE)]
    for cy in range(2):
        for cx in range(2):
            c = hole(rng)
            for y in range(CELL):
                for x in range(CELL):
                    alpha[cy * CELL + y][cx * CELL + x] = c[y][x]
    rows = b""
    for y in range(SIZE - 1, -1, -1):  # PNG rows run top to bottom
        rows += b"\x00" + b"".join(struct.pack("BBBB", 255, 255, 255, int(255 * alpha[y][x])) for x in range(SIZE))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/textures/BulletHoles.png")
