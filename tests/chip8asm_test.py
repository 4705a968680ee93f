"""The assembler's encodings, one row per instruction form, its errors and its command line."""
import contextlib
import io
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools"))
import chip8asm  # noqa: E402

ENCODINGS = [
    ("cls", 0x00E0), ("ret", 0x00EE), ("scd 15", 0x00CF), ("scr", 0x00FB), ("scl", 0x00FC),
    ("exit", 0x00FD), ("low", 0x00FE), ("high", 0x00FF),
    ("jp 0x345", 0x1345), ("call 0xFFF", 0x2FFF), ("jp v0, 0x300", 0xB300),
    ("se v3, 0x42", 0x3342), ("sne v3, 7", 0x4307), ("se va, vb", 0x5AB0), ("sne va, vb", 0x9AB0),
    ("ld v1, 0b1010", 0x610A), ("add v2, 0xFF", 0x72FF), ("ld v1, v2", 0x8120), ("or v1, v2", 0x8121),
    ("and v1, v2", 0x8122), ("xor v1, v2", 0x8123), ("add v1, v2", 0x8124), ("sub v1, v2", 0x8125),
    ("shr v1", 0x8106), ("subn v1, v2", 0x8127), ("shl v1", 0x810E),
    ("ld i, 0x123", 0xA123), ("rnd v4, 0x0F", 0xC40F), ("drw v1, v2, 15", 0xD12F),
    ("skp v5", 0xE59E), ("sknp v5", 0xE5A1),
    ("ld v6, dt", 0xF607), ("ld dt, v6", 0xF615), ("ld st, v6", 0xF618), ("add i, v6", 0xF61E),
    ("ld f, v6", 0xF629), ("ld hf, v6", 0xF630), ("ld b, v6", 0xF633), ("ld [i], vf", 0xFF55),
    ("ld vf, [i]", 0xFF65), ("ld r, v7", 0xF775), ("ld v7, r", 0xF785),
    ("LD V1, V2 ; upper case and a comment", 0x8120),
]


class Encodings(unittest.TestCase):
    def test_each_form(self):
        for line, opcode in ENCODINGS:
            with self.subTest(line):
                self.assertEqual(chip8asm.assemble(line), opcode.to_bytes(2, "big"))

    def test_labels_data_and_addresses(self):
        source = """start: jp end       ; a label used before it is defined
                    db 1, 0x2, 0b11
                    dw 0x1234
                    end: tail: jp start"""
        self.assertEqual(chip8asm.assemble(source),
                         bytes([0x12, 0x07, 1, 2, 3, 0x12, 0x34, 0x12, 0x00]))

    def test_errors_name_the_line(self):
        for source, message in [
            ("cls\nfoo v1", "line 2: unknown instruction"),
            ("ld v1, 256", "does not fit in 8 bits"),
            ("jp nowhere", "not a number or known label"),
            ("drw v1, v2, 16", "does not fit in 4 bits"),
            ("a: cls\na: cls", "defined twice"),
            ("db " + ", ".join(["0"] * 3585), "past the end of memory"),
        ]:
            with self.subTest(source[:20]):
                with self.assertRaisesRegex(chip8asm.AsmError, message):
                    chip8asm.assemble(source)


class CommandLine(unittest.TestCase):
    def test_help_prints_the_usage(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                out = io.StringIO()
                with contextlib.redirect_stdout(out):
                    self.assertEqual(chip8asm.main(["chip8asm.py", option]), 0)
                self.assertIn("python3 tools/chip8asm.py SOURCE.asm OUTPUT.ch8", out.getvalue())

    def test_wrong_arguments_give_the_short_usage_and_status_2(self):
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            self.assertEqual(chip8asm.main(["chip8asm.py", "only-one.asm"]), 2)
        self.assertIn("usage:", err.getvalue())


if __name__ == "__main__":
    unittest.main()
