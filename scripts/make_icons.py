#!/usr/bin/env python3
"""Draws the window's 16x16 button pictures into main/icons/ as XPM files (no third-party modules)."""
import os
import struct
import zlib

SIZE = 16
OUT = os.path.join(os.path.dirname(__file__), "..", "main", "icons")


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, c)
            self.dot(x, y1, c)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, c)
            self.dot(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for dx in range(width):
                for dy in range(width):
                    self.dot(x + dx, y + dy, c)

    def disc(self, cx, cy, r, c, ring=None):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if ring is not None:
                    if r - ring <= d <= r:
                        self.dot(x, y, c)
                elif d <= r:
                    self.dot(x, y, c)

    def xpm(self, name):
        colours = sorted({p for row in self.px for p in row if p[3]})
        keys = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        key = {c: keys[i] for i, c in enumerate(colours)}
        lines = ['"%d %d %d 1",' % (SIZE, SIZE, len(colours) + 1), '". c None",']
        lines += ['"%s c #%02x%02x%02x",' % (key[c], c[0], c[1], c[2]) for c in colours]
        lines += ['"%s",' % "".join(key[p] if p[3] else "." for p in row) for row in self.px]
        lines[-1] = lines[-1].rstrip(",")
        text = "/* XPM */\nstatic const char *%s[] = {\n%s\n};\n" % (name, "\n".join(lines))
        with open(os.path.join(OUT, name + ".xpm"), "w") as f:
            f.write(text)


DARK = (60, 60, 60, 255)
YELLOW = (240, 200, 60, 255)
BROWN = (160, 120, 30, 255)
BLUE = (40, 90, 200, 255)
LIGHTBLUE = (170, 210, 250, 255)
RED = (210, 40, 40, 255)
GREEN = (40, 160, 60, 255)
WHITE = (255, 255, 255, 255)
GREY = (150, 150, 150, 255)


def folder():
    c = Canvas()
    c.rect(1, 3, 6, 5, BROWN)
    c.rect(1, 5, 14, 13, YELLOW)
    c.frame(1, 5, 14, 13, BROWN)
    return c


def scan():
    c = Canvas()
    c.disc(6, 6, 5, LIGHTBLUE)
    c.disc(6, 6, 5, BLUE, ring=1.5)
    c.line(10, 10, 14, 14, DARK, width=2)
    return c


def stop():
    c = Canvas()
    c.disc(7.5, 7.5, 7, RED)
    c.rect(4, 7, 11, 8, WHITE)
    return c


def settings():
    c = Canvas()
    c.disc(7.5, 7.5, 6.5, GREY)
    for x, y in ((7, 0), (7, 14), (0, 7), (14, 7), (2, 2), (12, 2), (2, 12), (12, 12)):
        c.rect(x, y, x + 1, y + 1, GREY)
    c.disc(7.5, 7.5, 2.5, WHITE)
    return c


def info():
    c = Canvas()
    c.disc(7.5, 7.5, 7, BLUE)
    c.rect(7, 3, 8, 4, WHITE)
    c.rect(7, 6, 8, 12, WHITE)
    c.rect(6, 12, 9, 12, WHITE)
    return c


def exit_():
    c = Canvas()
    c.frame(2, 1, 9, 14, DARK)
    c.rect(3, 2, 8, 13, (200, 170, 120, 255))
    c.line(7, 7, 14, 7, RED, width=2)
    c.line(11, 4, 14, 7, RED, width=2)
    c.line(11, 10, 14, 7, RED, width=2)
    return c


def save():
    c = Canvas()
    c.rect(1, 1, 14, 14, BLUE)
    c.rect(4, 1, 11, 6, WHITE)
    c.rect(9, 2, 10, 5, BLUE)
    c.rect(3, 9, 12, 14, (220, 220, 220, 255))
    return c


def delete():
    c = Canvas()
    c.line(2, 2, 12, 12, RED, width=3)
    c.line(12, 2, 2, 12, RED, width=3)
    return c


def add():
    c = Canvas()
    c.rect(6, 1, 9, 14, GREEN)
    c.rect(1, 6, 14, 9, GREEN)
    return c


def replace():
    c = Canvas()
    c.line(3, 5, 12, 5, BLUE, width=2)
    c.line(9, 2, 12, 5, BLUE, width=2)
    c.line(3, 10, 12, 10, GREEN, width=2)
    c.line(3, 10, 6, 13, GREEN, width=2)
    return c


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, draw in (("open_dir", folder), ("scan", scan), ("stop", stop), ("settings", settings), ("info", info),
                       ("exit", exit_), ("save", save), ("delete", delete), ("add", add), ("replace", replace)):
        draw().xpm(name)
