#!/usr/bin/env python3
"""Velmora's own CHIP-8 / SUPER-CHIP assembler.

    python3 tools/chip8asm.py SOURCE.asm OUTPUT.ch8

One instruction per line, assembled from 0x200 on. A line may start with
labels ("loop:"), and ";" starts a comment. Numbers are decimal, 0x hex or
0b binary; a label stands for its address. Data:

    db 0x3C, 0b01000010     bytes, as written
    dw 0x00FD               16-bit words, high byte first (any raw opcode)

Instructions (x, y are V0-VF; nnn an address; kk a byte; n a nibble):

    cls ret scr scl exit low high   scd n
    jp nnn   jp v0, nnn   call nnn
    se vx, kk|vy   sne vx, kk|vy   skp vx   sknp vx
    ld vx, kk|vy|dt|[i]   ld i, nnn   ld dt|st|f|hf|b|[i], vx
    add vx, kk|vy   add i, vx   or and xor sub subn vx, vy   shr shl vx
    rnd vx, kk   drw vx, vy, n
"""

import re
import sys

PROGRAM_START = 0x200
MEMORY_END = 0x1000


class AsmError(Exception):
    pass


def register(text):
    match = re.fullmatch(r"v([0-9a-f])", text)
    return int(match.group(1), 16) if match else None


def number(text, labels, bits):
    """A number or a label, checked to fit in the given count of bits."""
    if text in labels:
        value = labels[text]
    else:
        try:
            value = int(text, 0)
        except ValueError:
            raise AsmError(f"not a number or known label: {text}")
    if not 0 <= value < (1 << bits):
        raise AsmError(f"{text} does not fit in {bits} bits")
    return value


def encode(mnemonic, args, labels):
    """The 16-bit opcode of one instruction."""
    vx = register(args[0]) if args else None
    vy = register(args[1]) if len(args) > 1 else None
    shape = (mnemonic, len(args))

    def addr(text):
        return number(text, labels, 12)

    def byte(text):
        return number(text, labels, 8)

    fixed = {"cls": 0x00E0, "ret": 0x00EE, "scr": 0x00FB, "scl": 0x00FC,
             "exit": 0x00FD, "low": 0x00FE, "high": 0x00FF}
    if mnemonic in fixed and not args:
        return fixed[mnemonic]
    if shape == ("scd", 1):
        return 0x00C0 | number(args[0], labels, 4)
    if shape == ("jp", 1):
        return 0x1000 | addr(args[0])
    if shape == ("jp", 2) and vx == 0:
        return 0xB000 | addr(args[1])
    if shape == ("call", 1):
        return 0x2000 | addr(args[0])
    if mnemonic in ("se", "sne") and len(args) == 2 and vx is not None:
        if vy is not None:
            return (0x5000 if mnemonic == "se" else 0x9000) | vx << 8 | vy << 4
        return (0x3000 if mnemonic == "se" else 0x4000) | vx << 8 | byte(args[1])
    if mnemonic in ("skp", "sknp") and len(args) == 1 and vx is not None:
        return 0xE000 | vx << 8 | (0x9E if mnemonic == "skp" else 0xA1)
    if shape == ("ld", 2):
        return encode_load(args, vx, vy, labels)
    if shape == ("add", 2):
        if args[0] == "i" and vy is not None:
            return 0xF01E | vy << 8
        if vx is not None and vy is not None:
            return 0x8004 | vx << 8 | vy << 4
        if vx is not None:
            return 0x7000 | vx << 8 | byte(args[1])
    alu = {"or": 1, "and": 2, "xor": 3, "sub": 5, "subn": 7}
    if mnemonic in alu and len(args) == 2 and vx is not None and vy is not None:
        return 0x8000 | vx << 8 | vy << 4 | alu[mnemonic]
    if mnemonic in ("shr", "shl") and len(args) == 1 and vx is not None:
        return 0x8000 | vx << 8 | (0x6 if mnemonic == "shr" else 0xE)
    if shape == ("rnd", 2) and vx is not None:
        return 0xC000 | vx << 8 | byte(args[1])
    if shape == ("drw", 3) and vx is not None and vy is not None:
        return 0xD000 | vx << 8 | vy << 4 | number(args[2], labels, 4)
    raise AsmError(f"unknown instruction: {mnemonic} {', '.join(args)}".rstrip())


def encode_load(args, vx, vy, labels):
    target, source = args
    if vx is not None:
        if vy is not None:
            return 0x8000 | vx << 8 | vy << 4
        if source == "dt":
            return 0xF007 | vx << 8
        if source == "[i]":
            return 0xF065 | vx << 8
        if source == "r":
            return 0xF085 | vx << 8
        return 0x6000 | vx << 8 | number(source, labels, 8)
    if target == "i":
        return 0xA000 | number(source, labels, 12)
    stores = {"dt": 0x15, "st": 0x18, "f": 0x29, "hf": 0x30, "b": 0x33, "[i]": 0x55, "r": 0x75}
    if target in stores and vy is not None:
        return 0xF000 | vy << 8 | stores[target]
    raise AsmError(f"unknown load: ld {target}, {source}")


def parse(source):
    """Lines as (line number, labels, mnemonic, arguments)."""
    for number_, raw in enumerate(source.splitlines(), 1):
        text = raw.split(";", 1)[0].strip().lower()
        labels = []
        while True:
            match = re.match(r"([a-z_][a-z0-9_]*):\s*", text)
            if not match:
                break
            labels.append(match.group(1))
            text = text[match.end():]
        mnemonic, _, rest = text.partition(" ")
        args = [a.strip() for a in rest.split(",")] if rest.strip() else []
        yield number_, labels, mnemonic, args


def size_of(mnemonic, args):
    if mnemonic == "db":
        return len(args)
    if mnemonic == "dw":
        return 2 * len(args)
    return 2 if mnemonic else 0


def assemble(source):
    lines = list(parse(source))
    labels = {}
    address = PROGRAM_START
    for line_number, names, mnemonic, args in lines:  # first pass: addresses
        for name in names:
            if name in labels or register(name) is not None:
                raise AsmError(f"line {line_number}: label {name} defined twice or a register name")
            labels[name] = address
        address += size_of(mnemonic, args)
    if address > MEMORY_END:
        raise AsmError(f"program ends at {address:#x}, past the end of memory")

    output = bytearray()
    for line_number, _, mnemonic, args in lines:  # second pass: bytes
        try:
            if mnemonic == "db":
                output += bytes(number(a, labels, 8) for a in args)
            elif mnemonic == "dw":
                for a in args:
                    output += number(a, labels, 16).to_bytes(2, "big")
            elif mnemonic:
                output += encode(mnemonic, args, labels).to_bytes(2, "big")
        except AsmError as error:
            raise AsmError(f"line {line_number}: {error}")
    return bytes(output)


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(argv) != 3:
        print(f"usage: {argv[0]} SOURCE.asm OUTPUT.ch8", file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as source:
            rom = assemble(source.read())
    except (OSError, AsmError) as error:
        print(f"{argv[1]}: {error}", file=sys.stderr)
        return 1
    with open(argv[2], "wb") as output:
        output.write(rom)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
