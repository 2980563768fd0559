#!/usr/bin/env python3
"""Draws every icon of the program and the busy animation into resources/.

Standard library only: a small anti-aliased rasteriser (shapes are tests on
4x4 samples per pixel), a PNG writer over zlib and a GIF writer with LZW.
Every picture is drawn on a 16-unit grid and scaled to its size, so the 16,
24 and 48 pixel versions of one icon match. Run from anywhere:
    python3 tools/make_icons.py
"""
import math
import os
import struct
import zlib

SS = 4  # samples per pixel along each axis


def rgb(h, a=1.0):
    return (int(h[1:3], 16) / 255, int(h[3:5], 16) / 255, int(h[5:7], 16) / 255, a)


def dark(c, f=0.55):
    return (c[0] * f, c[1] * f, c[2] * f, c[3])


WHITE = rgb('#ffffff')
INK = rgb('#2e3436')
GREY = rgb('#7d8287')
PAPER = rgb('#fbfbfa')
BLUE = rgb('#3d7fd6')
LBLUE = rgb('#a9cdf5')
GREEN = rgb('#3faa3a')
RED = rgb('#d93a35')
YELLOW = rgb('#f2c14e')
ORANGE = rgb('#f08a24')
BROWN = rgb('#a8743a')
GOLD = rgb('#f5b800')
TAGC = rgb('#f7a446')
SKY = rgb('#8fc3f2')
GRASS = rgb('#5db04a')
PURPLE = rgb('#8a5cc2')


class Canvas:
    def __init__(self, w, h, scale=None):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]
        s = scale if scale is not None else min(w, h) / 16.0
        self.stack = [(s, (w - 16 * s) / 2, (h - 16 * s) / 2)]

    # Transform: glyphs draw in their own 16-unit space; push places them.
    def push(self, scale, dx, dy):
        s, ox, oy = self.stack[-1]
        self.stack.append((s * scale, ox + s * dx, oy + s * dy))

    def pop(self):
        self.stack.pop()

    def tr(self, x, y):
        s, ox, oy = self.stack[-1]
        return ox + s * x, oy + s * y

    def unit(self):
        return self.stack[-1][0]

    def paint(self, inside, bbox, color):
        x0, y0, x1, y1 = bbox
        x0 = max(0, int(math.floor(x0)) - 1)
        y0 = max(0, int(math.floor(y0)) - 1)
        x1 = min(self.w, int(math.ceil(x1)) + 1)
        y1 = min(self.h, int(math.ceil(y1)) + 1)
        offs = [(i + 0.5) / SS for i in range(SS)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                n = 0
                for sy in offs:
                    for sx in offs:
                        if inside(px + sx, py + sy):
                            n += 1
                if n:
                    self.blend(px, py, color, n / (SS * SS))

    def blend(self, x, y, c, cov):
        d = self.px[y * self.w + x]
        sa = c[3] * cov
        oa = sa + d[3] * (1 - sa)
        if oa <= 0:
            return
        for i in range(3):
            d[i] = (c[i] * sa + d[i] * d[3] * (1 - sa)) / oa
        d[3] = oa

    # Shapes, in the current 16-unit space.
    def poly(self, pts, color, outline=None, width=1.0):
        dp = [self.tr(x, y) for x, y in pts]
        xs = [p[0] for p in dp]
        ys = [p[1] for p in dp]

        def inside(x, y):
            c = False
            j = len(dp) - 1
            for i in range(len(dp)):
                xi, yi = dp[i]
                xj, yj = dp[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        if color:
            self.paint(inside, (min(xs), min(ys), max(xs), max(ys)), color)
        if outline:
            self.line(pts + [pts[0]], outline, width)

    def rect(self, x0, y0, x1, y1, color, outline=None, width=1.0):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color, outline, width)

    def ellipse(self, cx, cy, rx, ry, color, outline=None, width=1.0):
        s = self.unit()
        dcx, dcy = self.tr(cx, cy)
        drx, dry = rx * s, ry * s
        if color:
            self.paint(lambda x, y: ((x - dcx) / drx) ** 2 + ((y - dcy) / dry) ** 2 <= 1,
                       (dcx - drx, dcy - dry, dcx + drx, dcy + dry), color)
        if outline:
            hw = width * s / 2
            self.paint(lambda x, y: abs(math.hypot((x - dcx) / drx, (y - dcy) / dry) - 1)
                       * min(drx, dry) <= hw,
                       (dcx - drx - hw, dcy - dry - hw, dcx + drx + hw, dcy + dry + hw), outline)

    def circle(self, cx, cy, r, color, outline=None, width=1.0):
        self.ellipse(cx, cy, r, r, color, outline, width)

    def line(self, pts, color, width=1.0):
        dp = [self.tr(x, y) for x, y in pts]
        hw = width * self.unit() / 2
        segs = list(zip(dp, dp[1:]))

        def inside(x, y):
            for (ax, ay), (bx, by) in segs:
                vx, vy = bx - ax, by - ay
                ll = vx * vx + vy * vy
                t = 0 if ll == 0 else max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / ll))
                if math.hypot(x - ax - t * vx, y - ay - t * vy) <= hw:
                    return True
            return False
        xs = [p[0] for p in dp]
        ys = [p[1] for p in dp]
        self.paint(inside, (min(xs) - hw, min(ys) - hw, max(xs) + hw, max(ys) + hw), color)

    def arc(self, cx, cy, r, a0, a1, color, width=1.0, steps=24):
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]
        self.line(pts, color, width)
        return pts

    def rgba_bytes(self):
        out = bytearray()
        for p in self.px:
            out += bytes([round(p[0] * 255), round(p[1] * 255), round(p[2] * 255), round(p[3] * 255)])
        return out


def write_png(path, w, h, rgba):
    raw = b''.join(b'\x00' + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
    with open(path, 'wb') as f:
        f.write(data)


# ---------------------------------------------------------------- glyphs
# Each glyph draws in a 16x16 box of the canvas' current space.

def page(c, lines=True):
    c.poly([(3, 1.5), (10, 1.5), (13.5, 5), (13.5, 14.5), (3, 14.5)], PAPER, GREY)
    c.poly([(10, 1.5), (10, 5), (13.5, 5)], rgb('#d8dadc'), GREY)
    if lines:
        for y in (7, 9, 11):
            c.line([(5, y), (11.5, y)], rgb('#9aa0a6'), 0.8)


def folder(c, open_=False):
    body = YELLOW
    c.poly([(1.5, 3.5), (6, 3.5), (7.5, 5), (14.5, 5), (14.5, 13.5), (1.5, 13.5)], dark(body, 0.85), dark(body, 0.5))
    if open_:
        c.poly([(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (1.5, 13.5)], rgb('#fbe08f'), dark(body, 0.5))
    else:
        c.rect(1.5, 6.5, 14.5, 13.5, rgb('#fbd36a'), dark(body, 0.5))


def disk(c, color=BLUE):
    c.poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], color, dark(color))
    c.rect(4, 1.5, 12, 6.5, PAPER, dark(color))
    c.rect(9.5, 2.5, 11, 5.5, dark(color, 0.8))
    c.rect(3.5, 9, 12.5, 14.5, rgb('#e6e8ea'), dark(color))


def scissors(c):
    c.line([(4.5, 1.5), (10.5, 11)], GREY, 1.4)
    c.line([(11.5, 1.5), (5.5, 11)], GREY, 1.4)
    c.circle(4.5, 12, 2.3, None, RED, 1.4)
    c.circle(11.5, 12, 2.3, None, RED, 1.4)
    c.circle(8, 6.7, 0.7, INK)


def copies(c):
    c.push(0.78, 0, 0)
    page(c)
    c.pop()
    c.push(0.78, 4, 4)
    page(c)
    c.pop()


def clipboard(c, paper=True):
    c.rect(2.5, 2.5, 13.5, 15, BROWN, dark(BROWN))
    if paper:
        c.rect(4, 4.5, 12, 13.5, PAPER, GREY, 0.8)
    c.rect(5.5, 1.2, 10.5, 4, rgb('#babdb6'), INK, 0.9)


def magnifier(c):
    c.line([(9.5, 9.5), (14, 14)], INK, 2.4)
    c.circle(6.5, 6.5, 4.5, rgb('#d8ebfb', 0.85), INK, 1.5)


def pencil(c):
    c.poly([(3, 13), (3.6, 10.2), (11.5, 2.3), (13.7, 4.5), (5.8, 12.4)], ORANGE, dark(ORANGE, 0.5), 0.9)
    c.poly([(3, 13), (3.6, 10.2), (5.8, 12.4)], rgb('#f3d7a6'), dark(ORANGE, 0.5), 0.7)


def tag(c, color=TAGC):
    c.poly([(1, 8), (5, 3.5), (15, 3.5), (15, 12.5), (5, 12.5)], color, dark(color, 0.5))
    c.circle(4.8, 8, 1.1, WHITE, dark(color, 0.5), 0.7)


DIGITS = {
    '1': [[(-0.9, -1.2), (0.4, -2.5), (0.4, 2.5)], [(-1, 2.5), (1.6, 2.5)]],
    '2': [[(-1.5, -1.4), (-0.8, -2.4), (0.6, -2.5), (1.4, -1.6), (1.3, -0.5), (-1.5, 2.5), (1.6, 2.5)]],
    '3': [[(-1.5, -2.3), (1.3, -2.5), (-0.2, -0.3), (1.4, 0.4), (1.3, 1.9), (0, 2.6), (-1.6, 2)]],
}


def text(c, s, x, y, color=INK, size=1.0, width=1.1):
    for i, ch in enumerate(s):
        for stroke in DIGITS[ch]:
            c.line([(x + i * 3.8 * size + px * size, y + py * size) for px, py in stroke], color, width)


def digit_tag(c, digits):
    tag(c)
    text(c, digits, 11 if len(digits) == 1 else 9.2, 8, INK, 0.85, 1.15)


def picture(c):
    c.rect(1.5, 2.5, 14.5, 13.5, WHITE, GREY)
    c.rect(2.5, 3.5, 13.5, 12.5, SKY)
    c.circle(10.5, 6, 1.5, GOLD)
    c.poly([(2.5, 12.5), (6.5, 7), (9.5, 10.5), (11, 9), (13.5, 12.5)], GRASS)


def note(c, color=PURPLE):
    c.line([(10.5, 11.5), (10.5, 2.5), (14, 4.5)], color, 1.5)
    c.ellipse(8.6, 12, 2.3, 1.8, color)


def lyrics(c):
    c.poly([(2.5, 1.5), (12.5, 1.5), (12.5, 14.5), (2.5, 14.5)], PAPER, GREY)
    for y in (4.5, 7, 9.5, 12):
        c.line([(4.5, y), (8.5, y)], rgb('#9aa0a6'), 0.8)
    c.push(0.75, 4.2, 4.5)
    note(c)
    c.pop()


def globe(c):
    c.circle(8, 8, 6.5, rgb('#5b9be0'), dark(BLUE, 0.6), 1.0)
    c.poly([(4, 4), (7.5, 3.5), (8.5, 6), (6, 8), (6.5, 11), (4.5, 12), (3, 8)], rgb('#6cc05a'))
    c.poly([(10, 8), (13, 7), (13.5, 10), (11, 13)], rgb('#6cc05a'))
    c.ellipse(8, 8, 2.8, 6.5, None, rgb('#ffffff', 0.55), 0.6)
    c.line([(1.8, 8), (14.2, 8)], rgb('#ffffff', 0.55), 0.6)


def cross(c, color=RED):
    c.line([(3.5, 3.5), (12.5, 12.5)], dark(color, 0.6), 4.2)
    c.line([(12.5, 3.5), (3.5, 12.5)], dark(color, 0.6), 4.2)
    c.line([(3.5, 3.5), (12.5, 12.5)], color, 2.6)
    c.line([(12.5, 3.5), (3.5, 12.5)], color, 2.6)


def plus(c):
    g = GREEN
    c.poly([(6, 2), (10, 2), (10, 6), (14, 6), (14, 10), (10, 10), (10, 14), (6, 14), (6, 10), (2, 10), (2, 6), (6, 6)],
           g, dark(g), 1.0)


def arrow_right(c, color=GREEN):
    c.poly([(1.5, 6), (8, 6), (8, 2), (14.5, 8), (8, 14), (8, 10), (1.5, 10)], color, dark(color), 1.0)


def arrow_down(c, color=BLUE):
    c.push(1, 0, 0)
    c.poly([(6, 1.5), (10, 1.5), (10, 8), (14, 8), (8, 14.5), (2, 8), (6, 8)], color, dark(color), 1.0)
    c.pop()


def arrow_up(c, color=BLUE):
    c.poly([(6, 14.5), (10, 14.5), (10, 8), (14, 8), (8, 1.5), (2, 8), (6, 8)], color, dark(color), 1.0)


def curved_arrow(c, mirror, color=BLUE):
    # A hook arrow turning back to the left (undo) or the right (redo).
    def m(pts):
        return [(16 - x, y) if mirror else (x, y) for x, y in pts]
    pts = [(2.5 + 6 * (1 - math.cos(math.radians(a))) * 0 + 8 + 5 * math.cos(math.radians(a)),
            9 + 4.5 * math.sin(math.radians(a))) for a in range(-90, 91, 10)]
    pts = [(4.5, 4.5)] + pts + [(6, 13.5)]
    c.line(m(pts), dark(color), 3.4)
    c.line(m(pts), color, 1.8)
    c.poly(m([(1, 4.5), (6.5, 0.5), (6.5, 8.5)]), color, dark(color), 0.9)


def refresh(c, color=GREEN):
    for a0, a1 in ((200, 340), (20, 160)):
        pts = c.arc(8, 8, 5.2, a0, a1, dark(color), 3.2)
        c.arc(8, 8, 5.2, a0, a1, color, 1.8)
        ex, ey = pts[-1]
        ang = math.radians(a1)
        tx, ty = -math.sin(ang), math.cos(ang)  # tangent along the turn
        nx, ny = math.cos(ang), math.sin(ang)
        c.poly([(ex + tx * 3, ey + ty * 3), (ex + nx * 2.8 - tx * 0.8, ey + ny * 2.8 - ty * 0.8),
                (ex - nx * 2.8 - tx * 0.8, ey - ny * 2.8 - ty * 0.8)], color, dark(color), 0.8)


def play(c, color=GREEN):
    c.poly([(4, 2), (14, 8), (4, 14)], color, dark(color), 1.0)


def table(c, header=True):
    c.rect(1.5, 2.5, 14.5, 13.5, WHITE, GREY)
    if header:
        c.rect(1.5, 2.5, 14.5, 5, rgb('#d3d7db'), GREY)
    for y in (7.5, 10.5):
        c.line([(1.5, y), (14.5, y)], rgb('#b0b4b8'), 0.7)


def window(c, side):
    c.rect(1.5, 2.5, 14.5, 13.5, WHITE, GREY)
    c.rect(1.5, 2.5, 14.5, 4.5, rgb('#6b7885'))
    if side == 'left':
        c.rect(2.5, 5, 6.5, 13, rgb('#d6e6f8'))
    else:
        c.rect(9.5, 5, 13.5, 13, rgb('#d6e6f8'))


def chain(c):
    c.line([(3, 13), (7.5, 8.5)], rgb('#7a828a'), 4.0)
    c.line([(3, 13), (7.5, 8.5)], WHITE, 1.6)
    c.line([(8.5, 7.5), (13, 3)], rgb('#7a828a'), 4.0)
    c.line([(8.5, 7.5), (13, 3)], WHITE, 1.6)
    c.line([(6, 10), (10, 6)], rgb('#4a5057'), 1.4)


def star(c, filled):
    pts = []
    for i in range(10):
        r = 5.4 if i % 2 == 0 else 2.3
        a = math.radians(-90 + 36 * i)
        pts.append((5.5 + r * math.cos(a), 8.3 + r * math.sin(a)))
    if filled:
        c.poly(pts, GOLD, dark(GOLD, 0.62), 0.8)
    else:
        c.poly(pts, rgb('#ffffff', 0.5), rgb('#9aa0a6'), 0.8)


def disc(c):
    c.circle(8, 8, 6.6, rgb('#dfe3e8'), GREY, 1.0)
    c.arc(8, 8, 4.6, 200, 290, rgb('#b3d4f5'), 2.2)
    c.arc(8, 8, 4.6, 20, 110, rgb('#f5d3b3'), 2.2)
    c.circle(8, 8, 1.8, WHITE, GREY, 0.8)


def computer(c):
    c.rect(1.5, 2, 14.5, 11, rgb('#c5c9cd'), rgb('#555b61'))
    c.rect(3, 3.5, 13, 9.5, rgb('#3d6fa8'))
    c.rect(6.5, 11, 9.5, 13, rgb('#8b9096'))
    c.rect(4, 13, 12, 14.5, rgb('#a6abb0'), rgb('#555b61'), 0.8)


def harddrive(c):
    c.rect(1.5, 5, 14.5, 12, rgb('#c6cacf'), rgb('#555b61'))
    c.line([(3, 9.5), (9, 9.5)], rgb('#7d8287'), 1.0)
    c.circle(12, 9.5, 1.0, GREEN)


def removable(c):
    c.rect(5, 1.5, 11, 5, rgb('#c6cacf'), rgb('#555b61'), 0.9)
    c.rect(3.5, 5, 12.5, 14.5, rgb('#4f5b68'), rgb('#2e3436'))
    c.circle(8, 11, 1.0, GREEN)


def floppy(c):
    disk(c, rgb('#4d5560'))


def exefile(c):
    c.rect(1.5, 2.5, 14.5, 13.5, WHITE, GREY)
    c.rect(1.5, 2.5, 14.5, 5, BLUE)
    c.poly([(5, 8), (8, 10), (5, 12)], None, INK, 1.0)
    c.line([(8.5, 12), (11.5, 12)], INK, 1.0)


def question(c):
    c.circle(8, 8, 7, BLUE, dark(BLUE), 1.0)
    c.line(c_q_pts(), WHITE, 2.0)
    c.circle(8, 12.2, 1.2, WHITE)


def c_q_pts():
    pts = [(8 + 2.6 * math.cos(math.radians(a)), 5.8 + 2.4 * math.sin(math.radians(a))) for a in range(180, 361, 20)]
    return pts[:-1] + [(10.4, 6.8), (8, 8.4), (8, 9.6)]


def gear(c):
    pts = []
    for i in range(16):
        r = 7 if i % 4 in (0, 1) else 5.2
        a = math.radians(22.5 * i - 11)
        pts.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
    c.poly(pts, rgb('#9aa0a6'), rgb('#4a5057'))
    c.circle(8, 8, 2.2, WHITE, rgb('#4a5057'))


def check(c):
    c.line([(3, 8.5), (6.5, 12), (13, 4)], dark(GREEN), 4.0)
    c.line([(3, 8.5), (6.5, 12), (13, 4)], GREEN, 2.4)


def cursor(c):
    c.poly([(4, 1.5), (13, 10.5), (8.8, 10.5), (11, 15), (9, 15.8), (6.9, 11.3), (4, 14)], WHITE, INK, 1.0)


def tree(c):
    c.line([(3.5, 4), (3.5, 12), (7, 12)], GREY, 1.0)
    c.line([(3.5, 7.5), (7, 7.5)], GREY, 1.0)
    for dx, dy, s in ((0, 0, 0.45), (6, 4.5, 0.45), (6, 9, 0.45)):
        c.push(s, dx, dy)
        folder(c)
        c.pop()


def align(c, center):
    for y, w in ((3.5, 12), (6.5, 8), (9.5, 12), (12.5, 6)):
        x0 = (16 - w) / 2 if center else 2
        c.line([(x0, y), (x0 + w, y)], INK, 1.0)


def close(c, color):
    c.line([(4, 4), (12, 12)], color, 2.0)
    c.line([(12, 4), (4, 12)], color, 2.0)


# ---------------------------------------------------------------- compositions

def badge(glyph, where='br', scale=0.62):
    def draw(c):
        off = {'br': 16 - 16 * scale, 'tl': 0}[where]
        c.push(scale, off, off)
        glyph(c)
        c.pop()
    return draw


def smaller(glyph, scale=0.8, dx=0, dy=0):
    def draw(c):
        c.push(scale, dx, dy)
        glyph(c)
        c.pop()
    return draw


def stacked(glyph):
    # The "all files" form: the same picture twice, one behind the other.
    def draw(c):
        c.push(0.78, 3.5, 0)
        glyph(c)
        c.pop()
        c.push(0.78, 0, 3.5)
        glyph(c)
        c.pop()
    return draw


def both(*glyphs):
    def draw(c):
        for g in glyphs:
            g(c)
    return draw


def numbered_rows(seq):
    # A number column beside rows of text: "123" counts rows, "121" restarts.
    def draw(c):
        c.rect(0.5, 0.5, 6.5, 15.5, rgb('#e4eefa'), rgb('#9fb8d6'), 0.8)
        for i, ch in enumerate(seq):
            y = 3.3 + i * 4.7
            text(c, ch, 3.4, y, BLUE, 0.78, 1.1)
            c.line([(8.5, y), (15, y)], rgb('#7d8287'), 1.0)
    return draw


def sync_arrows(left, right, way):
    def draw(c):
        if left:
            text(c, left, 3, 4.5, INK, 0.75, 1.2)
            text(c, right, 13, 11.5, INK, 0.75, 1.2)
        if way in ('r', 'm'):
            c.push(0.6, 4.5, 0.5 if way == 'm' else 3.2)
            arrow_right(c, BLUE)
            c.pop()
        if way in ('l', 'm'):
            c.push(0.6, 1.9, 6.3 if way == 'm' else 3.2)
            c.push(1, 0, 0)
            c.poly([(14.5, 6), (8, 6), (8, 2), (1.5, 8), (8, 14), (8, 10), (14.5, 10)], ORANGE, dark(ORANGE), 1.0)
            c.pop()
            c.pop()
    return draw


def tag_with(digits):
    return lambda c: digit_tag(c, digits)


def transfer(first, second):
    # A conversion: first small at the top left, an arrow, second at the bottom right.
    def draw(c):
        c.push(0.55, 0, 0)
        first(c)
        c.pop()
        c.push(0.55, 7.2, 7.2)
        second(c)
        c.pop()
        c.push(0.4, 8.5, 0.5)
        arrow_down(c, BLUE)
        c.pop()
    return draw


def embed_badge(c):
    c.rect(2, 9, 14, 14.5, rgb('#d3d7db'), GREY, 1.2)
    arrow_down(c, GREEN)


def undo(c):
    curved_arrow(c, False)


def redo(c):
    curved_arrow(c, True)


def throbber_frames(size=32, count=12):
    frames = []
    for f in range(count):
        c = Canvas(size, size)
        for i in range(count):
            age = (f - i) % count
            shade = 0.25 + 0.6 * age / count
            a = math.radians(360 * i / count - 90)
            c.circle(8 + 5.6 * math.cos(a), 8 + 5.6 * math.sin(a), 1.35 - 0.5 * age / count,
                     (shade, shade, shade, 1))
        frames.append(c)
    return frames


def write_gif(path, frames, delay_cs=8):
    # Palette: index 0 transparent, then 63 greys; alpha is cut at one half.
    w, h = frames[0].w, frames[0].h
    pal = bytes([0, 0, 0]) + b''.join(bytes([v, v, v]) for v in (round(i * 255 / 62) for i in range(63)))
    out = bytearray(b'GIF89a' + struct.pack('<HHBBB', w, h, 0xF5, 0, 0) + pal)
    out += b'\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00'
    for fr in frames:
        idx = []
        for p in fr.px:
            if p[3] < 0.5:
                idx.append(0)
            else:
                grey = (p[0] + p[1] + p[2]) / 3
                idx.append(1 + min(62, round(grey * 62)))
        out += b'\x21\xf9\x04' + bytes([0x09]) + struct.pack('<H', delay_cs) + b'\x00\x00'
        out += b'\x2c' + struct.pack('<HHHHB', 0, 0, w, h, 0)
        out += bytes([6]) + sub_blocks(lzw(idx, 6))
    out += b'\x3b'
    with open(path, 'wb') as f:
        f.write(out)


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    bits = bytearray()
    acc = nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            bits.append(acc & 0xff)
            acc >>= 8
            nbits -= 8
    width = min_size + 1
    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear, width)
    cur = ()
    for k in indices:
        cand = cur + (k,)
        if cand in table:
            cur = cand
            continue
        emit(table[cur], width)
        if nxt < 4096:
            table[cand] = nxt
            nxt += 1
            if nxt > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table = {(i,): i for i in range(clear)}
            nxt = end + 1
            width = min_size + 1
        cur = (k,)
    if cur:
        emit(table[cur], width)
    emit(end, width)
    if nbits:
        bits.append(acc & 0xff)
    return bytes(bits)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        out += bytes([len(part)]) + part
    return bytes(out) + b'\x00'


def program_icon(c):
    c.poly([(2, 1.5), (14, 1.5), (14.5, 2), (14.5, 14), (14, 14.5), (2, 14.5), (1.5, 14), (1.5, 2)],
           rgb('#2f6fb8'), dark(rgb('#2f6fb8')))
    c.push(0.8, 1.6, 2.2)
    tag(c)
    c.pop()
    c.push(0.62, 5.8, 4.2)
    note(c, WHITE)
    c.pop()


# name: (drawing, width, height)
ICONS = {}


def icon(names, draw, w=16, h=None):
    for n in names.split():
        ICONS[n] = (draw, w, h or w)


def define():
    pic = picture
    lyr = lyrics
    for sz in ('16', '24'):
        n = int(sz)
        icon(f'copy{sz}.png', copies, n)
        icon(f'cut{sz}.png', scissors, n)
        icon(f'paste{sz}.png', clipboard, n)
        icon(f'copytag{sz}.png', stacked(tag), n)
        icon(f'cuttag{sz}.png', both(tag, badge(scissors, scale=0.7)), n)
        icon(f'pastetag{sz}.png', both(lambda c: clipboard(c, False), smaller(tag, 0.7, 2.5, 5)), n)
        icon(f'play{sz}.png', play, n)
        icon(f'redo{sz}.png', redo, n)
        icon(f'undo{sz}.png', undo, n)
        icon(f'refresh{sz}.png', refresh, n)
        icon(f'save{sz}.png', disk, n)
        icon(f'movedown_{sz}.png', arrow_down, n)
        icon(f'moveup_{sz}.png', arrow_up, n)
        icon(f'processor_{sz}.png', lambda c: window(c, 'right'), n)
        icon(f'web_album_{sz}.png', both(disc, badge(globe)), n)
        icon(f'web_tag_{sz}.png', both(tag, badge(globe)), n)
        icon(f'lyrics_web_all_{sz}.png', both(stacked(lyr), badge(globe)), n)
        icon(f'art_web_all_{sz}.png', both(stacked(pic), badge(globe)), n)
    icon('saveall16.png', stacked(disk))
    icon('saveall24.png', stacked(disk), 22)
    icon('folders_24.png', both(lambda c: window(c, 'left'), smaller(folder, 0.32, 2.3, 6.5)), 24)
    icon('art_16.png cover_16.png', pic)
    icon('art_add_16.png', both(pic, badge(plus)))
    icon('art_add_all_16.png', both(stacked(pic), badge(plus)))
    icon('art_delete_16.png', both(pic, badge(cross)))
    icon('art_delete_all_16.png', both(stacked(pic), badge(cross)))
    icon('art_edit_16.png', both(pic, badge(pencil, scale=0.75)))
    icon('art_embed_16.png', both(pic, badge(embed_badge)))
    icon('art_embed_all_16.png', both(stacked(pic), badge(embed_badge)))
    icon('art_link_16.png', both(pic, badge(chain, scale=0.7)))
    icon('art_link_all_16.png', both(stacked(pic), badge(chain, scale=0.7)))
    icon('art_save_16.png', both(pic, badge(disk)))
    icon('art_save_all_16.png', both(stacked(pic), badge(disk)))
    icon('art_web_16.png', both(pic, badge(globe)))
    icon('lyrics_16.png', lyr)
    icon('lyrics_add_16.png', both(lyr, badge(plus)))
    icon('lyrics_delete_16.png', both(lyr, badge(cross)))
    icon('lyrics_delete_all_16.png', both(stacked(lyr), badge(cross)))
    icon('lyrics_save_16.png', both(lyr, badge(disk)))
    icon('lyrics_save_all_16.png', both(stacked(lyr), badge(disk)))
    icon('lyrics_web_16.png', both(lyr, badge(globe)))
    icon('zub_16.png', program_icon)
    icon('zub_48.png', program_icon, 48)
    icon('cdrom_16.png', disc)
    icon('close_16.png', lambda c: close(c, INK))
    icon('closeinactive_16.png', lambda c: close(c, rgb('#b0b4b8')))
    icon('columns16.png', both(table, lambda c: [c.line([(x, 2.5), (x, 13.5)], GREY, 1.0) for x in (6, 10)]))
    icon('computer_16.png', computer)
    icon('delete16.png', cross)
    icon('deleterow_16.png', both(table, badge(cross)))
    icon('deletetag16.png', both(tag, badge(cross)))
    icon('deletetagv116.png', both(tag_with('1'), badge(cross, 'tl', 0.55)))
    icon('deletetagv216.png', both(tag_with('2'), badge(cross, 'tl', 0.55)))
    icon('dirtree_16.png', tree)
    icon('disk_16.png', disk)
    icon('editor_16.png', both(stacked(lambda c: page(c)), badge(pencil, scale=0.75)))
    icon('exefile_16.png', exefile)
    icon('filenamebytag_16.png', transfer(tag, lambda c: page(c, False)))
    icon('tagbyfilename_16.png', transfer(lambda c: page(c, False), tag))
    icon('find16.png', magnifier)
    icon('replace16.png', both(smaller(magnifier, 0.7), badge(pencil, scale=0.7)))
    icon('floppy_16.png', floppy)
    icon('folder_16.png', folder)
    icon('folderopen_16.png open16.png', lambda c: folder(c, True))
    icon('go_16.png', arrow_right, 13)
    icon('go_url_16.png', both(globe, badge(arrow_right, scale=0.6)))
    icon('harddrive_16.png', harddrive)
    icon('help_16.png', question)
    icon('normalfile_16.png', page)
    icon('playlist_16.png', both(lambda c: [c.line([(1.5, y), (9, y)], INK, 1.4) for y in (3, 6.5, 10)],
                                 smaller(play, 0.5, 8, 8)))
    icon('playlist_default_16.png', both(lambda c: [c.line([(1.5, y), (9, y)], INK, 1.4) for y in (3, 6.5, 10)],
                                         smaller(play, 0.5, 8, 8), badge(check, 'tl', 0.5)))
    icon('processor_16.png', lambda c: window(c, 'right'))
    icon('rating_16.png', lambda c: star(c, True), 11, 16)
    icon('ratingblank_16.png', lambda c: star(c, False), 11, 16)
    icon('refreshfiles_16.png', both(page, badge(refresh, scale=0.7)))
    icon('refreshtree_16.png', refresh, 11)
    icon('relnum16.png', numbered_rows('121'))
    icon('rownum16.png', numbered_rows('123'))
    icon('removable_16.png', removable)
    icon('sync16.png', both(smaller(tag, 0.6, 0, 0), smaller(tag, 0.6, 6.4, 6.4), sync_arrows(None, None, 'm')))
    icon('sync_mutual_16.png', sync_arrows('1', '2', 'm'))
    icon('sync_v1tov2_16.png', sync_arrows('1', '2', 'r'))
    icon('sync_v2tov1_16.png', sync_arrows('1', '2', 'l'))
    icon('tag_16.png', tag)
    icon('text_align_center_16.png', lambda c: align(c, True))
    icon('text_align_left_16.png', lambda c: align(c, False))
    icon('viewcommontag_16.png', tag_with('12'))
    icon('viewcurrenttag_16.png', both(tag, badge(cursor, scale=0.6)))
    icon('viewid3v1tag_16.png', tag_with('1'))
    icon('viewid3v2tag_16.png', tag_with('2'))
    icon('web_16.png', globe)


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources')
    os.makedirs(out_dir, exist_ok=True)
    define()
    for name, (draw, w, h) in sorted(ICONS.items()):
        if name == 'rating_16.png' or name == 'ratingblank_16.png':
            c = Canvas(w, h, 1.0)
            c.stack = [(1.0, 0, 0)]
        else:
            c = Canvas(w, h)
        draw(c)
        write_png(os.path.join(out_dir, name), w, h, c.rgba_bytes())
    write_gif(os.path.join(out_dir, 'throbber_32.gif'), throbber_frames())
    print(f'{len(ICONS)} icons and 1 animation in {os.path.normpath(out_dir)}')


if __name__ == '__main__':
    main()
