#!/usr/bin/env python3
"""Says whether the X display shows a picture in the program's 320x240 window.

    x_window_lit.py

Reads the top left 320x240 of the root window of $DISPLAY (where a window
lands on a server without a window manager) through libX11 alone, for a
root that has no test build: prints how many of its pixels are lit and in
how many colours, and exits 0 when a picture is there (at least 1% of the
pixels lit, in at least two colours besides black), 1 when it is not.
window_lit() answers the same for a script that imports it.
"""
import ctypes
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_ready import _x_library  # noqa: E402  (the X library through ctypes, declared once)

WIDTH, HEIGHT = 320, 240
ALL_PLANES = ctypes.c_ulong(-1).value
Z_PIXMAP = 2


def window_lit():
    """(whether the top left 320x240 holds a picture, what it holds)."""
    x11 = _x_library()
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return False, "cannot open the display"
    try:
        read = x11.XGetImage(display, x11.XDefaultRootWindow(display), 0, 0, WIDTH, HEIGHT, ALL_PLANES, Z_PIXMAP)
        if not read:
            return False, "cannot read the root window"
        image = ctypes.cast(read, ctypes.c_void_p)
        colours = {}
        for y in range(HEIGHT):
            for x in range(WIDTH):
                pixel = x11.XGetPixel(image, x, y) & 0xFFFFFF
                if pixel:
                    colours[pixel] = colours.get(pixel, 0) + 1
        x11.XFree(read.contents.data)
        x11.XFree(image)
    finally:
        x11.XCloseDisplay(display)
    lit = sum(colours.values())
    return (lit * 100 >= WIDTH * HEIGHT and len(colours) >= 2,
            f"{lit} of {WIDTH * HEIGHT} pixels lit, in {len(colours)} colours")


def main():
    shown, what = window_lit()
    print(what, file=sys.stdout if shown else sys.stderr)
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
