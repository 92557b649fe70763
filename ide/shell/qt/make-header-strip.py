#!/usr/bin/env python3
# Writes header-strip.bmp: the header strip's four 22 x 20 button images
# ("New", "Delete", "Move Up", "Move Down") side by side, 88 x 20 pixels,
# 4 bits per pixel, 16-colour palette (998 bytes). The grey 192 is the
# button face the strip is drawn on.
import struct, sys, os

W, H = 88, 20
palette = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
           (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
           (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
FACE, BLACK, DARK, YELLOW, RED, BLUE, WHITE = 7, 0, 8, 11, 9, 4, 15
px = [[FACE] * W for _ in range(H)]

def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c

# New: a dotted frame with a yellow star at its top right.
for x in range(5, 15):
    if x % 2: put(x, 6, BLACK); put(x, 14, BLACK)
for y in range(6, 15):
    if y % 2 == 0: put(5, y, BLACK); put(14, y, BLACK)
for d in range(-2, 3):
    put(15 + d, 5, YELLOW); put(15, 5 + d, YELLOW)
put(14, 4, YELLOW); put(16, 6, YELLOW); put(16, 4, YELLOW); put(14, 6, YELLOW)
# Delete: a red cross.
for i in range(8):
    for t in (0, 1):
        put(22 + 7 + i + t, 6 + i, RED)
        put(22 + 14 - i + t, 6 + i, RED)
# Move Up and Move Down: blue arrows.
def arrow(x0, up):
    for row in range(5):
        y = (5 + row) if up else (14 - row)
        for x in range(x0 + 10 - row, x0 + 12 + row):
            put(x, y, BLUE)
    for y in range(10, 15) if up else range(5, 10):
        for x in range(x0 + 9, x0 + 13):
            put(x, y, BLUE)
arrow(44, True)
arrow(66, False)

row_bytes = W // 2  # 44, already a multiple of 4
pixels = bytearray()
for y in reversed(range(H)):
    for x in range(0, W, 2):
        pixels.append((px[y][x] << 4) | px[y][x + 1])
header_size = 14 + 40 + 16 * 4
data = bytearray()
data += b"BM" + struct.pack("<IHHI", header_size + len(pixels), 0, 0, header_size)
data += struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
for r, g, b in palette:
    data += bytes((b, g, r, 0))
data += pixels
assert len(data) == 998, len(data)
out = os.path.join(os.path.dirname(os.path.abspath(sys.argv[0])), "header-strip.bmp")
open(out, "wb").write(data)
