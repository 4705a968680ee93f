"""Judges the emulated handheld's display for handheld/checks/checks.

The guest asks with "@@screen NAME ARGS"; handheld/session.py calls
judge(), which takes screendumps until the picture is the expected one in
two dumps in a row (a dump can catch a frame half copied; a picture the ROM
holds still comes out the same twice), or until the time is up.

The program's picture is 128x64 cells, each a 2x2 square from (32, 56) of the
320x240 screen: white when lit, dark grey when not; the rest of the screen is
black. On a display of another mode SDL 2 shows that screen scaled by a
whole factor (640x480: each cell 4x4 from (64, 112)), which must keep every
cell square and sharp. Colours are compared loosely, since a 16-bit display
rounds them.
"""
import os
import time

SCREEN = (320, 240)
ORIGIN = (32, 56)
COLUMNS, ROWS = 128, 64
POLL_SECONDS = 30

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


def decode(picture):
    """The cells as a set of lit (x, y), or a text saying why there are none."""
    factor = picture.width // SCREEN[0]
    if factor < 1 or (picture.width, picture.height) != (factor * SCREEN[0], factor * SCREEN[1]):
        return "the display is %dx%d, not 320x240 or a whole multiple of it" % (picture.width, picture.height)
    left, top = factor * ORIGIN[0], factor * ORIGIN[1]
    side = 2 * factor
    right, bottom = left + side * COLUMNS, top + side * ROWS
    row_bytes = 3 * picture.width
    for y in range(picture.height):
        row = picture.pixels[y * row_bytes:(y + 1) * row_bytes]
        outside = [row] if not top <= y < bottom else [row[:3 * left], row[3 * right:]]
        for part in outside:
            if part and max(part) >= 12:
                x = next(i for i, value in enumerate(row) if value >= 12 and not (top <= y < bottom and 3 * left <= i < 3 * right)) // 3
                return "pixel (%d, %d) outside the picture is %s, not black" % (x, y, picture.rgb(x, y))
    lit = set()
    for row in range(ROWS):
        for column in range(COLUMNS):
            x, y = left + side * column, top + side * row
            kinds = {classify_run(picture.pixels[3 * ((y + dy) * picture.width + x):3 * ((y + dy) * picture.width + x + side)])
                     for dy in range(side)}
            if kinds == {"lit"}:
                lit.add((column, row))
            elif kinds != {"dark"}:
                named = {classify(picture.rgb(x + dx, y + dy)) for dx in range(side) for dy in range(side)}
                return "cell (%d, %d) is %s" % (column, row, "/".join(sorted(named)))
    return frozenset(lit)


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


def poll(session, matches, describe, stable=lambda cells: cells, seconds=POLL_SECONDS):
    """Grabs until matches(cells) holds, with stable(cells) the same in two grabs in a row (unless
    stable is None); returns (ok, what was seen, picture)."""
    deadline = time.time() + seconds
    previous = None
    seen = "nothing"
    while True:
        picture = session.grab()
        cells = decode(picture)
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
    if name == "picture":
        expected = expected_picture()
        ok, seen, _ = poll(session, lambda cells: cells == expected,
                           lambda cells: "the expected picture" if cells == expected
                           else describe_difference(cells, expected))
        return ok, "picture: a test ROM's picture, cell for cell", seen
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
        return ok, "installed program: draws its first frame", seen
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
        return ok, "installed program: button %s shows key D" % " ".join(args), seen
    return False, "screen %s" % name, "no such screen check"
