#!/usr/bin/env python3
"""The x86-64 bundle and the port's program each load their own SDL 1.2,
wherever they lie and whatever the library path says.

    folders.py BUNDLE PORT_DIRECTORY WINDOW_PICTURE

BUNDLE is a bundle (build/bundles/velmora-x86_64), PORT_DIRECTORY the port's
directory (build/port/velmora/velmora), WINDOW_PICTURE the reader of the
program's window (tests/program/window-picture.cpp). scripts/bundle.sh
--test runs this in the Debian 11 root, which has SDL 2 and no SDL 1.2, on
the X server that $DISPLAY names. Each case copies the bundle (started by
its launcher) or the port's directory (its program started directly, as
Velmora.sh does after its cd) into a folder of its own, and runs it on the
demo:

  - in a folder whose name holds what the loader would read in a library
    path: ":" and ";" split it, "$LIB" is expanded; and a space, quotes and
    a trailing newline, which a shell's word splitting or $(...) loses;
  - with LD_LIBRARY_PATH unset, empty, "." and naming a folder that holds
    another libSDL-1.2.so.0, each from that folder as the working directory.
    That library is empty: a program that loaded it would end at once.

In each case the program must map the libSDL-1.2.so.0 of its own copy and no
other (read from /proc/PID/maps by device and inode: the kernel writes a
newline in a path there as \\012), show the demo, say nothing on standard
error and end on SIGTERM with 143. Prints a line a case and
"N passed, N failed".
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LIBRARY = "libSDL-1.2.so.0"
DEADLINE_SECONDS = 20
FOLDER_NAMES = [("a colon", "a:b"), ("a semicolon", "c;d"), ("$LIB", "$LIB"), ("a space", "e f"),
                ("quotes", "g'h\"i"), ("a trailing newline", "j\n")]
UNSET = object()
LIBRARY_PATHS = [("LD_LIBRARY_PATH unset", UNSET), ("LD_LIBRARY_PATH empty", ""), ("LD_LIBRARY_PATH=.", "."),
                 ("LD_LIBRARY_PATH naming another libSDL-1.2.so.0", "decoy")]


class Kind:
    """The bundle, started by its launcher, or the port's directory, by its program."""

    def __init__(self, name, source, program, library):
        self.name, self.source, self.program, self.library = name, source, program, library


def mapped_libraries(pid):
    """{(device, inode): path} of every mapping of a file named libSDL-1.2.so.0."""
    found = {}
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            fields = line.rstrip("\n").split(maxsplit=5)
            if len(fields) == 6 and fields[5].endswith("/" + LIBRARY):
                major, minor = (int(part, 16) for part in fields[3].split(":"))
                found[(major, minor, int(fields[4]))] = fields[5]
    return found


def identity(path):
    status = os.stat(path)
    return os.major(status.st_dev), os.minor(status.st_dev), status.st_ino


def window_shown(reader):
    """(whether the program's window shows its picture, what the reader saw)."""
    look = subprocess.run([reader], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return look.returncode == 0, look.stdout.strip()


def run_case(kind, folder, environment, directory, reader):
    """None when the case holds, else what went wrong."""
    program = os.path.join(folder, kind.program)
    own = identity(os.path.join(folder, kind.library))
    with tempfile.TemporaryFile() as errors:
        process = subprocess.Popen([program, os.path.join(folder, "demo.ch8")], cwd=directory, env=environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            deadline, seen = time.monotonic() + DEADLINE_SECONDS, "nothing"
            while True:
                if process.poll() is not None:
                    errors.seek(0)
                    return f"ended with status {process.returncode}: {errors.read().decode(errors='replace')!r}"
                libraries = mapped_libraries(process.pid)
                if libraries and set(libraries) != {own}:
                    return f"loaded {sorted(libraries.values())}, not its own {LIBRARY}"
                if libraries:
                    shown, seen = window_shown(reader)
                    if shown:
                        break
                if time.monotonic() > deadline:
                    return f"no picture after {DEADLINE_SECONDS} s ({seen}; {LIBRARY} mapped: {bool(libraries)})"
                time.sleep(0.05)
            process.send_signal(signal.SIGTERM)
            status = process.wait(DEADLINE_SECONDS)
            errors.seek(0)
            written = errors.read()
            if status != 143:
                return f"SIGTERM ended it with status {status}, not 143"
            if written:
                return f"it wrote to standard error: {written.decode(errors='replace')!r}"
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    reader = sys.argv[3]
    kinds = [Kind("bundle", sys.argv[1], "velmora", os.path.join("libs", LIBRARY)),
             Kind("port", sys.argv[2], "velmora.x86_64", os.path.join("libs.x86_64", LIBRARY))]
    base = tempfile.mkdtemp()
    runtime = os.path.join(base, "runtime")
    os.mkdir(runtime, 0o700)
    decoy = os.path.join(base, "decoy")
    os.mkdir(decoy)
    # A library of the name and soname, with none of SDL's functions.
    subprocess.run(["cc", "-shared", "-fPIC", "-x", "c", "/dev/null", f"-Wl,-soname,{LIBRARY}",
                    "-o", os.path.join(decoy, LIBRARY)], check=True)
    plain = {"PATH": "/usr/bin:/bin", "HOME": base, "LANG": "C.UTF-8", "DISPLAY": os.environ["DISPLAY"],
             "XDG_RUNTIME_DIR": runtime}
    cases = [(what, name, plain, base) for what, name in FOLDER_NAMES]
    for what, value in LIBRARY_PATHS:
        environment = dict(plain)
        if value is not UNSET:
            environment["LD_LIBRARY_PATH"] = decoy if value == "decoy" else value
        cases.append((what, "plain", environment, decoy))
    passed = failed = 0
    try:
        for number, (what, name, environment, directory) in enumerate(cases):
            for kind in kinds:
                folder = os.path.join(base, f"{kind.name}-{number}", name)
                shutil.copytree(kind.source, folder, symlinks=True)
                fault = run_case(kind, folder, environment, directory, reader)
                shown = f"the {kind.name}'s program, {what}" + (f" ({name!r})" if name != "plain" else "")
                if fault:
                    failed += 1
                    print(f"FAIL {shown}: {fault}")
                else:
                    passed += 1
                    print(f"ok   {shown}: its own {LIBRARY} loaded, the demo shown, 143 on SIGTERM")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
