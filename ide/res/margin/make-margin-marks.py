#!/usr/bin/env python3
# Draws the text view's margin marks (bitmap 4004): 17 images of 16 x 16
# pixels side by side, white is transparent, written as a 24-bit BMP
# (../margin-marks.bmp). Run it from any folder: python3 make-margin-marks.py
import os
import struct

W = H = 16
N = 17
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
YELLOW = (250, 220, 0)
RED = (220, 0, 0)
BLUE = (30, 60, 200)
CYAN = (0, 160, 200)
GREEN = (0, 140, 0)
DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"]

img = [[WHITE] * (W * N) for _ in range(H)]


def dot(i, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        img[y][i * W + x] = c


def box(i, x0, y0, x1, y1, c):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            dot(i, x, y, c)


def disc(i, cx, cy, r, c):
    for y in range(H):
        for x in range(W):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                dot(i, x, y, c)


def arrow(i, c):
    box(i, 2, 6, 8, 9, c)
    for k in range(6):
        for y in range(2 + k, 14 - k):
            dot(i, 8 + k, y, c)


def digit(i, d, x0, y0, c):
    for k, bit in enumerate(DIGITS[d]):
        if bit == "1":
            box(i, x0 + (k % 3) * 2, y0 + (k // 3) * 2, x0 + (k % 3) * 2 + 1, y0 + (k // 3) * 2 + 1, c)


def bookmark(i, c):
    box(i, 1, 2, 14, 13, c)
    box(i, 2, 3, 13, 12, WHITE)


arrow(0, YELLOW)                      # execution point
disc(1, 7, 7, 6, RED)                 # breakpoint
arrow(2, BLUE)                        # marked line
for n in range(1, 10):                # numbered bookmarks 1 to 9
    bookmark(2 + n, CYAN)
    digit(2 + n, n, 5, 3, BLACK)
bookmark(12, CYAN)                    # numbered bookmark 0
digit(12, 0, 5, 3, BLACK)
box(13, 2, 3, 13, 12, CYAN)           # plain bookmark
disc(14, 7, 7, 5, GREEN)              # the dark-yellow line's mark
disc(15, 7, 7, 6, RED)                # breakpoint on the execution line
arrow(15, YELLOW)
disc(16, 7, 7, 3, GREEN)              # executable line

row = (W * N * 3 + 3) & ~3
data = b""
for y in range(H - 1, -1, -1):
    line = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in img[y])
    data += line + b"\0" * (row - len(line))
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W * N, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "margin-marks.bmp")
with open(out, "wb") as f:
    f.write(header + info + data)
