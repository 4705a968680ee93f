"""Times a program's start until its window shows its first picture.

    python3 scripts/window_ready.py RUNS PROGRAM [ARGUMENT...]

Starts the program RUNS times, one after the other, on the X server of
$DISPLAY, and measures from just before each start:
  - until the server maps the program's first top-level window (a MapNotify
    event on the root window): the wall-clock time;
  - until the window mapped last shows anything but black (it is read back
    every 2 ms):
    the wall-clock time, and the CPU time the process has used by then
    (/proc/<pid>/schedstat). The program must draw something soon after it
    starts, as the benchmark ROMs that draw do.
Then it ends the program with SIGTERM. Prints the medians as
"<mapped ms> <shown ms> <cpu ms>". Only the X library is needed (through
ctypes), no Python X bindings.
"""
import ctypes
import os
import select
import signal
import statistics
import subprocess
import sys
import time

_substructure_notify_mask = 1 << 19
_map_notify = 19
_event_bytes = 192  # sizeof(XEvent): 24 longs
_all_planes = ctypes.c_ulong(-1).value
_z_pixmap = 2
_poll_s = 0.002


class _Image(ctypes.Structure):
    # The head of Xlib's XImage, up to what is read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


def _x_library():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(_Image)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    return x


# A window can go while it is read (the program ends): Xlib's own handler
# would end this process for that.
_ignore_x_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


def _cpu_ms(pid):
    with open("/proc/%d/schedstat" % pid) as stat:
        return int(stat.read().split()[0]) / 1e6


def _shows_anything(x, display, window):
    """True once some pixel of the window's top-left 320x240 is not black."""
    image = x.XGetImage(display, window, 0, 0, 320, 240, _all_planes, _z_pixmap)
    if not image:
        return False
    head = image.contents
    data = ctypes.string_at(head.data, head.bytes_per_line * head.height)
    x.XFree(head.data)
    x.XFree(image)
    return data.count(0) != len(data)


def _end(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def _one_start(x, display, command, timeout_s=30):
    """(mapped ms, shown ms, cpu ms) of one start of the program."""
    event = _MapEvent()
    padded = ctypes.create_string_buffer(_event_bytes)
    while x.XPending(display):  # what earlier runs left behind
        x.XNextEvent(display, padded)
    started = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = started + timeout_s
        window = mapped_ms = None
        while True:
            while x.XPending(display):
                x.XNextEvent(display, padded)
                ctypes.memmove(ctypes.addressof(event), padded, ctypes.sizeof(event))
                if event.type == _map_notify:  # SDL may replace its first window while it starts
                    window = event.window
                    if mapped_ms is None:
                        mapped_ms = (time.perf_counter() - started) * 1000
            if window is not None and _shows_anything(x, display, window):
                shown_ms = (time.perf_counter() - started) * 1000
                return mapped_ms, shown_ms, _cpu_ms(process.pid)
            left = deadline - time.perf_counter()
            if left <= 0 or process.poll() is not None:
                raise SystemExit("window_ready: %s showed no picture" % command[0])
            if window is None:
                select.select([x.XConnectionNumber(display)], [], [], min(left, 0.05))
            else:
                time.sleep(_poll_s)
    finally:
        _end(process)


def main():
    runs = int(sys.argv[1])
    command = sys.argv[2:]
    x = _x_library()
    x.XSetErrorHandler(_ignore_x_error)
    display = x.XOpenDisplay(None)
    if not display:
        raise SystemExit("window_ready: cannot open the display %s" % os.environ.get("DISPLAY", "(unset)"))
    x.XSelectInput(display, x.XDefaultRootWindow(display), _substructure_notify_mask)
    x.XSync(display, 0)
    times = [_one_start(x, display, command) for _ in range(runs)]
    print(" ".join("%.1f" % statistics.median(t[k] for t in times) for k in range(3)))


if __name__ == "__main__":
    main()
