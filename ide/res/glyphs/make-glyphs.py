#!/usr/bin/env python3
# Draws the toolbar glyphs of the IDE, 16 x 16 pixels each, into one strip
# (../glyphs.png) and lists which command each column shows (../glyphs.txt).
# Run it from any folder after changing a glyph: python3 make-glyphs.py
import os
import struct
import zlib

W = H = 16
K = (40, 40, 40, 255)        # outline
WHITE = (255, 255, 255, 255)
PAPER = (250, 250, 240, 255)
YELLOW = (240, 200, 60, 255)
BLUE = (50, 90, 190, 255)
LIGHTBLUE = (150, 180, 235, 255)
GREEN = (40, 160, 60, 255)
RED = (200, 40, 40, 255)
GREY = (150, 150, 150, 255)
DARKGREY = (90, 90, 90, 255)
BROWN = (150, 100, 50, 255)


class Glyph:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * W for _ in range(H)]

    def dot(self, x, y, c):
        if c is not None and 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill, edge=K):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                self.dot(x, y, edge if border and edge else fill)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.dot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, points, c):
        # Even-odd fill of a polygon by pixel centres.
        for y in range(H):
            for x in range(W):
                inside = False
                px, py = x + 0.5, y + 0.5
                n = len(points)
                for i in range(n):
                    (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                    if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                        inside = not inside
                if inside:
                    self.dot(x, y, c)

    def circle(self, cx, cy, r, fill, edge=K):
        for y in range(H):
            for x in range(W):
                d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
                if d <= r - 1 and fill:
                    self.dot(x, y, fill)
                elif d <= r and edge:
                    self.dot(x, y, edge)

    def page(self, x0=3, y0=1, x1=12, y1=14):
        self.rect(x0, y0, x1, y1, PAPER)
        for i in range(4):  # folded corner
            self.line(x1 - 3 + i, y0, x1, y0 + 3 - i, (0, 0, 0, 0) if i < 3 else K)
        self.line(x1 - 3, y0, x1 - 3, y0 + 3, K)
        self.line(x1 - 3, y0 + 3, x1, y0 + 3, K)

    def lines(self, x0, y0, x1, n, c=GREY):
        for i in range(n):
            self.line(x0, y0 + 2 * i, x1, y0 + 2 * i, c)

    def floppy(self, x0, y0, size=12):
        x1, y1 = x0 + size, y0 + size
        self.rect(x0, y0, x1, y1, BLUE)
        self.rect(x0 + 3, y0, x1 - 3, y0 + 4, WHITE)
        self.rect(x0 + 2, y1 - 4, x1 - 2, y1, LIGHTBLUE)

    def arrow_right(self, x, y, c):
        self.poly([(x, y - 3), (x + 4, y + 0.5), (x, y + 4)], c)


def g_new(g):
    g.page()
    g.dot(13, 12, YELLOW); g.dot(14, 13, YELLOW); g.dot(13, 14, YELLOW); g.dot(12, 13, YELLOW)


def g_open(g):
    g.rect(1, 4, 12, 13, YELLOW)
    g.rect(1, 3, 5, 4, YELLOW)
    g.poly([(3, 7), (15, 7), (13, 14), (1, 14)], (250, 220, 110, 255))
    g.line(3, 7, 15, 7, K); g.line(15, 7, 13, 13, K); g.line(1, 13, 13, 13, K)


def g_save(g):
    g.floppy(2, 2)


def g_save_all(g):
    g.floppy(0, 0, 10)
    g.floppy(5, 5, 10)


def g_cut(g):
    g.line(4, 1, 10, 10, K); g.line(11, 1, 5, 10, K)
    g.circle(4.5, 12.5, 3, None, RED); g.circle(11.5, 12.5, 3, None, RED)


def g_copy(g):
    g.rect(1, 1, 9, 11, PAPER); g.lines(3, 4, 7, 3)
    g.rect(6, 5, 14, 15, PAPER); g.lines(8, 8, 12, 3)


def g_paste(g):
    g.rect(2, 2, 12, 15, BROWN)
    g.rect(5, 1, 9, 3, GREY)
    g.rect(6, 6, 14, 15, PAPER); g.lines(8, 9, 12, 3)


def g_print(g):
    g.rect(4, 1, 11, 6, PAPER)
    g.rect(1, 6, 14, 12, GREY)
    g.rect(4, 10, 11, 15, PAPER)
    g.dot(12, 8, GREEN)


def g_about(g):
    g.circle(8, 8, 7.5, BLUE)
    for x, y in [(6, 4), (7, 3), (8, 3), (9, 3), (10, 4), (10, 5), (9, 6), (8, 7), (8, 8), (8, 9), (8, 11), (8, 12)]:
        g.dot(x, y, WHITE)
        g.dot(x - 1 if x < 8 else x, y, WHITE)


def g_compile(g):
    g.page(1, 1, 10, 14)
    g.lines(3, 5, 8, 4)
    g.rect(11, 3, 13, 9, GREEN, None)
    g.poly([(9, 9), (15, 9), (12, 13)], GREEN)


def g_build(g):
    for i, c in enumerate([BLUE, GREEN, RED]):
        g.rect(2 + i * 2, 10 - i * 4, 9 + i * 2, 14 - i * 4, c)


def g_rebuild(g):
    g.circle(8, 8, 6.5, None, GREEN)
    g.circle(8, 8, 5.5, None, GREEN)
    g.rect(8, 0, 15, 7, None, None)
    for y in range(0, 8):
        for x in range(9, 16):
            g.dot(x, y, (0, 0, 0, 0))
    g.poly([(9, 0), (9, 6), (14, 3)], GREEN)
    g.rect(3, 9, 6, 14, BLUE)


def g_stop(g):
    g.poly([(5, 1), (11, 1), (15, 5), (15, 11), (11, 15), (5, 15), (1, 11), (1, 5)], RED)
    g.line(5, 8, 11, 8, WHITE); g.line(5, 7, 11, 7, WHITE)


def g_settings(g):
    for i, x in enumerate([3, 8, 13]):
        g.line(x, 1, x, 14, DARKGREY)
        knob = [4, 10, 6][i]
        g.rect(x - 2, knob - 1, x + 2, knob + 1, YELLOW)


def g_undo(g):
    g.circle(9, 9, 5.5, None, BLUE)
    for y in range(9, 16):
        for x in range(0, 16):
            g.dot(x, y, (0, 0, 0, 0))
    g.poly([(0, 9), (7, 9), (3.5, 13)], BLUE)


def g_redo(g):
    g.circle(7, 9, 5.5, None, BLUE)
    for y in range(9, 16):
        for x in range(0, 16):
            g.dot(x, y, (0, 0, 0, 0))
    g.poly([(9, 9), (16, 9), (12.5, 13)], BLUE)


def g_find(g):
    g.circle(6, 6, 5, LIGHTBLUE)
    g.line(9, 10, 14, 15, K); g.line(10, 10, 15, 15, K); g.line(9, 9, 14, 14, K)


def g_find_files(g):
    g.rect(1, 5, 11, 14, YELLOW)
    g.circle(10, 6, 4, LIGHTBLUE)
    g.line(12, 9, 15, 13, K); g.line(13, 9, 15, 12, K)


def g_reset(g):
    g.rect(2, 3, 3, 12, RED, None)
    g.poly([(13, 3), (13, 12), (5, 7.5)], RED)


def g_go(g):
    g.poly([(3, 1), (14, 8), (3, 15)], GREEN)


def g_break(g):
    g.rect(3, 2, 6, 13, RED); g.rect(9, 2, 12, 13, RED)


def g_restart(g):
    g.rect(2, 2, 3, 13, BLUE, None)
    g.poly([(5, 2), (14, 7.5), (5, 13)], GREEN)


def g_stop_debug(g):
    g.rect(2, 2, 13, 13, RED)


def g_step_into(g):
    g.lines(7, 1, 14, 1, DARKGREY)
    g.rect(7, 1, 8, 8, BLUE, None)
    g.poly([(4, 8), (12, 8), (8, 13)], BLUE)
    g.line(2, 14, 14, 14, DARKGREY)


def g_step_over(g):
    g.circle(8, 9, 6.5, None, BLUE)
    for y in range(9, 16):
        for x in range(16):
            g.dot(x, y, (0, 0, 0, 0))
    g.poly([(11, 8), (16, 8), (13.5, 12)], BLUE)
    g.line(1, 14, 14, 14, DARKGREY)


def g_step_out(g):
    g.rect(7, 6, 8, 14, BLUE, None)
    g.poly([(4, 6), (12, 6), (8, 1)], BLUE)
    g.line(2, 14, 14, 14, DARKGREY)


def g_run_cursor(g):
    g.line(12, 2, 12, 13, K); g.line(10, 2, 14, 2, K); g.line(10, 13, 14, 13, K)
    g.rect(1, 7, 6, 8, GREEN, None)
    g.poly([(6, 4), (10, 7.5), (6, 11)], GREEN)


def g_check(g):
    g.rect(1, 1, 14, 14, PAPER)
    for i in range(3):
        g.line(3, 7 + i, 6, 10 + i, GREEN)
        g.line(6, 10 + i, 12, 3 + i, GREEN)


def g_watch(g):
    g.circle(4.5, 9.5, 3.5, LIGHTBLUE)
    g.circle(11.5, 9.5, 3.5, LIGHTBLUE)
    g.line(7, 8, 9, 8, K)
    g.line(1, 8, 1, 4, K); g.line(14, 8, 14, 4, K)


def g_variables(g):
    g.rect(1, 2, 14, 13, PAPER)
    for x, y in [(3, 5), (4, 6), (5, 7), (4, 8), (3, 9), (6, 5), (5, 6), (4, 8), (6, 9)]:
        g.dot(x, y, BLUE)
    g.line(8, 6, 12, 6, K); g.line(8, 8, 12, 8, K)


def g_trace(g):
    g.rect(1, 1, 14, 14, PAPER)
    pts = [(2, 10), (4, 4), (6, 11), (8, 5), (10, 10), (12, 4), (13, 8)]
    for a, b in zip(pts, pts[1:]):
        g.line(a[0], a[1], b[0], b[1], RED)


def g_memory(g):
    g.rect(1, 1, 14, 14, PAPER)
    for i in range(1, 4):
        g.line(1, 1 + i * 13 // 4, 14, 1 + i * 13 // 4, GREY)
        g.line(1 + i * 13 // 4, 1, 1 + i * 13 // 4, 14, GREY)
    g.rect(1, 1, 14, 14, None)


def g_stack(g):
    for i, c in enumerate([BLUE, LIGHTBLUE, BLUE, LIGHTBLUE]):
        g.rect(2, 2 + i * 3, 13, 4 + i * 3, c)


def g_cpu(g):
    g.rect(3, 3, 12, 12, DARKGREY)
    for i in range(4, 12, 2):
        for x, y in [(i, 1), (i, 2), (i, 13), (i, 14), (1, i), (2, i), (13, i), (14, i)]:
            g.dot(x, y, DARKGREY)
    g.rect(6, 6, 9, 9, YELLOW, None)


def g_project(g):
    g.rect(1, 3, 14, 13, LIGHTBLUE)
    g.rect(1, 3, 14, 5, BLUE)
    g.rect(4, 7, 11, 11, PAPER)


def g_group(g):
    g.rect(1, 4, 14, 13, YELLOW)
    g.rect(1, 3, 6, 4, YELLOW)


def g_file(g):
    g.page()
    g.lines(5, 6, 10, 4)


# Ids 100301 to 100303 are the project tree's images (root, group, file).
GLYPHS = [
    (57600, g_new), (57601, g_open), (57603, g_save), (32889, g_save_all), (57635, g_cut),
    (57634, g_copy), (57637, g_paste), (57607, g_print), (57664, g_about),
    (32802, g_compile), (32800, g_build), (32804, g_rebuild), (32805, g_stop),
    (32931, g_settings), (57643, g_undo), (57644, g_redo), (57636, g_find),
    (32836, g_find_files), (33069, g_reset), (32775, g_go), (33077, g_break),
    (32780, g_restart), (34108, g_stop_debug), (32772, g_step_into), (32773, g_step_over),
    (32774, g_step_out), (32776, g_run_cursor), (34070, g_check), (32973, g_watch),
    (33085, g_variables), (33075, g_trace), (33073, g_memory), (33084, g_stack),
    (33086, g_cpu), (100301, g_project), (100302, g_group), (100303, g_file),
]


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    strip = [[] for _ in range(H)]
    for _, draw in GLYPHS:
        g = Glyph()
        draw(g)
        for y in range(H):
            strip[y].extend(g.px[y])
    write_png(os.path.join(here, "..", "glyphs.png"), strip)
    with open(os.path.join(here, "..", "glyphs.txt"), "w") as f:
        f.write("# Command id, then the column of its glyph in glyphs.png (16 pixels each).\n")
        f.write("# Written by glyphs/make-glyphs.py.\n")
        for column, (command, _) in enumerate(GLYPHS):
            f.write(f"{command} {column}\n")


main()
