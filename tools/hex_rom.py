#!/usr/bin/env python3
"""Writes the bytes of an annotated hex ROM, the one reader of that format.

    hex_rom.py SOURCE.hex ROM

On each line of SOURCE, the hex digits before a '#' are the bytes, spaces
between them allowed; the rest of the line is the bytes' meaning. The ROMs of
bench/roms/, fuzz/seeds/roms/ and handheld/checks/roms/ are written so.
"""
import sys


def rom_bytes(text):
    return bytes.fromhex("".join(line.split("#", 1)[0] for line in text.splitlines()))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: hex_rom.py SOURCE.hex ROM")
    with open(sys.argv[1]) as source:
        rom = rom_bytes(source.read())
    with open(sys.argv[2], "wb") as out:
        out.write(rom)
