#!/usr/bin/env python3
"""Turns a ROM written as annotated hex into its bytes.

    python3 tools/hexrom.py SOURCE.hex OUTPUT.ch8

On every line the hex digits before the first "#" are bytes; the rest of the
line says what they mean.
"""
import sys

if len(sys.argv) != 3:
    sys.exit(__doc__.strip())
text = "".join(line.split("#", 1)[0] for line in open(sys.argv[1]))
open(sys.argv[2], "wb").write(bytes.fromhex(text))
