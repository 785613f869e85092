#!/usr/bin/env python3
"""Draws the demo's pictures and its animation and writes them as GIF files.

    python3 demo/make_pictures.py [DIRECTORY]

writes Screens.GIF, Logo.GIF, Colours.GIF (still pictures) and Intro.GIF (an
animation) into DIRECTORY, by default demo/pictures beside this script. Only
the Python standard library is used: the GIF89a encoder (colour table, LZW
compression, animation extensions) is below, and every file written is
decoded again and compared with the pixels drawn, so a fault in the encoder
stops the script instead of leaving a broken picture behind.

The pictures are drawn at 160 x 100 pixels in the 16 colours of the PC text
screen (and a mixed colour for its half-tone pattern), on a grid of 80 x 25 cells of 2 x 4 pixels, so one cell of a picture
stands for one character cell of the Quendrix screen. They are written with
every pixel doubled, at 320 x 200: a picture viewer for the terminal such as
chafa then fills an 80-column screen with one at its usual scale.
"""

import os
import struct
import sys

WIDTH, HEIGHT = 160, 100
OUTPUT_SCALE = 2
CELL_W, CELL_H = 2, 4

# The 16 text colours, by their numbers 0 to 15.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE = range(8, 16)

# The half-tone character B1h is drawn as the even mix of its two colours: a
# checkerboard of single pixels turns into noise when a terminal viewer maps
# several pixels onto one character cell. Mixes get colour numbers from 16 up.
MIXES = [(BLUE, GREY)]
for fg, bg in MIXES:
    PALETTE.append(tuple((a + b) // 2 for a, b in zip(PALETTE[fg], PALETTE[bg])))
PALETTE += [(0, 0, 0)] * (32 - len(PALETTE))  # a GIF colour table has 2^n entries

# A 5 x 7 font with the characters the pictures write.
FONT = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11111", "00010", "00100", "00010", "00001", "10001", "01110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    " ": ["00000"] * 7,
}


# ---------------------------------------------------------------- drawing


def new_canvas(colour=BLACK):
    return [[colour] * WIDTH for _ in range(HEIGHT)]


def fill(canvas, x0, y0, x1, y1, colour):
    """Fills pixels x0..x1-1, y0..y1-1, clipped to the canvas."""
    for y in range(max(0, y0), min(HEIGHT, y1)):
        row = canvas[y]
        for x in range(max(0, x0), min(WIDTH, x1)):
            row[x] = colour


def cells(canvas, col0, row0, col1, row1, colour):
    """Fills screen cells col0..col1, row0..row1 (1-based, inclusive)."""
    fill(canvas, (col0 - 1) * CELL_W, (row0 - 1) * CELL_H, col1 * CELL_W, row1 * CELL_H, colour)


def shade_cells(canvas, col0, row0, col1, row1, fg, bg):
    """The half-tone pattern of character B1h over screen cells."""
    cells(canvas, col0, row0, col1, row1, 16 + MIXES.index((fg, bg)))


def text(canvas, s, x, y, colour, scale=1):
    """Writes s in the 5 x 7 font with its top-left pixel at (x, y)."""
    for ch in s:
        glyph = FONT[ch]
        for gy, bits in enumerate(glyph):
            for gx, bit in enumerate(bits):
                if bit == "1":
                    fill(canvas, x + gx * scale, y + gy * scale,
                         x + (gx + 1) * scale, y + (gy + 1) * scale, colour)
        x += 6 * scale


def text_width(s, scale=1):
    return len(s) * 6 * scale - scale


def double_frame(canvas, col0, row0, col1, row1, colour):
    """A double-line border drawn as two thin lines along the cells' edges."""
    x0, y0 = (col0 - 1) * CELL_W, (row0 - 1) * CELL_H
    x1, y1 = col1 * CELL_W - 1, row1 * CELL_H - 1
    for inset in (0, 2):
        fill(canvas, x0 + inset // 2, y0 + inset, x1 - inset // 2 + 1, y0 + inset + 1, colour)
        fill(canvas, x0 + inset // 2, y1 - inset, x1 - inset // 2 + 1, y1 - inset + 1, colour)
    for inset in (0, 1):
        fill(canvas, x0 + inset, y0, x0 + inset + 1, y1 + 1, colour)
        fill(canvas, x1 - inset, y0, x1 - inset + 1, y1 + 1, colour)


def greeked_line(canvas, col, row, words, colour):
    """A line of text shown as short bars, one per word, in the middle of its cells."""
    x = (col - 1) * CELL_W
    y = (row - 1) * CELL_H + 1
    for length in words:
        fill(canvas, x, y, x + length * CELL_W, y + 2, colour)
        x += (length + 1) * CELL_W


def menu_background(canvas):
    """Rows 1 to 24 of half-tone in blue on light grey, the title line on row 25."""
    shade_cells(canvas, 1, 1, 80, 24, BLUE, GREY)
    cells(canvas, 1, 25, 80, 25, BLUE)
    greeked_line(canvas, 27, 25, [8, 4, 14], WHITE)


def draw_screens():
    """The page view of a topic, with the related-items list opened over it."""
    c = new_canvas()
    menu_background(c)
    # The page: a cyan frame with a double border and its shadow.
    cells(c, 3, 23, 80, 23, DARKGREY)
    cells(c, 80, 3, 80, 23, DARKGREY)
    cells(c, 1, 1, 79, 22, CYAN)
    double_frame(c, 1, 1, 79, 22, BLUE)
    cells(c, 24, 1, 55, 1, CYAN)
    greeked_line(c, 25, 1, [7], BLUE)
    page = [[6, 2, 8, 4, 10, 3, 7], [9, 5, 3, 11, 6], [], [4, 8, 2, 9, 5, 7, 3, 6],
            [7, 3, 10, 4, 8], [5, 9, 6, 2, 7, 4], [], [3, 6, 8, 5], [8, 4, 7, 9, 3, 5],
            [6, 10, 2, 7], [], [9, 3, 5, 8, 6, 4, 2], [4, 7, 6, 3, 8], [5, 5, 9, 2, 6]]
    for i, words in enumerate(page):
        greeked_line(c, 4, 3 + i, words, BLUE)
    fill(c, 3 * CELL_W, 2 * CELL_H, 4 * CELL_W, 3 * CELL_H, BLACK)  # the cursor
    # The related-items list: white on blue, no border, with its shadow.
    cells(c, 22, 21, 61, 21, DARKGREY)
    cells(c, 61, 11, 61, 21, DARKGREY)
    cells(c, 20, 9, 60, 20, BLUE)
    items = [([6], None), ([7], "-[Picture]"), ([5], "-[Related]"), ([5], "-[Animation]")]
    for i, (word, label) in enumerate(items):
        greeked_line(c, 25, 10 + i, word, WHITE)
        if label:
            start = 45 if len(label) == 10 else 43
            greeked_line(c, start, 10 + i, [len(label)], YELLOW)
    greeked_line(c, 21, 10, [2], WHITE)
    greeked_line(c, 58, 10, [2], WHITE)
    return c


def draw_logo():
    """The name on a sky of horizontal bands, with a shadow."""
    c = new_canvas()
    bands = [BLUE, BLUE, LIGHTBLUE, CYAN, LIGHTCYAN, WHITE]
    for y in range(HEIGHT):
        c[y] = [bands[min(len(bands) - 1, y * len(bands) // 70)]] * WIDTH if y < 70 else [GREEN] * WIDTH
    fill(c, 0, 70, WIDTH, 72, LIGHTGREEN)
    word = "QUENDRIX"
    scale = 3
    x = (WIDTH - text_width(word, scale)) // 2
    text(c, word, x + 2, 26, BLACK, scale)
    text(c, word, x, 24, YELLOW, scale)
    version = "V3.3"
    text(c, version, (WIDTH - text_width(version, 2)) // 2, 80, WHITE, 2)
    return c


def draw_colours():
    """The 16 text colours as two rows of swatches, each with its number."""
    c = new_canvas(GREY)
    sw, sh = 18, 40
    for n in range(16):
        col, row = n % 8, n // 8
        x = 4 + col * (sw + 1) + (1 if col >= 4 else 0)
        y = 6 + row * (sh + 8)
        fill(c, x - 1, y - 1, x + sw + 1, y + sh + 1, BLACK)  # an outline, so 7 shows on grey
        fill(c, x, y, x + sw, y + sh, n)
        label = str(n)
        ink = WHITE if n in (BLACK, BLUE, RED, MAGENTA, BROWN, DARKGREY) else BLACK
        text(c, label, x + (sw - text_width(label)) // 2, y + sh - 10, ink)
    return c


def draw_intro():
    """The opening effect: a window growing from the middle of the screen, then the menu."""
    frames = []
    cycle = [GREY, BROWN, MAGENTA, RED, CYAN, GREEN, BLUE]
    c = new_canvas()
    frames.append(([row[:] for row in c], 20))
    for step, n in enumerate(range(12, 0, -1)):
        cells(c, 2 * n + 1, n + 1, 80 - 2 * n, 25 - n, cycle[step % len(cycle)])
        frames.append(([row[:] for row in c], 8))
    cells(c, 1, 1, 80, 25, BLACK)
    frames.append(([row[:] for row in c], 10))
    menu_background(c)
    frames.append(([row[:] for row in c], 30))
    word = "QUENDRIX"
    x = (WIDTH - text_width(word, 2)) // 2
    cells(c, 14, 7, 67, 15, BLUE)
    cells(c, 16, 16, 68, 16, DARKGREY)
    cells(c, 68, 8, 68, 16, DARKGREY)
    text(c, word, x, 34, YELLOW, 2)
    frames.append(([row[:] for row in c], 200))
    return frames


# ---------------------------------------------------------------- GIF encoder

MIN_CODE_SIZE = 5  # 32 colours
MAX_CODES = 4096


def lzw_encode(pixels, min_code_size=MIN_CODE_SIZE):
    """Compresses colour indexes into the variable-width LZW codes of a GIF image."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {(None, i): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    prefix = None
    for p in pixels:
        key = (prefix, p)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, width)
        table[key] = next_code
        next_code += 1
        # The decoder adds its entries one code later than the encoder, so the
        # width grows once the entry just added no longer fits the old width.
        if next_code > (1 << width) and width < 12:
            width += 1
        if next_code == MAX_CODES:
            emit(clear, width)
            table, next_code, width = reset()
        prefix = p
    if prefix is not None:
        emit(prefix, width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def changed_box(before, after):
    """The smallest rectangle (x, y, w, h) holding every pixel that differs, or None."""
    ys = [y for y in range(len(after)) if before[y] != after[y]]
    if not ys:
        return None
    xs = [x for y in ys for x in range(len(after[0])) if before[y][x] != after[y][x]]
    x0, x1 = min(xs), max(xs)
    return x0, ys[0], x1 - x0 + 1, ys[-1] - ys[0] + 1


def encode_gif(frames):
    """A GIF89a file of one or more frames; frames is a list of (canvas, delay in 1/100 s)."""
    width, height = len(frames[0][0][0]), len(frames[0][0])
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF4, 0, 0)  # 32-entry global colour table
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    animated = len(frames) > 1
    if animated:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"  # loop for ever
    previous = None
    for canvas, delay in frames:
        box = (0, 0, width, height) if previous is None else changed_box(previous, canvas)
        if box is None:
            box = (0, 0, 1, 1)  # an unchanged frame still needs one pixel to carry its delay
        x, y, w, h = box
        if animated:
            out += b"\x21\xF9\x04" + bytes((1 << 2,)) + struct.pack("<H", delay) + b"\x00\x00"
        out += b"\x2C" + struct.pack("<HHHHB", x, y, w, h, 0)
        pixels = [canvas[yy][xx] for yy in range(y, y + h) for xx in range(x, x + w)]
        out.append(MIN_CODE_SIZE)
        out += sub_blocks(lzw_encode(pixels))
        previous = canvas
    out.append(0x3B)
    return bytes(out)


# ---------------------------------------------------------------- GIF decoder (self-check)


def lzw_decode(data, min_code_size, count):
    clear = 1 << min_code_size
    end = clear + 1
    pos = 0
    bit_buffer = 0
    bit_count = 0
    width = min_code_size + 1
    table = [(i,) for i in range(clear)] + [(), ()]
    previous = None
    out = []
    while True:
        while bit_count < width:
            if pos >= len(data):
                raise ValueError("LZW data ends without an end code")
            bit_buffer |= data[pos] << bit_count
            pos += 1
            bit_count += 8
        code = bit_buffer & ((1 << width) - 1)
        bit_buffer >>= width
        bit_count -= width
        if code == clear:
            table = table[:end + 1]
            width = min_code_size + 1
            previous = None
            continue
        if code == end:
            break
        if code < len(table):
            entry = table[code]
            if previous is not None:
                table.append(previous + entry[:1])
        elif code == len(table) and previous is not None:
            entry = previous + previous[:1]
            table.append(entry)
        else:
            raise ValueError("LZW code %d out of range" % code)
        out.extend(entry)
        previous = entry
        if len(table) == (1 << width) and width < 12:
            width += 1
    if len(out) != count:
        raise ValueError("LZW data holds %d pixels, not %d" % (len(out), count))
    return out


def decode_gif(blob):
    """The composed frames of a GIF file written by encode_gif, as canvases."""
    if blob[:6] != b"GIF89a":
        raise ValueError("no GIF89a header")
    w, h, packed, _, _ = struct.unpack_from("<HHBBB", blob, 6)
    if packed != 0xF4:
        raise ValueError("unexpected screen descriptor")
    pos = 13 + 3 * 32
    canvas = [[BLACK] * w for _ in range(h)]
    frames = []
    while True:
        kind = blob[pos]
        if kind == 0x3B:
            return frames
        if kind == 0x21:
            pos += 2
            while blob[pos]:
                pos += blob[pos] + 1
            pos += 1
            continue
        if kind != 0x2C:
            raise ValueError("unexpected block %02x" % kind)
        x, y, fw, fh, _ = struct.unpack_from("<HHHHB", blob, pos + 1)
        min_code_size = blob[pos + 10]
        pos += 11
        data = bytearray()
        while blob[pos]:
            data += blob[pos + 1:pos + 1 + blob[pos]]
            pos += blob[pos] + 1
        pos += 1
        pixels = lzw_decode(bytes(data), min_code_size, fw * fh)
        for i, p in enumerate(pixels):
            canvas[y + i // fw][x + i % fw] = p
        frames.append([row[:] for row in canvas])


def enlarged(canvas, scale):
    return [[p for p in row for _ in range(scale)] for row in canvas for _ in range(scale)]


def write_checked(path, frames):
    frames = [(enlarged(canvas, OUTPUT_SCALE), delay) for canvas, delay in frames]
    blob = encode_gif(frames)
    if decode_gif(blob) != [canvas for canvas, _ in frames]:
        raise SystemExit("%s: the encoded picture does not decode to the pixels drawn" % path)
    with open(path, "wb") as f:
        f.write(blob)
    return len(blob)


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    target = argv[1] if len(argv) > 1 else os.path.join(here, "pictures")
    os.makedirs(target, exist_ok=True)
    pictures = [
        ("Screens.GIF", [(draw_screens(), 0)]),
        ("Logo.GIF", [(draw_logo(), 0)]),
        ("Colours.GIF", [(draw_colours(), 0)]),
        ("Intro.GIF", draw_intro()),
    ]
    for name, frames in pictures:
        size = write_checked(os.path.join(target, name), frames)
        print("%s: %d frame(s), %d bytes" % (name, len(frames), size))


if __name__ == "__main__":
    main(sys.argv)
