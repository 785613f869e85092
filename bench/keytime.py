#!/usr/bin/env python3
"""Times keys in a pseudo-terminal: from writing a key's bytes to the last byte of the
frame it brings, for two commands in turn, and prints min / median / max of each and
of their ratio pair by pair.

  keytime.py [--runs N] FIGURE A_COMMAND A_SETUP A_KEY A_UNDO B_COMMAND B_SETUP B_KEY B_UNDO

Each command runs once in an 80 x 25 pty (TERM=xterm-256color). A run sends SETUP and
waits until the screen is quiet, sends KEY and times it, then sends UNDO and waits again.
Key strings take Python escapes ("\\x1b" for ESC). Every figure is a whole key: the
terminal's own delivery, the program's work and its writing of the frame.
A command written "process:COMMAND" is instead timed as a whole process, start to exit,
its output thrown away (its SETUP, KEY and UNDO are not used). One written "start:COMMAND"
is started afresh for every run and timed from its start to the last byte of its first
screen, then, after SETUP, plus its KEY's frame when KEY is not empty (UNDO is not used).
"""

import argparse
import os
import pty
import select
import shlex
import signal
import statistics
import subprocess
import sys
import time
import fcntl
import struct
import termios

QUIET_S = 0.08      # a frame is over when the terminal stays quiet this long
TIMEOUT_S = 3.0


class Process:
    """A command timed as a whole process."""

    def __init__(self, command):
        self.argv = shlex.split(command)

    def send(self, keys):
        pass

    def settle(self, quiet=0):
        pass

    def time_key(self, key):
        start = time.monotonic()
        subprocess.run(self.argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return (time.monotonic() - start) * 1000, 0

    def close(self):
        pass


class Pty:
    def __init__(self, command):
        self.started = time.monotonic()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ.pop("COLORTERM", None)
            argv = shlex.split(command)
            os.execvp(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The last byte before a second of quiet: the first screen is whole.
        self.first_screen = self.settle(1.0)

    def settle(self, quiet=0.15):
        """Reads until nothing came for quiet seconds; the time of the last byte, or None."""
        last = None
        end = time.monotonic() + 15
        while time.monotonic() < end:
            r, _, _ = select.select([self.fd], [], [], quiet)
            if not r:
                return last
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                return last
            if not data:
                return last
            last = time.monotonic()
        return last

    def send(self, keys):
        if keys:
            os.write(self.fd, keys)

    def time_key(self, key):
        start = time.monotonic()
        os.write(self.fd, key)
        last = None
        bursts = 0
        deadline = start + TIMEOUT_S
        while time.monotonic() < deadline:
            r, _, _ = select.select([self.fd], [], [], QUIET_S if last else TIMEOUT_S)
            if not r:
                break
            data = os.read(self.fd, 65536)
            if not data:
                break
            now = time.monotonic()
            # Bytes more than 2 ms after the previous ones start a new write.
            if last is None or now - last > 0.002:
                bursts += 1
            last = now
        if last is None:
            return None, 0
        return (last - start) * 1000, bursts

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


class Start:
    """A command timed from its start to its first screen, and then to its key's frame, a fresh process a run."""

    def __init__(self, command, setup):
        self.command = command
        self.setup = setup

    def send(self, keys):
        pass

    def settle(self, quiet=0):
        pass

    def close(self):
        pass

    def time_key(self, key):
        t = Pty(self.command)
        try:
            if t.first_screen is None:
                return None, 0
            ms, bursts = (t.first_screen - t.started) * 1000, 1
            t.send(self.setup)
            t.settle()
            if key:
                key_ms, key_bursts = t.time_key(key)
                if key_ms is None:
                    return None, 0
                ms, bursts = ms + key_ms, bursts + key_bursts
            return ms, bursts
        finally:
            t.close()


def unescape(s):
    return s.encode("latin-1").decode("unicode_escape").encode("latin-1")


def spread(values):
    return "%7.2f %7.2f %7.2f" % (min(values), statistics.median(values), max(values))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=15)
    p.add_argument("figure")
    p.add_argument("a", nargs=4)
    p.add_argument("b", nargs=4)
    args = p.parse_args()
    sides = []
    for command, setup, key, undo in (args.a, args.b):
        if command.startswith("process:"):
            runner = Process(command[len("process:"):])
        elif command.startswith("start:"):
            runner = Start(command[len("start:"):], unescape(setup))
        else:
            runner = Pty(command)
        sides.append((runner, unescape(setup), unescape(key), unescape(undo)))
    times = [[], []]
    writes = [[], []]
    try:
        for _ in range(args.runs):
            for n, (t, setup, key, undo) in enumerate(sides):
                t.send(setup)
                t.settle()
                ms, bursts = t.time_key(key)
                if ms is None:
                    print("%s: no frame came for the key" % args.figure, file=sys.stderr)
                    return 1
                times[n].append(ms)
                writes[n].append(bursts)
                t.send(undo)
                t.settle()
    finally:
        for t, *_ in sides:
            t.close()
    ratios = [a / b for a, b in zip(times[0], times[1])]
    print("%-34s %s   %s   %s   %5.1f %5.1f" % (args.figure, spread(times[0]), spread(times[1]), spread(ratios),
                                                statistics.median(writes[0]), statistics.median(writes[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
