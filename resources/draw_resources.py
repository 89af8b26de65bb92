#!/usr/bin/env python3
"""Draws the window icon and the help button's picture, with the standard library only.

    pelmox.ico     the window and program icon: 32x32 in 16 colours, 96x96 in 256 colours
    pelmox.png     the same notepad, 96x96, for Linux desktops
    pelmox-32.png  the same notepad, 32x32, for Linux desktops
    pelmox-192.png, pelmox-512.png   the same notepad for the web page and its installed app
    help.gif       32x32 yellow question mark, colour index 0 transparent
    help.png       the same question mark, for the window: Qt reads PNG without a plug-in
    help@2x.png    the question mark drawn at 64x64, which Qt takes on a screen scaled up

Run it from this folder after changing a drawing; the outputs are committed.
"""
import struct
import zlib

# ---------------------------------------------------------------- the notepad (icon)

# Colours of the standard 16-colour palette that the notepad uses.
BLACK, GREY, SILVER, WHITE = 0, 8, 7, 15
VGA16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def notepad(scale):
    """A white spiral-bound notepad with ruled lines, on a 32-unit grid; None is transparent."""
    size = 32 * scale
    img = [[None] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, colour):  # grid units, inclusive
        for y in range(y0 * scale, (y1 + 1) * scale):
            for x in range(x0 * scale, (x1 + 1) * scale):
                img[y][x] = colour

    fill(7, 5, 27, 31, GREY)     # shadow
    fill(5, 4, 25, 29, BLACK)    # page border
    fill(6, 5, 24, 28, WHITE)    # page
    for line in range(10, 28, 3):  # ruled lines
        fill(8, line, 22, line, BLACK)
    for x in range(8, 24, 4):    # spiral rings: a loop over the top edge into a punched hole
        fill(x, 1, x + 1, 1, BLACK)
        fill(x - 1, 2, x - 1, 6, BLACK)
        fill(x + 2, 2, x + 2, 3, BLACK)
        fill(x, 2, x + 1, 3, SILVER)
        fill(x, 6, x + 1, 6, BLACK)
    return img


# ---------------------------------------------------------------- the question mark

QUESTION = """\
................
.....######.....
....########....
...###....###...
...###....###...
..........###...
.........###....
........###.....
.......###......
.......###......
.......###......
................
.......###......
.......###......
.......###......
................"""

# Colour index 0 is transparent; the rest are black, olive, yellow, white and silver.
HELP_PALETTE = [(0, 128, 128), (0, 0, 0), (128, 128, 0), (255, 255, 0), (255, 255, 255),
                (192, 192, 192), (0, 0, 0), (0, 0, 0)]
H_CLEAR, H_BLACK, H_OLIVE, H_YELLOW, H_WHITE, H_SILVER = range(6)


def question_mark(scale=1):
    """The question mark at 32 * scale pixels. The glyph grows with the scale; the outline,
    light and shade stay one screen pixel (at scale 1) wide, so at scale 2 they are drawn in
    half the width they would have if the small picture were blown up, and the glyph's
    corners are cut by one fine pixel."""
    size = 32 * scale
    cell = 2 * scale
    rows = QUESTION.splitlines()

    def glyph(gx, gy):
        return 0 <= gx < 16 and 0 <= gy < 16 and rows[gy][gx] == '#'

    def filled(x, y):
        gx, gy = x // cell, y // cell
        if not glyph(gx, gy):
            return False
        if scale == 1:
            return True
        # Round an outer corner of the glyph: drop the corner pixel where both neighbouring
        # cells beside it are empty.
        dx = -1 if x % cell == 0 else (1 if x % cell == cell - 1 else 0)
        dy = -1 if y % cell == 0 else (1 if y % cell == cell - 1 else 0)
        return not (dx and dy and not glyph(gx + dx, gy) and not glyph(gx, gy + dy))

    inside = [[filled(x, y) for x in range(size)] for y in range(size)]

    def at(x, y):
        return 0 <= x < size and 0 <= y < size and inside[y][x]

    img = [[H_CLEAR] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            if at(x, y):
                if not at(x - 1, y - 1) or not at(x, y - 1):
                    img[y][x] = H_WHITE      # light from the top left
                elif not at(x - 2, y - 2):
                    img[y][x] = H_SILVER
                elif not at(x + 1, y + 1) or not at(x + 1, y):
                    img[y][x] = H_OLIVE      # shade on the bottom right
                else:
                    img[y][x] = H_YELLOW
            elif any(at(x + dx, y + dy) for dx in range(-scale, scale + 1)
                     for dy in range(-scale, scale + 1)):
                img[y][x] = H_BLACK          # outline, as wide as at scale 1
    return img


# ---------------------------------------------------------------- file writers

def ico_image(img, palette, bits):
    """One icon image: a BITMAPINFOHEADER, palette, colour rows and AND mask, bottom-up."""
    size = len(img)
    colours = 1 << bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bits, 0, 0, 0, 0, colours, 0)
    pal = b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in palette)
    pal += b'\0' * (4 * colours - len(pal))
    row_bytes = (size * bits + 31) // 32 * 4
    mask_bytes = (size + 31) // 32 * 4
    xor = b''
    mask = b''
    for row in reversed(img):
        indices = [0 if p is None else p for p in row]
        if bits == 4:
            packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        else:
            packed = bytes(indices)
        xor += packed + b'\0' * (row_bytes - len(packed))
        bitsrow = 0
        for p in row:
            bitsrow = (bitsrow << 1) | (1 if p is None else 0)
        mbytes = bitsrow.to_bytes(size // 8, 'big')
        mask += mbytes + b'\0' * (mask_bytes - len(mbytes))
    return header + pal + xor + mask


def write_ico(path, images):
    """images: (img, palette, bits) triples."""
    blobs = [ico_image(*image) for image in images]
    out = struct.pack('<HHH', 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for (img, _, bits), blob in zip(images, blobs):
        size = len(img)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 16 if bits == 4 else 0, 0, 1,
                           bits, len(blob), offset)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(out + b''.join(blobs))


def write_png(path, img, palette):
    size = len(img)
    raw = b''
    for row in img:
        raw += b'\0' + b''.join(bytes((0, 0, 0, 0)) if p is None else bytes(palette[p] + (255,))
                                for p in row)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack(
            '>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' +
                chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def gif_data(pixels, min_size):
    """LZW data for a GIF, sent as literal codes with a clear code often enough that the
    code width never grows: simple, and every decoder reads it."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    width = min_size + 1
    per_clear = (1 << width) - (end + 1)  # codes before the decoder's table would widen
    codes = []
    for i, p in enumerate(pixels):
        if i % per_clear == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    acc = bits = 0
    out = bytearray()
    for code in codes:
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc)
    blocks = b''.join(bytes([len(out[i:i + 255])]) + out[i:i + 255]
                      for i in range(0, len(out), 255))
    return bytes([min_size]) + blocks + b'\0'


def write_gif(path, img, palette):
    size = len(img)
    table = b''.join(bytes(c) for c in palette)  # 8 colours
    out = b'GIF89a' + struct.pack('<HHBBB', size, size, 0xF2, 0, 0) + table
    out += b'\x21\xF9\x04\x01\x00\x00\x00\x00'   # graphic control: index 0 is transparent
    out += b'\x2C' + struct.pack('<HHHHB', 0, 0, size, size, 0)
    out += gif_data([p for row in img for p in row], 3) + b'\x3B'
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    small, large = notepad(1), notepad(3)
    write_ico('pelmox.ico', [(small, VGA16, 4), (large, VGA16, 8)])
    write_png('pelmox.png', large, VGA16)
    write_png('pelmox-32.png', small, VGA16)
    write_png('pelmox-192.png', notepad(6), VGA16)
    write_png('pelmox-512.png', notepad(16), VGA16)
    write_gif('help.gif', question_mark(), HELP_PALETTE)
    for name, scale in (('help.png', 1), ('help@2x.png', 2)):
        write_png(name, [[None if p == H_CLEAR else p for p in row] for row in question_mark(scale)],
                  HELP_PALETTE)
