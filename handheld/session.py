#!/usr/bin/env python3
"""Runs one boot of the emulated handheld and talks to it over its serial port.

    handheld/session.py --out DIR [--judge FILE] [--timeout S] [--idle S] [--summary] -- QEMU COMMAND...

QEMU's serial port, its QMP monitor and its VNC server become Unix sockets in
DIR. Every byte
the guest writes to the serial port goes to DIR/serial.log. Lines from the
guest's init (handheld/init) starting with "@@":
  @@result ok|fail NAME: DETAIL   printed as one result line
  @@screen NAME [ARGS]            handed to judge(session, name, args) from the
                                  --judge file, which looks at screendumps
                                  (session.grab()) and returns (ok, check, detail);
                                  the guest is answered "@@ok" or "@@fail"
  @@panel WIDTHxHEIGHT            the display becomes a panel of that size, as
                                  if another were plugged in (session.set_panel());
                                  answered "@@ok" once QEMU has passed it on
  @@end                           the guest is done

Every wait is bounded: the whole boot by --timeout, silence on the serial port
by --idle. Exit status 0 when every result passed. After a failure the last
lines of the serial log follow.
"""
import argparse
import importlib.util
import json
import os
import re
import select
import socket
import struct
import subprocess
import sys
import time


class Picture:
    """A screendump: width, height and rows of (r, g, b) bytes."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        if not fields:
            raise ValueError("%s is no PPM picture" % path)
        self.width, self.height = int(fields.group(1)), int(fields.group(2))
        self.pixels = data[fields.end():fields.end() + 3 * self.width * self.height]

    def rgb(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def write_png(self, path):
        import struct
        import zlib
        rows = b"".join(b"\0" + self.pixels[3 * y * self.width:3 * (y + 1) * self.width] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                    + chunk(b"IEND", b""))


class Session:
    def __init__(self, options):
        self.options = options
        self.out = options.out
        self.passed = 0
        self.failed = 0
        self.serial = None
        self.qmp = None
        self.qmp_buffer = b""
        self.grabs = 0
        self.log = open(os.path.join(self.out, "serial.log"), "wb")
        self.judge = None
        if options.judge:
            spec = importlib.util.spec_from_file_location("handheld_judge", options.judge)
            self.judge = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(self.judge)

    def result(self, ok, check, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
        print("%-4s %s%s" % ("ok" if ok else "FAIL", check, ": " + detail if detail else ""), flush=True)

    def connect(self, path, deadline):
        while True:
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(path)
                return s
            except OSError:
                s.close()
                if time.time() > deadline or self.qemu.poll() is not None:
                    raise RuntimeError("QEMU did not open %s" % path)
                time.sleep(0.05)

    def qmp_command(self, command, arguments=None, seconds=30):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.qmp.sendall(json.dumps(message).encode() + b"\n")
        deadline = time.time() + seconds
        while time.time() < deadline:
            while b"\n" in self.qmp_buffer:
                line, self.qmp_buffer = self.qmp_buffer.split(b"\n", 1)
                reply = json.loads(line)
                if "return" in reply:
                    return reply["return"]
                if "error" in reply:
                    raise RuntimeError("QMP %s: %s" % (command, reply["error"].get("desc")))
            ready, _, _ = select.select([self.qmp], [], [], 1)
            if ready:
                data = self.qmp.recv(65536)
                if not data:
                    raise RuntimeError("QMP closed")
                self.qmp_buffer += data
        raise RuntimeError("QMP %s: no answer in %d s" % (command, seconds))

    def grab(self):
        """A screendump of the emulated display, as a Picture."""
        self.grabs += 1
        path = os.path.join(self.out, "screen-%d.ppm" % (self.grabs % 2))
        self.qmp_command("screendump", {"filename": path})
        self.pump(0)  # keep the serial log flowing while a judge polls
        return Picture(path)

    def set_panel(self, width, height):
        """Makes the emulated display a panel of WIDTH x HEIGHT: QEMU's VNC server takes a
        client's SetDesktopSize as a new size of the window the display is shown in, which
        virtio-gpu hands the guest as its output's preferred mode (a display event, then
        that size in the output's EDID). Returns what QEMU answered."""
        vnc = self.connect(os.path.join(self.out, "vnc.sock"), time.time() + 10)
        vnc.settimeout(10)
        try:
            def read(count):
                data = b""
                while len(data) < count:
                    part = vnc.recv(count - len(data))
                    if not part:
                        raise RuntimeError("VNC closed")
                    data += part
                return data

            read(12)
            vnc.sendall(b"RFB 003.008\n")
            if 1 not in read(read(1)[0]):
                raise RuntimeError("VNC asks for a password")
            vnc.sendall(b"\x01")
            if struct.unpack(">I", read(4))[0] != 0:
                raise RuntimeError("VNC refused the connection")
            vnc.sendall(b"\x01")  # shared
            read(struct.unpack(">I", read(24)[20:24])[0])
            # The extended desktop size alone: no pixels are asked for.
            vnc.sendall(struct.pack(">BxHi", 2, 1, -308))
            vnc.sendall(struct.pack(">BxHHBxIHHHHI", 251, width, height, 1, 0, 0, 0, width, height, 0))
            # The answer to this client's request is a rectangle of that encoding with x = 1.
            while True:
                kind, rectangles = struct.unpack(">BxH", read(4))
                if kind != 0:
                    raise RuntimeError("VNC sent message %d" % kind)
                for _ in range(rectangles):
                    x, status, _, _, encoding = struct.unpack(">HHHHi", read(12))
                    if encoding != -308:
                        raise RuntimeError("VNC sent a rectangle of encoding %d" % encoding)
                    read(16 * read(4)[0])  # the screens: their count, 3 bytes of padding, 16 bytes each
                    if x == 1:
                        # 0 done, 4 forwarded to the display's device; the rest refusals
                        if status not in (0, 4):
                            raise RuntimeError("VNC refused the size (status %d)" % status)
                        return status
        finally:
            vnc.close()

    def pump(self, seconds):
        """Reads what the serial port has (waiting up to SECONDS) into the log and line buffer."""
        ready, _, _ = select.select([self.serial], [], [], seconds)
        if not ready:
            return False
        data = self.serial.recv(65536)
        if not data:
            raise EOFError
        self.log.write(data)
        self.log.flush()
        self.pending += data
        return True

    def answer(self, ok):
        self.serial.sendall(b"@@ok\n" if ok else b"@@fail\n")

    def on_line(self, line):
        marker = re.search(r"@@(result|screen|panel|end)\b ?(.*)", line)
        if not marker:
            return False
        kind, rest = marker.group(1), marker.group(2).strip()
        if kind == "end":
            return True
        if kind == "result":
            verdict, _, text = rest.partition(" ")
            check, _, detail = text.partition(": ")
            self.result(verdict == "ok", check, detail)
        elif kind == "panel":
            size = re.fullmatch(r"(\d+)x(\d+)", rest)
            try:
                if not size:
                    raise RuntimeError("'%s' is no WIDTHxHEIGHT" % rest)
                self.set_panel(int(size.group(1)), int(size.group(2)))
                self.answer(True)
            except (RuntimeError, OSError) as error:
                self.result(False, "panel %s" % rest, str(error))
                self.answer(False)
        else:
            words = rest.split()
            name, arguments = (words[0], words[1:]) if words else ("", [])
            if self.judge is None:
                self.grab()
                self.answer(True)
                return False
            try:
                ok, check, detail = self.judge.judge(self, name, arguments)
            except Exception as error:  # a judge that breaks is a failed check, not a hung guest
                ok, check, detail = False, "screen %s" % name, "judge failed: %s" % error
            self.result(ok, check, detail)
            self.answer(ok)
        return False

    def run(self, command):
        directory = self.out
        serial_path = os.path.join(directory, "serial.sock")
        qmp_path = os.path.join(directory, "qmp.sock")
        vnc_path = os.path.join(directory, "vnc.sock")
        for path in (serial_path, qmp_path, vnc_path):
            if os.path.exists(path):
                os.unlink(path)
        command = command + ["-chardev", "socket,id=console,path=%s,server=on,wait=on" % serial_path,
                             "-serial", "chardev:console", "-qmp", "unix:%s,server=on,wait=off" % qmp_path,
                             "-vnc", "unix:%s" % vnc_path]
        start = time.time()
        deadline = start + self.options.timeout
        self.qemu = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=open(os.path.join(directory, "qemu.log"), "wb"),
                                     stderr=subprocess.STDOUT)
        ended = False
        self.pending = b""
        try:
            self.serial = self.connect(serial_path, start + 30)
            self.qmp = self.connect(qmp_path, start + 30)
            self.qmp_command("qmp_capabilities")
            quiet_since = time.time()
            while not ended:
                now = time.time()
                if now > deadline:
                    self.result(False, "guest", "not done after %d s" % self.options.timeout)
                    break
                if now - quiet_since > self.options.idle:
                    self.result(False, "guest", "nothing on the serial port for %d s" % self.options.idle)
                    break
                try:
                    if self.pump(1):
                        quiet_since = time.time()
                except EOFError:
                    break
                while b"\n" in self.pending and not ended:
                    line, self.pending = self.pending.split(b"\n", 1)
                    ended = self.on_line(line.decode("utf-8", "replace").rstrip("\r"))
                    quiet_since = time.time()
            if not ended and self.failed == 0:
                self.result(False, "guest", "stopped before its checks were done (QEMU: %s)" % self.qemu_tail())
        except (RuntimeError, OSError) as error:
            self.result(False, "guest", "%s (QEMU: %s)" % (error, self.qemu_tail()))
        finally:
            self.stop()
        self.seconds = time.time() - start

    def qemu_tail(self):
        try:
            with open(os.path.join(self.out, "qemu.log"), "rb") as f:
                text = f.read().decode("utf-8", "replace").strip().splitlines()
            return text[-1] if text else "no message"
        except OSError:
            return "no message"

    def stop(self):
        """Gives the guest's own power-off a few seconds, then ends QEMU."""
        try:
            self.qemu.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.qemu.terminate()
            try:
                self.qemu.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.qemu.kill()
                self.qemu.wait()
        for s in (self.serial, self.qmp):
            if s is not None:
                s.close()
        self.log.close()

    def tail(self, count):
        with open(os.path.join(self.out, "serial.log"), "rb") as f:
            lines = f.read().decode("utf-8", "replace").replace("\r", "").splitlines()
        return lines[-count:]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", required=True, help="directory for the sockets, screendumps and serial.log")
    parser.add_argument("--judge", help="Python file with judge(session, name, args)")
    parser.add_argument("--timeout", type=int, default=300, help="seconds for the whole boot")
    parser.add_argument("--idle", type=int, default=90, help="seconds of silence on the serial port")
    parser.add_argument("--summary", action="store_true", help='end with "N passed, N failed"')
    parser.add_argument("--keep-failures", help="directory to copy the logs and failed screens to after a failure")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    os.makedirs(options.out, exist_ok=True)
    session = Session(options)
    session.run(command)
    if session.failed:
        print("-- last lines of the guest's serial log (%s):" % os.path.join(options.out, "serial.log"))
        for line in session.tail(25):
            print("   " + line)
        if options.keep_failures:
            import glob
            import shutil
            shutil.rmtree(options.keep_failures, ignore_errors=True)
            os.makedirs(options.keep_failures)
            for path in glob.glob(os.path.join(options.out, "*.log")) + glob.glob(os.path.join(options.out, "failed-*.png")):
                shutil.copy(path, options.keep_failures)
            print("-- the logs and the failed screens are in %s" % options.keep_failures)
    print("handheld: the guest ran %d s" % session.seconds)
    if options.summary:
        print("%d passed, %d failed" % (session.passed, session.failed))
    sys.exit(1 if session.failed else 0)


if __name__ == "__main__":
    main()
