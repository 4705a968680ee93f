"""Judges the emulated handheld's display for handheld/checks/checks.

The guest asks with "@@screen NAME ARGS"; handheld/session.py calls
judge(), which takes screendumps until the picture is the expected one in
two dumps in a row (a dump can catch a frame half copied; a picture the ROM
holds still comes out the same twice), or until the time is up.

The program's picture is 128x64 cells, each a 2x2 square from (32, 56) of the
320x240 screen: white when lit, dark grey when not; the rest of the screen is
black. On a display of another size SDL 2 shows that screen as its renderer's
logical size: scaled by the smaller of the two ratios, so that it keeps 4:3,
and centred, black bars on the other axis (placements()). Each pixel then
shows the screen's pixel under its centre (the program asks sdl12-compat
for the nearest one, not a blend): at a whole factor every cell is a square
of one colour (640x480: 4x4 from (64, 112)); at another, cells differ by a
pixel in size (480x320: about 8/3 pixels a cell, between bars of 26 or 27
pixels). decode() holds every pixel whose centre lies inside a cell
to that cell's colour, and every pixel whose centre lies outside the cells to
black, passing over those whose centre falls on an edge, where rounding
may take either side. Colours are compared loosely, since a 16-bit display
rounds them.
"""
import math
import os
import time

SCREEN = (320, 240)
ORIGIN = (32, 56)
COLUMNS, ROWS = 128, 64
POLL_SECONDS = 30
# A pixel whose centre lies this close to a cell's edge (in display pixels) may show either side.
EDGE = 0.02

# The face of picture.ch8 and where it draws it, in high-resolution cells.
FACE = [0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C]
FACE_PLACES = [(0, 0), (124, 60), (60, 28)]

# The big font's 13 (D), 4x10 cells: how the demo shows key D held.
BIG_D = [0xE0, 0xE0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0xE0, 0xE0]
DEMO_KEY_PLACE = (86, 23)


def classify(rgb):
    if min(rgb) >= 200:
        return "lit"
    if max(rgb) < 12:
        return "black"
    if max(rgb) < 80 and max(rgb) - min(rgb) < 16:
        return "dark"
    return "other"


def classify_run(pixels):
    """classify() of a run of pixels that are all alike, or None when they are not."""
    low, high = min(pixels), max(pixels)
    if low >= 200:
        return "lit"
    if high < 12:
        return "black"
    if high < 80 and high - low < 16:
        return "dark"
    return None


def placements(width, height):
    """Where SDL 2 puts the 320x240 screen on a display of WIDTH x HEIGHT, as its renderer's
    logical size does: ({name: (left, top, x scale, y scale)}). The scale is the smaller ratio,
    and the side it leaves short is a viewport centred on the display (its offset rounded
    down). Debian 11's SDL 2.0.14 rounds that side up and draws the screen at the scale from
    the viewport's start; Debian 13's SDL 2.32 rounds it down and stretches the screen to fill
    the viewport (both seen on the emulated handheld). They differ only where the scale
    leaves a fraction of a pixel (480x320: 426.67 pixels wide from 26, or 426 from 27)."""
    scale = min(width / SCREEN[0], height / SCREEN[1])
    exact = [side * scale for side in SCREEN]
    up = [math.ceil(side - 1e-6) for side in exact]
    down = [math.floor(side + 1e-6) for side in exact]
    return {"SDL 2.0.14": ((width - up[0]) // 2, (height - up[1]) // 2, scale, scale),
            "SDL 2.32": ((width - down[0]) // 2, (height - down[1]) // 2, down[0] / SCREEN[0], down[1] / SCREEN[1])}


def spans(length, offset, scale, first, count):
    """For COUNT cells of two screen pixels from screen pixel FIRST: the display's pixels whose
    centres lie inside each (a range each), and those whose centres lie on no cell edge and
    outside them all, before and after (two ranges)."""
    def inside(low, high):  # pixels whose centre lies strictly between low and high
        return range(max(0, math.floor(low - 0.5 + EDGE) + 1), min(length, math.ceil(high - 0.5 - EDGE)))
    edge = [offset + scale * (first + 2 * cell) for cell in range(count + 1)]
    return ([inside(edge[cell], edge[cell + 1]) for cell in range(count)],
            inside(-1, edge[0]), inside(edge[-1], length + 1))


def decode_placed(picture, left, top, scale_x, scale_y):
    """The cells as a set of lit (x, y) with the screen placed so, or a text saying why there are none."""
    columns, left_of, right_of = spans(picture.width, left, scale_x, ORIGIN[0], COLUMNS)
    rows, above, below = spans(picture.height, top, scale_y, ORIGIN[1], ROWS)
    row_bytes = 3 * picture.width

    def black(y, xs):
        part = picture.pixels[y * row_bytes + 3 * xs.start:y * row_bytes + 3 * xs.stop]
        if part and max(part) >= 12:
            x = xs.start + next(i for i, value in enumerate(part) if value >= 12) // 3
            return "pixel (%d, %d) outside the picture is %s, not black" % (x, y, picture.rgb(x, y))
        return None

    everything = range(picture.width)
    for y in list(above) + list(below):
        fault = black(y, everything)
        if fault:
            return fault
    for y in range(rows[0].start, rows[-1].stop):
        fault = black(y, left_of) or black(y, right_of)
        if fault:
            return fault
    lit = set()
    for row, ys in enumerate(rows):
        for column, xs in enumerate(columns):
            kinds = {classify_run(picture.pixels[y * row_bytes + 3 * xs.start:y * row_bytes + 3 * xs.stop])
                     for y in ys}
            if kinds == {"lit"}:
                lit.add((column, row))
            elif kinds != {"dark"}:
                named = {classify(picture.rgb(x, y)) for x in xs for y in ys}
                return "cell (%d, %d) is %s" % (column, row, "/".join(sorted(named)))
    return frozenset(lit)


def decode_shown(picture):
    """(cells, the placement they were read with): the first placement of placements() that
    reads without a fault, else the first one's fault."""
    if picture.width < SCREEN[0] // 2 or picture.height < SCREEN[1] // 2:
        return "the display is %dx%d" % (picture.width, picture.height), None
    first = None
    for name, placed in placements(picture.width, picture.height).items():
        cells = decode_placed(picture, *placed)
        if not isinstance(cells, str):
            return cells, name
        first = first or cells
    return first, None


def decode(picture):
    """The cells as a set of lit (x, y), or a text saying why there are none."""
    return decode_shown(picture)[0]


def sprite_cells(rows, x, y, width=8):
    cells = set()
    for r, bits in enumerate(rows):
        for c in range(width):
            if bits & (0x80 >> c):
                cells ^= {((x + c) % COLUMNS, (y + r) % ROWS)}
    return cells


def expected_picture():
    cells = set()
    for x, y in FACE_PLACES:
        cells ^= sprite_cells(FACE, x, y)
    return frozenset(cells)


def key_mark(key):
    """The cells of held-key.ch8's mark for KEY: 3x8 low-resolution pixels at (4 * KEY, 16)."""
    return frozenset((8 * key + dx, 32 + dy) for dx in range(6) for dy in range(16))


def describe_keys(cells):
    keys = [k for k in range(16) if key_mark(k) <= cells]
    if cells == frozenset():
        return "no key shown"
    if keys and cells == frozenset().union(*(key_mark(k) for k in keys)):
        return "key %s shown" % ",".join("%X" % k for k in keys)
    return "%d lit cells that are no key mark" % len(cells)


def describe_difference(cells, expected):
    wrong = sorted((cells ^ expected), key=lambda c: (c[1], c[0]))
    return "%d cells differ from the expected picture, the first at %s" % (len(wrong), wrong[0])


def poll(session, matches, describe, stable=lambda cells: cells, seconds=POLL_SECONDS, size=None):
    """Grabs until matches(cells) holds, with stable(cells) the same in two grabs in a row (unless
    stable is None) and the display of SIZE (WIDTHxHEIGHT) when given; returns (ok, what was
    seen, picture)."""
    deadline = time.time() + seconds
    previous = None
    seen = "nothing"
    while True:
        picture = session.grab()
        shown = "%dx%d" % (picture.width, picture.height)
        cells = decode(picture) if size in (None, shown) else "the display is %s, not %s" % (shown, size)
        if isinstance(cells, str):
            seen = cells
        else:
            seen = describe(cells)
            if matches(cells) and (stable is None or (previous is not None and stable(cells) == stable(previous))):
                return True, seen, picture
        previous = None if isinstance(cells, str) else cells
        if time.time() > deadline:
            seen = "seen after %d s: %s" % (seconds, seen)
            session.failures = getattr(session, "failures", 0) + 1
            picture.write_png(os.path.join(session.out, "failed-%d.png" % session.failures))
            return False, seen, picture
        time.sleep(0.1)


def judge(session, name, args):
    if name == "picture":  # picture [WIDTHxHEIGHT, the display's size]
        expected = expected_picture()
        size = args[0] if args else None

        ok, seen, picture = poll(session, lambda cells: cells == expected,
                                 lambda cells: "the expected picture" if cells == expected
                                 else describe_difference(cells, expected), size=size)
        check = "picture: a test ROM's picture, cell for cell"
        if size:
            check += " on a %s panel" % size
            name = decode_shown(picture)[1]
            if name:
                shown = placements(picture.width, picture.height)
                left, top, scale_x, scale_y = shown[name]
                seen += ", %s%.5g by %.5g from (%d, %d), the cells from (%.1f, %.1f)" % (
                    "as %s places it: " % name if len(set(shown.values())) > 1 else "",
                    SCREEN[0] * scale_x, SCREEN[1] * scale_y, left, top,
                    left + scale_x * ORIGIN[0], top + scale_y * ORIGIN[1])
        return ok, check, seen
    if name == "key":  # key K|none [what pressed it]
        what = " ".join(args[1:]) or "nothing"
        if args[0] == "none":
            ok, seen, _ = poll(session, lambda cells: cells == frozenset(), describe_keys)
            return ok, "keys: %s shows no key" % what, seen
        key = int(args[0])
        ok, seen, _ = poll(session, lambda cells: cells == key_mark(key), describe_keys)
        return ok, "keys: %s shows key %X" % (what, key), seen
    if name == "first-frame":
        ok, seen, _ = poll(session, lambda cells: len(cells) > 0,
                           lambda cells: "%d lit cells" % len(cells), stable=None)
        return ok, "the demo: draws its first frame", seen
    if name == "demo-key":  # the demo shows key D held; the picture becomes docs/handheld.png
        x, y = DEMO_KEY_PLACE
        glyph = frozenset(sprite_cells(BIG_D, x, y, width=4))
        area = {(x + dx, y + dy) for dx in range(-2, 8) for dy in range(-2, 12)}

        def shown(cells):
            return cells & area == glyph

        # The critter walks and the counter counts: only the key's place holds still.
        ok, seen, picture = poll(session, shown, lambda cells: "key D shown" if shown(cells)
                                 else "%d lit cells where the key digit goes" % len(cells & area),
                                 stable=lambda cells: cells & area, seconds=60)
        if ok:
            picture.write_png(os.path.join(session.out, "handheld.png"))
        return ok, "the demo: button %s shows key D" % " ".join(args), seen
    return False, "screen %s" % name, "no such screen check"
