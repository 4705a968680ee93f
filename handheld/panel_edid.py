#!/usr/bin/env python3
"""The EDID of a handheld's panel: one mode, its own size, and no other.

    handheld/panel_edid.py DIR WIDTHxHEIGHT...   writes DIR/WIDTHxHEIGHT.bin for each

A handheld's panel has one mode, which its driver lists alone; an emulated
display's EDID lists every common mode up to its largest, 640x480 among them.
SDL 2.0.14 on KMS/DRM gives a window that is not full-screen on the desktop
the smallest listed mode that holds it, so on such a list a 320x240 window
gets 640x480 whatever the display's preferred size. The guest's kernel
reads these files instead of the display's own EDID (drm.edid_firmware):
EDID 1.3 with one detailed timing, the preferred one, no established or
standard timings and no range limits (so no modes are inferred).
"""
import os
import re
import sys

# Blanking of a plain 60 Hz mode: a virtual display reads the size alone.
H_BLANK, H_SYNC_OFFSET, H_SYNC_WIDTH = 160, 48, 32
V_BLANK, V_SYNC_OFFSET, V_SYNC_WIDTH = 30, 3, 5
PIXELS_PER_MM = 6


def detailed_timing(width, height):
    clock = (width + H_BLANK) * (height + V_BLANK) * 60 // 10000  # in 10 kHz
    width_mm, height_mm = width // PIXELS_PER_MM, height // PIXELS_PER_MM
    return bytes([
        clock & 0xFF, clock >> 8,
        width & 0xFF, H_BLANK & 0xFF, (width >> 8) << 4 | H_BLANK >> 8,
        height & 0xFF, V_BLANK & 0xFF, (height >> 8) << 4 | V_BLANK >> 8,
        H_SYNC_OFFSET, H_SYNC_WIDTH, V_SYNC_OFFSET << 4 | V_SYNC_WIDTH, 0,
        width_mm & 0xFF, height_mm & 0xFF, (width_mm >> 8) << 4 | height_mm >> 8,
        0, 0,
        0x1E,  # digital separate sync, both positive
    ])


def descriptor(tag, text=b""):
    return bytes([0, 0, 0, tag, 0]) + (text + b"\n").ljust(13, b" ")[:13] if text else bytes([0, 0, 0, tag]) + bytes(14)


def edid(width, height):
    block = bytearray(b"\x00\xff\xff\xff\xff\xff\xff\x00")
    block += bytes([0x59, 0x4C, 0x01, 0x00])  # maker "VLM", product 1
    block += bytes(4) + bytes([1, 35])        # no serial; week 1 of 2025
    block += bytes([1, 3])                    # EDID 1.3
    block += bytes([0x80, width // PIXELS_PER_MM // 10, height // PIXELS_PER_MM // 10, 0x78, 0x0A])
    block += bytes([0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54])  # sRGB's primaries
    block += bytes(3)                          # no established timings
    block += b"\x01\x01" * 8                   # no standard timings
    block += detailed_timing(width, height)
    block += descriptor(0xFC, b"handheld")
    block += descriptor(0x10) + descriptor(0x10)
    block += bytes([0])                        # no extensions
    block.append(-sum(block) & 0xFF)
    assert len(block) == 128
    return bytes(block)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    directory = sys.argv[1]
    os.makedirs(directory, exist_ok=True)
    for size in sys.argv[2:]:
        match = re.fullmatch(r"(\d+)x(\d+)", size)
        if not match or not (0 < int(match.group(1)) < 4096 and 0 < int(match.group(2)) < 4096):
            sys.exit("panel_edid.py: '%s' is no WIDTHxHEIGHT below 4096x4096" % size)
        with open(os.path.join(directory, size + ".bin"), "wb") as out:
            out.write(edid(int(match.group(1)), int(match.group(2))))


if __name__ == "__main__":
    main()
