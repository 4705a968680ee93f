#!/usr/bin/env python3
"""The port's launch script, case by case, as a device with PortMaster starts it.

    launch.py --x-display :N --wayland-display NAME --wayland-runtime DIR --sway-socket PATH
              --home DIR --picture ROM --window-picture READER

scripts/tests/test-port.sh runs this in its view of the desktop, where the card
is at /roms: the port unpacked without file modes in /roms/ports/ beside
the stand-in control folder /roms/ports/PortMaster/, and /dev/tty0 a file.
Each case starts "bash /roms/ports/Velmora.sh [ROM]" as a frontend does, the
leader of a session and process group of its own with every signal at its
default, and waits, within a deadline, for what it reads. The x86-64
program's exit status is read even where the script has gone before it:
this process takes in the orphans of its children (PR_SET_CHILD_SUBREAPER).
The cases:

  - arguments: the demo without one; ROM names with a space, quotes, a
    leading dash and a newline each reach the program as its one argument
    (/proc/PID/cmdline), which shows the ROM; an empty argument is a ROM
    too, which the program refuses with "bad file" (in log.txt too), and
    its status 1 is the script's;
  - stops: SIGTERM and SIGHUP to the process group end bash at once, so
    pm_finish does not run (nothing reaches /dev/tty0), and the program
    with 128+n; SIGINT lets bash run pm_finish (the console reset, oga_events
    restarted through the stand-in systemctl), and the program's 130 is the
    script's status; SIGTERM to the script's process alone ends bash and
    leaves the program running past its 2 s bound, until its group is
    stopped. After each ending nothing of the session is left;
  - ROCKNIX under sway: with CFW_NAME=ROCKNIX, the stand-in's mod file,
    mod_ROCKNIX.txt, whose pm_platform_helper (given the program's path)
    leaves sway a full-screen rule for the program's window: the picture
    fills the 640x480 output, each cell right (handheld/checks/screens.py
    judges it), and SIGTERM to the group ends it with 143. Debian 12's sway can crash when a window goes before
    it is mapped, as a refused ROM's does, so no such case runs there.

Prints a line a check and "N passed, N failed".
"""
import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Nothing is written beside the imported scripts (the source may be read-only).
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "handheld", "checks"))
import screens  # noqa: E402

PORTS = "/roms/ports"
SCRIPT = f"{PORTS}/Velmora.sh"
GAMEDIR = f"{PORTS}/velmora"
CONTROL = f"{PORTS}/PortMaster"
PROGRAM = "velmora.x86_64"
CONSOLE = "/dev/tty0"
DEADLINE_SECONDS = 20
STOP_BOUND_SECONDS = 2
PR_SET_CHILD_SUBREAPER = 36


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def result(self, ok, text):
        print(("ok   " if ok else "FAIL ") + text, flush=True)
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        return ok


def wait_until(test, seconds=DEADLINE_SECONDS):
    """test()'s first true answer within SECONDS, else its last one."""
    deadline = time.monotonic() + seconds
    while True:
        answer = test()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(0.02)


def process_state(pid):
    """(state, session, command name) of a process, or None once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as stream:
            text = stream.read()
    except OSError:
        return None
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return fields[0], int(fields[3]), name


def session_processes(session):
    """{pid: name} of the session's processes that still run (zombies are gone)."""
    found = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            state = process_state(int(entry))
            if state and state[1] == session and state[0] != "Z":
                found[int(entry)] = state[2]
    return found


def signals_as_a_frontend_leaves_them():
    """Every signal at its default and none blocked, in the script's process, as a frontend
    starts a game: whatever ran the checks may have some ignored (a shell's background job,
    as the test command's lanes are, has SIGINT and SIGQUIT ignored; nohup, SIGHUP), and the
    program keeps an ignored stop ignored."""
    for number in signal.valid_signals():
        if number not in (signal.SIGKILL, signal.SIGSTOP):
            try:
                signal.signal(number, signal.SIG_DFL)
            except (OSError, ValueError):
                pass  # a real-time signal that the C library keeps for itself
    signal.pthread_sigmask(signal.SIG_SETMASK, [])


class Launch:
    """One start of the launch script, as a frontend starts it."""

    def __init__(self, arguments, environment):
        self.output = tempfile.TemporaryFile()
        self.script = subprocess.Popen(["bash", SCRIPT, *arguments], env=environment, stdin=subprocess.DEVNULL,
                                       stdout=self.output, stderr=subprocess.STDOUT, start_new_session=True,
                                       preexec_fn=signals_as_a_frontend_leaves_them)
        self.session = self.script.pid
        self.program = None
        self.program_status = None

    def find_program(self):
        def found():
            for pid, name in session_processes(self.session).items():
                if name == PROGRAM:
                    return pid
            return None
        self.program = wait_until(found)
        return self.program

    def arguments(self):
        with open(f"/proc/{self.program}/cmdline", "rb") as stream:
            return [part.decode(errors="surrogateescape") for part in stream.read().split(b"\0")[:-1]]

    def program_ended(self):
        """True once the program has ended: its status is ours to read once bash has gone before it;
        where bash took it in, the script's status says it."""
        if self.program_status is not None:
            return True
        try:
            pid, status = os.waitpid(self.program, os.WNOHANG)
        except ChildProcessError:
            return process_state(self.program) is None
        if pid == 0:
            return False
        self.program_status = os.waitstatus_to_exitcode(status)
        return True

    def script_status(self, seconds=DEADLINE_SECONDS):
        try:
            return self.script.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def take_in_orphans(self):
        """Collects the session's processes that ended as this process's children."""
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != self.script.pid:
                state = process_state(int(entry))
                if state and state[0] == "Z" and state[1] == self.session:
                    try:
                        os.waitpid(int(entry), os.WNOHANG)
                    except ChildProcessError:
                        pass

    def left(self, seconds=DEADLINE_SECONDS):
        """What of the session still runs after SECONDS (nothing, as soon as that is so)."""
        def gone():
            self.take_in_orphans()
            return not session_processes(self.session)
        wait_until(gone, seconds)
        return session_processes(self.session)

    def printed(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    def end(self):
        """Whatever is left of the session goes: a failed case leaves nothing behind."""
        for pid in session_processes(self.session):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.script_status(5)
        self.left(5)


SYSTEMCTL = "/run/systemctl"
PLATFORM_HELPER = "/run/portmaster/platform-helper"


def written(path):
    try:
        with open(path, "rb") as stream:
            return stream.read()
    except FileNotFoundError:
        return b""


def forget(*paths):
    for path in paths:
        open(path, "wb").close()


def check_ended_by_group_term(checks, launch, what):
    os.killpg(launch.session, signal.SIGTERM)
    wait_until(launch.program_ended)
    checks.result(launch.program_status == 143,
                  f"{what}: SIGTERM to the group ends the program with {launch.program_status}")


def x_shows_picture(launch, reader):
    """Whether the program's window on $DISPLAY comes to show its picture, as the window's reader
    (tests/program/window-picture.cpp) says, while the program runs."""
    def shown():
        return subprocess.run([reader], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    seen = wait_until(lambda: shown() or launch.program_ended())
    return seen and not launch.program_ended()


def argument_cases(checks, environment, picture, reader):
    names = [("no argument", None), ("a space", "with space.ch8"), ("quotes", "it's \"quoted\".ch8"),
             ("a leading dash", "-dash.ch8"), ("a newline", "new\nline.ch8")]
    for what, rom in names:
        if rom is not None:
            shutil.copy(picture, os.path.join(GAMEDIR, rom))
        launch = Launch([] if rom is None else [rom], environment)
        try:
            expected = ["./" + PROGRAM, "demo.ch8" if rom is None else rom]
            if not checks.result(launch.find_program() is not None, f"arguments, {what}: the program starts"):
                print(launch.printed())
                continue
            given = launch.arguments()
            checks.result(given == expected, f"arguments, {what}: the program's arguments are {given!r}"
                          + ("" if given == expected else f", not {expected!r}"))
            checks.result(x_shows_picture(launch, reader), f"arguments, {what}: the program shows the ROM")
            check_ended_by_group_term(checks, launch, f"arguments, {what}")
        finally:
            launch.end()
            if rom is not None:
                os.remove(os.path.join(GAMEDIR, rom))
    launch = Launch([""], environment)
    try:
        status = launch.script_status()
        with open(os.path.join(GAMEDIR, "log.txt"), errors="replace") as stream:
            log = stream.read()
        first = log.splitlines()[:1]
        checks.result(status == 1 and first == ["bad file"] and "bad file\n" in launch.printed(),
                      f"arguments, an empty one: the script ends with {status}, the program's first line in"
                      f" log.txt and on the script's output {first}")
    finally:
        launch.end()


def stop_cases(checks, environment, reader):
    for name, number in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP), ("SIGINT", signal.SIGINT)):
        forget(CONSOLE, SYSTEMCTL)
        launch = Launch(["picture.ch8"], environment)
        try:
            if not (launch.find_program() and x_shows_picture(launch, reader)):
                checks.result(False, f"stops, {name} to the group: the program did not show its picture:"
                                     f" {launch.printed()!r}")
                continue
            sent = time.monotonic()
            os.killpg(launch.session, number)
            ended = wait_until(launch.program_ended)
            took = time.monotonic() - sent
            script = launch.script_status()
            status = launch.program_status if launch.program_status is not None else script
            checks.result(ended and status == 128 + number,
                          f"stops, {name} to the group: the program ends with {status} in {took:.2f} s")
            finished = bool(written(CONSOLE))
            if number == signal.SIGINT:
                # pm_finish restarts oga_events in the background.
                restarted = wait_until(lambda: written(SYSTEMCTL) == b"restart oga_events\n")
                checks.result(script == 128 + number and finished and restarted,
                              f"stops, {name} to the group: bash runs pm_finish (the console reset written:"
                              f" {finished}; oga_events restarted: {restarted}) and ends with the program's status,"
                              f" {script}")
            else:
                checks.result(script == -number and not finished,
                              f"stops, {name} to the group: bash ends at once ({script}), so pm_finish does not"
                              f" run (the console reset written: {finished})")
            left = launch.left()
            checks.result(not left, f"stops, {name} to the group: nothing of the session is left"
                          + (f" but {sorted(left.values())}" if left else " (the helper went with the group)"))
        finally:
            launch.end()
    launch = Launch(["picture.ch8"], environment)
    try:
        if not (launch.find_program() and x_shows_picture(launch, reader)):
            checks.result(False, f"stops, SIGTERM to the script alone: no picture: {launch.printed()!r}")
            return
        launch.script.send_signal(signal.SIGTERM)
        script = launch.script_status()
        # Past the program's own bound on a stop, it must still run.
        runs_on = not wait_until(launch.program_ended, STOP_BOUND_SECONDS + 1)
        left = session_processes(launch.session)
        checks.result(script == -signal.SIGTERM and runs_on,
                      f"stops, SIGTERM to the script alone: bash ends ({script}), and {STOP_BOUND_SECONDS + 1} s"
                      f" later the program runs on, with {sorted(set(left.values()) - {PROGRAM})}")
        check_ended_by_group_term(checks, launch, "stops, SIGTERM to the script alone, then")
    finally:
        launch.end()


class Screen:
    """A grim screendump (PPM) as handheld/checks/screens.py reads a picture."""

    def __init__(self, data):
        parts = data.split(maxsplit=4)
        if parts[0] != b"P6" or parts[3] != b"255":
            raise ValueError("not a binary PPM of 8-bit channels")
        self.width, self.height = int(parts[1]), int(parts[2])
        self.pixels = parts[4]

    def rgb(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])


def sway_case(checks, environment):
    device_info = os.path.join(CONTROL, "device_info.txt")
    with open(device_info) as stream:
        kept = stream.read()
    with open(device_info, "a") as stream:
        stream.write('CFW_NAME="ROCKNIX"\n')
    forget(PLATFORM_HELPER)
    expected = screens.expected_picture()
    launch = Launch(["picture.ch8"], environment)
    try:
        seen = ["nothing"]

        def whole():
            dump = subprocess.run(["grim", "-t", "ppm", "-"], env=environment, capture_output=True)
            if dump.returncode != 0 or launch.program_ended():
                seen[0] = dump.stderr.decode(errors="replace") or "the program ended"
                return launch.program_ended()
            screen = Screen(dump.stdout)
            cells = screens.decode(screen)
            seen[0] = cells if isinstance(cells, str) else (
                "the expected picture" if cells == expected else screens.describe_difference(cells, expected))
            return (screen.width, screen.height) == (640, 480) and cells == expected
        shown = launch.find_program() and wait_until(whole) and not launch.program_ended()
        helped = written(PLATFORM_HELPER).decode(errors="replace")
        checks.result(helped == f"{GAMEDIR}/{PROGRAM}\n", f"ROCKNIX under sway: the mod file's pm_platform_helper"
                      f" ran for {helped.strip()!r}")
        checks.result(shown, f"ROCKNIX under sway: the picture fills the 640x480 output, each cell right ({seen[0]})")
        check_ended_by_group_term(checks, launch, "ROCKNIX under sway")
    finally:
        launch.end()
        with open(device_info, "w") as stream:
            stream.write(kept)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--x-display", "--wayland-display", "--wayland-runtime", "--sway-socket", "--home",
                   "--picture", "--window-picture"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    runtime = os.path.join(options.home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    common = {"PATH": os.environ["PATH"], "LANG": "C.UTF-8", "HOME": options.home}
    on_x = dict(common, DISPLAY=options.x_display, XDG_RUNTIME_DIR=runtime)
    on_sway = dict(common, WAYLAND_DISPLAY=options.wayland_display, XDG_RUNTIME_DIR=options.wayland_runtime,
                   SWAYSOCK=options.sway_socket)
    os.environ["DISPLAY"] = options.x_display  # for the window's reader
    shutil.copy(options.picture, os.path.join(GAMEDIR, "picture.ch8"))
    checks = Checks()
    argument_cases(checks, on_x, options.picture, options.window_picture)
    stop_cases(checks, on_x, options.window_picture)
    sway_case(checks, on_sway)
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
