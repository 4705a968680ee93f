"""Times a program's start until its window shows its first frame.

    python3 scripts/bench/window_ready.py WINDOW_PICTURE RUNS PROGRAM [ARGUMENT...]

Starts the program RUNS times, one after the other, on the X server of
$DISPLAY, each while the window's reader WINDOW_PICTURE
(tests/program/window-picture.cpp, --first-frame) watches the server, and
measures from just before each start:
  - until the server maps the program's first top-level window: the
    wall-clock time;
  - until the window mapped last shows its first frame (the reader reads it
    back every 2 ms): the wall-clock time, and the CPU time the process has
    used by then (/proc/<pid>/schedstat, read as soon as the reader says
    so). The program must draw soon after it starts, as the benchmark ROMs
    that draw do.
Then it ends the program with SIGTERM. Prints the medians as
"<mapped ms> <shown ms> <cpu ms>".
"""
import signal
import statistics
import subprocess
import sys
import time

_timeout_s = 30


def _cpu_ms(pid):
    with open("/proc/%d/schedstat" % pid) as stat:
        return int(stat.read().split()[0]) / 1e6


def _end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _one_start(reader, command):
    """(mapped ms, shown ms, cpu ms) of one start of the program."""
    watch = subprocess.Popen([reader, "--first-frame", str(_timeout_s)], stdout=subprocess.PIPE, text=True)
    try:
        if watch.stdout.readline() != "ready\n":
            raise SystemExit("window_ready: the window's reader does not watch the display")
        started = time.monotonic() * 1000  # the reader's clock: CLOCK_MONOTONIC
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            seen = watch.stdout.readline().split()
            cpu_ms = _cpu_ms(process.pid) if process.poll() is None else None
            if len(seen) != 4 or cpu_ms is None:
                raise SystemExit("window_ready: %s showed no first frame" % command[0])
            return float(seen[1]) - started, float(seen[3]) - started, cpu_ms
        finally:
            _end(process)
    finally:
        if watch.poll() is None:
            watch.kill()
        watch.wait()


def main():
    reader, runs, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    times = [_one_start(reader, command) for _ in range(runs)]
    print(" ".join("%.1f" % statistics.median(t[k] for t in times) for k in range(3)))


if __name__ == "__main__":
    main()
