"""Runs the real quendrix and quenbild in a private tmux server.

Every Session owns a tmux server on its own socket inside its own temporary
directory, an 80 x 25 pane with escape-time 0, and a work directory that is
the program's current directory. The pane runs a small shell script that
records `stty -g` before and after the program and its exit code, so a test
can check that the terminal was given back. Every wait has a deadline and the
server is killed when the session ends, whatever happened.

Standard library only. The test files take --quendrix and --quenbild (paths to
the programs; --quencheck too) before the usual unittest arguments.
"""

import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

QUENDRIX = None
QUENBILD = None
QUENCHECK = None

ROWS = 25
COLS = 80

# Code page 437 bytes to the glyphs the terminal shows (what tmux captures).
CP437 = (
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~⌂"
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ "
)
assert len(CP437) == 256

PATTERN = CP437[0xB1]  # the background pattern, U+2592

# CGA colour numbers by ANSI colour index (the red and blue bits swapped).
_ANSI_TO_CGA = [0, 4, 2, 6, 1, 5, 3, 7]
_RGB_TO_CGA = {
    (0x00, 0x00, 0x00): 0, (0x00, 0x00, 0xAA): 1, (0x00, 0xAA, 0x00): 2,
    (0x00, 0xAA, 0xAA): 3, (0xAA, 0x00, 0x00): 4, (0xAA, 0x00, 0xAA): 5,
    (0xAA, 0x55, 0x00): 6, (0xAA, 0xAA, 0xAA): 7, (0x55, 0x55, 0x55): 8,
    (0x55, 0x55, 0xFF): 9, (0x55, 0xFF, 0x55): 10, (0x55, 0xFF, 0xFF): 11,
    (0xFF, 0x55, 0x55): 12, (0xFF, 0x55, 0xFF): 13, (0xFF, 0xFF, 0x55): 14,
    (0xFF, 0xFF, 0xFF): 15,
}

# Colour names for readable expectations.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGREY = range(8)
DARKGREY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE = range(8, 16)


def cp437(data):
    """The glyphs of a byte string as the terminal shows them."""
    return "".join(CP437[b] for b in data)


def parse_args():
    """Takes --quendrix/--quenbild off sys.argv and leaves the rest for unittest."""
    global QUENDRIX, QUENBILD, QUENCHECK
    ap = argparse.ArgumentParser(add_help=False)
    ap.add_argument("--quendrix")
    ap.add_argument("--quenbild")
    ap.add_argument("--quencheck")
    opts, rest = ap.parse_known_args()
    here = Path(__file__).resolve().parents[2]
    QUENDRIX = os.path.abspath(opts.quendrix or os.environ.get("QUENDRIX") or here / "build/bin/quendrix")
    QUENBILD = os.path.abspath(opts.quenbild or os.environ.get("QUENBILD") or here / "build/bin/quenbild")
    QUENCHECK = os.path.abspath(opts.quencheck or os.environ.get("QUENCHECK") or here / "build/bin/quencheck")
    return [sys.argv[0]] + rest


def main():
    """Entry point of every test file."""
    argv = parse_args()
    if shutil.which("tmux") is None:
        print("tmux is not installed (scripts/install-deps.sh installs it)", file=sys.stderr)
        sys.exit(1)
    unittest.main(argv=argv, verbosity=2)


# ---------------------------------------------------------------------------
# Screens


class Cell:
    __slots__ = ("ch", "fg", "bg", "blink")

    def __init__(self, ch=" ", fg=None, bg=None, blink=False):
        self.ch, self.fg, self.bg, self.blink = ch, fg, bg, blink

    def key(self):
        return (self.ch, self.fg, self.bg, self.blink)

    def __repr__(self):
        return f"Cell({self.ch!r}, fg={self.fg}, bg={self.bg}, blink={self.blink})"


def _sgr_colour(params, i):
    """Reads a 38/48 extended colour at params[i]; returns (cga or None, next index)."""
    if i + 1 < len(params) and params[i + 1] == 5 and i + 2 < len(params):
        n = params[i + 2]
        cga = _ANSI_TO_CGA[n] if n < 8 else (8 + _ANSI_TO_CGA[n - 8] if n < 16 else None)
        return cga, i + 3
    if i + 1 < len(params) and params[i + 1] == 2 and i + 4 < len(params):
        return _RGB_TO_CGA.get(tuple(params[i + 2:i + 5])), i + 5
    return None, i + 1


class Screen:
    """One capture of the pane: 25 rows of 80 cells (text and colours)."""

    def __init__(self, plain=None, coloured=None):
        self.cells = None
        if coloured is not None:
            # tmux does not reset the colours at a line end: the state runs on from row to row.
            state = [None, None, False, False]
            self.cells = [self._parse_row(row, state) for row in (coloured.split("\n") + [""] * ROWS)[:ROWS]]
            self.lines = ["".join(c.ch for c in row) for row in self.cells]
        else:
            lines = plain.split("\n")
            self.lines = [(lines[r] if r < len(lines) else "").ljust(COLS)[:COLS] for r in range(ROWS)]

    @staticmethod
    def _parse_row(text, state):
        cells = []
        fg, bg, blink, bold = state
        i = 0
        while i < len(text):
            c = text[i]
            if c == "\x1b":
                m = re.match(r"\x1b\[([0-9;:]*)([A-Za-z])", text[i:])
                if not m:
                    i += 1
                    continue
                i += m.end()
                if m.group(2) != "m":
                    continue
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1))] if m.group(1) else [0]
                j = 0
                while j < len(params):
                    p = params[j]
                    if p == 0:
                        fg = bg = None
                        blink = bold = False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = _ANSI_TO_CGA[p - 30]
                    elif 90 <= p <= 97:
                        fg = 8 + _ANSI_TO_CGA[p - 90]
                    elif 40 <= p <= 47:
                        bg = _ANSI_TO_CGA[p - 40]
                    elif 100 <= p <= 107:
                        bg = 8 + _ANSI_TO_CGA[p - 100]
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    elif p in (38, 48):
                        col, j = _sgr_colour(params, j)
                        if p == 38:
                            fg = col
                        else:
                            bg = col
                        continue
                    j += 1
                continue
            shown_fg = fg + 8 if (bold and fg is not None and fg < 8) else fg
            cells.append(Cell(c, shown_fg, bg, blink))
            i += 1
        state[:] = [fg, bg, blink, bold]
        while len(cells) < COLS:
            cells.append(Cell(" ", None, None, False))
        return cells[:COLS]

    def row(self, r):
        """Text of screen row r (1-based), 80 characters."""
        return self.lines[r - 1]

    def text(self, col, row, length):
        """length characters from (col, row), 1-based."""
        return self.lines[row - 1][col - 1:col - 1 + length]

    def cell(self, col, row):
        assert self.cells is not None, "capture with colours=True"
        return self.cells[row - 1][col - 1]

    def colours(self, col, row):
        """(fg, bg) of a cell as CGA numbers."""
        c = self.cell(col, row)
        return (c.fg, c.bg)

    def contains(self, s):
        return any(s in line for line in self.lines)

    def find(self, s):
        """(col, row) 1-based of the first occurrence of s, or None."""
        for r, line in enumerate(self.lines):
            c = line.find(s)
            if c >= 0:
                return (c + 1, r + 1)
        return None

    def signature(self):
        """Everything visible, for comparing two screens cell by cell."""
        if self.cells is None:
            return tuple(self.lines)
        return tuple(tuple(c.key() for c in row) for row in self.cells)

    def dump(self):
        return "\n".join(f"{r + 1:2}|{line}|" for r, line in enumerate(self.lines))


# ---------------------------------------------------------------------------
# Files the programs read


def write_help_source(path, topics, preamble=(), newline=b"\r\n"):
    """Writes a help source: topics is a list of (name, [body lines]) with str or bytes lines.

    Returns {name: header line number} (1-based)."""
    out = []
    lines_of = {}

    def enc(x):
        return x if isinstance(x, bytes) else x.encode("latin-1")

    for line in preamble:
        out.append(enc(line))
    for name, body in topics:
        out.append(b"##" + enc(name))
        lines_of[name] = len(out)
        for line in body:
            out.append(enc(line))
        out.append(b"!#")
    Path(path).write_bytes(newline.join(out) + newline)
    return lines_of


def index_records(names_and_lines):
    """The topic index a builder makes of (name, line) pairs with distinct names: sorted 35-byte records."""
    recs = []
    for name, line in names_and_lines:
        raw = name.encode("latin-1") if isinstance(name, str) else name
        raw = raw[:30].ljust(30, b" ")
        recs.append((raw, line))
    recs.sort(key=lambda r: r[0])
    return b"".join(bytes([30]) + raw + struct.pack("<i", line) for raw, line in recs)


def build_index(work, stem, timeout=30):
    """Runs quenbild STEM without a terminal in work; fails the test's set-up if it does not succeed."""
    p = subprocess.run([QUENBILD, stem], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
    if p.returncode != 0 or not (Path(work) / (stem + ".Hdx")).exists():
        raise AssertionError(f"quenbild {stem} failed: exit {p.returncode}\nstdout: {p.stdout!r}\nstderr: {p.stderr!r}")
    return p


def pstring(s, capacity):
    """A length-prefixed string field of the given capacity (capacity + 1 bytes)."""
    raw = s.encode("latin-1") if isinstance(s, str) else s
    assert len(raw) <= 255
    out = bytes([min(len(raw), 255)]) + raw[:capacity]
    return out.ljust(capacity + 1, b"\0")


SETTINGS_SIZE = 625
# Offsets and capacities of the settings record's fields.
SETTINGS_FIELDS = {
    "signature": (0, 80),
    "picture_dir": (151, 80),
    "gif_viewer": (232, 12),
    "gif_param": (245, 10),
    "anim_program": (256, 12),
    "anim_ext": (269, 5),
    "anim_param": (275, 10),
    "return_dir": (286, 80),
    "notice": (369, 255),
}


def settings_record(picture_dir="\\", gif_viewer="VPIC.EXE", gif_param="/R", anim_program="GRASPRT.EXE",
                    anim_ext=".GL", anim_param="/", return_dir="C:\\", reserved1=bytes(70),
                    reserved2=bytes(2), notice="written by the end-to-end tests"):
    """A 625-byte settings record built at its fixed offsets."""
    sig = b"QUENDRIX (C) FILE SWAPPING DATA" + bytes([0x1A, 0x00, 0x1B, 0x5B, 0x37, 0x6D])
    rec = (pstring(sig, 80) + reserved1 + pstring(picture_dir, 80) + pstring(gif_viewer, 12)
           + pstring(gif_param, 10) + pstring(anim_program, 12) + pstring(anim_ext, 5)
           + pstring(anim_param, 10) + pstring(return_dir, 80) + reserved2 + pstring(notice, 255))
    assert len(rec) == SETTINGS_SIZE, len(rec)
    return rec


def settings_field(rec, name):
    """The text of one field of a settings record (bytes, as far as its length byte says)."""
    off, cap = SETTINGS_FIELDS[name]
    n = min(rec[off], cap)
    return rec[off + 1:off + 1 + n]


def write_script(path, body):
    """Writes an executable shell script."""
    Path(path).write_text("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


# ---------------------------------------------------------------------------
# The tmux session


class Timeout(AssertionError):
    pass


_counter = 0


class Session:
    """A private tmux server with one 80 x 25 pane, and a temporary directory.

    Use as a context manager, or call close(); tests get one from E2ECase.session()."""

    MARK = "E2E-SCREEN-BEFORE"

    def __init__(self, term="tmux-256color", keep=False):
        global _counter
        _counter += 1
        self.root = Path(tempfile.mkdtemp(prefix=f"qe2e{os.getpid()}-{_counter}-"))
        self.work = self.root / "work"
        self.ctl = self.root / "ctl"
        self.work.mkdir()
        self.ctl.mkdir()
        self.sock = str(self.root / "tmux.sock")
        self.term = term
        self.keep = keep or bool(os.environ.get("QE2E_KEEP"))
        self.runs = 0
        self.started = False
        self.last_key_time = 0.0
        self.last_was_escape = False
        self.env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "TMUX_PANE", "COLORTERM")}
        self.env["LC_ALL"] = "C.UTF-8"
        self.env["LANG"] = "C.UTF-8"
        conf = self.root / "tmux.conf"
        conf.write_text(
            "set -sg escape-time 0\n"
            "set -g status off\n"
            "set -g default-size 80x25\n"
            f"set -g default-terminal {term}\n"
            "set -g history-limit 200\n"
            "set -g remain-on-exit off\n"
            "set -g assume-paste-time 0\n"
        )
        self.conf = str(conf)

    # -- plumbing

    def tmux(self, *args, check=True, timeout=10):
        cmd = ["tmux", "-u", "-S", self.sock, "-f", self.conf] + list(args)
        p = subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
        if check and p.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {p.stderr.decode(errors='replace')}")
        return p.stdout.decode("utf-8", errors="replace")

    def close(self):
        if self.started:
            try:
                self.tmux("kill-server", check=False, timeout=5)
            except Exception:
                pass
            self.started = False
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- running a program

    def start(self, program, args=(), cwd=None, stderr_to_file=False, mark=True, env=None):
        """Starts program with args in the pane (a new pane run each time). Returns the run number."""
        self.runs += 1
        n = self.runs
        cwd = Path(cwd or self.work)
        ctl = self.ctl
        redir = f" 2> {shlex.quote(str(ctl / f'stderr.{n}'))}" if stderr_to_file else ""
        envs = "".join(f"export {k}={shlex.quote(v)}\n" for k, v in (env or {}).items())
        script = (
            "#!/bin/sh\n"
            f"cd {shlex.quote(str(cwd))} || exit 99\n"
            f"{envs}"
            + (f"printf '%s\\n' {self.MARK}\n" if mark else "")
            + f"stty -g > {shlex.quote(str(ctl / f'before.{n}'))}\n"
            f"sh -c 'echo $$ > \"$0\"; exec \"$@\"' {shlex.quote(str(ctl / f'pid.{n}'))} "
            + " ".join(shlex.quote(str(a)) for a in [program] + list(args)) + redir + "\n"
            "rc=$?\n"
            f"stty -g > {shlex.quote(str(ctl / f'after.{n}'))}\n"
            f"echo $rc > {shlex.quote(str(ctl / f'rc.{n}.tmp'))}\n"
            f"mv {shlex.quote(str(ctl / f'rc.{n}.tmp'))} {shlex.quote(str(ctl / f'rc.{n}'))}\n"
            "exec sleep 600\n"
        )
        self.spawn(script, n)
        self.wait_for(lambda: (ctl / f"pid.{n}").exists(), 10, "the program to start")
        return n

    def spawn(self, script, n=None):
        """Runs a shell script in the pane (replacing whatever ran there)."""
        if n is None:
            self.runs += 1
            n = self.runs
        path = self.ctl / f"run.{n}.sh"
        path.write_text(script)
        command = "exec sh " + shlex.quote(str(path))
        if not self.started:
            self.tmux("new-session", "-d", "-s", "e2e", "-x", str(COLS), "-y", str(ROWS), command)
            self.started = True
        else:
            self.tmux("respawn-pane", "-k", "-t", "e2e", command)
        self.last_key_time = 0.0
        self.last_was_escape = False

    def pid(self, n=None):
        n = n or self.runs
        return int((self.ctl / f"pid.{n}").read_text().strip())

    def exited(self, n=None):
        return (self.ctl / f"rc.{n or self.runs}").exists()

    def wait_exit(self, timeout=15, n=None):
        """Waits for the program to end; returns its exit code as the shell saw it (128 + signal when killed)."""
        n = n or self.runs
        self.wait_for(lambda: self.exited(n), timeout, "the program to exit")
        return int((self.ctl / f"rc.{n}").read_text().strip())

    def stty(self, n=None):
        n = n or self.runs
        return ((self.ctl / f"before.{n}").read_text().strip(), (self.ctl / f"after.{n}").read_text().strip())

    def stderr_text(self, n=None):
        return (self.ctl / f"stderr.{n or self.runs}").read_bytes()

    def signal(self, sig, n=None):
        os.kill(self.pid(n), sig)

    # Syscalls a program blocks in while it waits for input: read, poll, select, pselect6, ppoll,
    # epoll_wait, epoll_pwait.
    _WAIT_SYSCALLS = {"x86_64": {0, 7, 23, 270, 271, 232, 281}, "aarch64": {63, 73, 72, 22}}

    def waiting_for_input(self, n=None):
        """True when the program has no child left and sleeps in a read or poll; None if /proc cannot tell."""
        pid = self.pid(n)
        waits = self._WAIT_SYSCALLS.get(os.uname().machine)
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
            with open(f"/proc/{pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(f"/proc/{pid}/syscall") as f:
                call = f.read().split()[0]
        except (OSError, IndexError):
            return None
        if waits is None or not call.lstrip("-").isdigit():
            return None if waits is None else False
        return not children and state == "S" and int(call) in waits

    def wait_input_wait(self, timeout=15, n=None):
        """Waits until the program is blocked waiting for a key (with no child program running)."""
        if self.waiting_for_input(n) is None:
            time.sleep(1.0)  # no way to look: give it time
            return
        # Twice in a row, so that a passing read between two steps does not count.
        self.wait_for(lambda: self.waiting_for_input(n) and (time.sleep(0.03) or self.waiting_for_input(n)),
                      timeout, "the program to wait for a key")

    # -- looking at the pane

    def info(self, fmt):
        return self.tmux("display-message", "-p", "-t", "e2e", fmt).rstrip("\n")

    def alternate_on(self):
        return self.info("#{alternate_on}") == "1"

    def cursor(self):
        """Cursor position, 1-based (column, row)."""
        x, y = self.info("#{cursor_x},#{cursor_y}").split(",")
        return (int(x) + 1, int(y) + 1)

    def screen(self, colours=False):
        text = self.tmux("capture-pane", "-p", "-N", *(["-e"] if colours else []), "-t", "e2e")
        if text.endswith("\n"):
            text = text[:-1]
        return Screen(coloured=text) if colours else Screen(plain=text)

    def wait_for(self, pred, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            v = pred()
            if v:
                return v
            if time.monotonic() > deadline:
                extra = ""
                if self.started:
                    try:
                        extra = "\nscreen:\n" + self.screen().dump()
                    except Exception as e:
                        extra = f"\n(no screen: {e})"
                raise Timeout(f"timed out after {timeout}s waiting for {what}{extra}")
            time.sleep(0.02)

    def wait_screen(self, pred, timeout=10, what="the screen", colours=False):
        """Waits until pred(screen) is true on two captures in a row that are alike; returns that screen."""
        box = {}

        # tmux may capture a frame it has only parsed in part, so a match counts once the next
        # capture, a poll later, shows the same screen.
        def check():
            s = self.screen(colours)
            last = box.get("s")
            box["s"] = s
            return pred(s) and last is not None and last.signature() == s.signature()

        self.wait_for(check, timeout, what)
        return box["s"]

    def wait_text(self, text, timeout=10, colours=False):
        return self.wait_screen(lambda s: s.contains(text), timeout, repr(text), colours)

    def wait_stable(self, quiet=0.15, timeout=10, colours=False):
        """Waits until the screen (and cursor) stop changing for `quiet` seconds; returns the screen."""
        deadline = time.monotonic() + timeout
        last = None
        since = time.monotonic()
        while True:
            s = self.screen(colours)
            sig = (s.signature(), self.cursor())
            now = time.monotonic()
            if sig != last:
                last, since = sig, now
            elif now - since >= quiet:
                return s
            if now > deadline:
                raise Timeout("the screen never settled:\n" + s.dump())
            time.sleep(0.02)

    # -- keys

    ESC_GAP = 0.1

    def _pace(self, escape_next):
        # A lone Esc is told from Alt+key by a short wait (at most 50 ms) for more bytes in the
        # program: nothing may follow an Esc too closely.
        if self.last_was_escape:
            gap = self.ESC_GAP - (time.monotonic() - self.last_key_time)
            if gap > 0:
                time.sleep(gap)

    def send(self, *keys):
        """Sends tmux key names (Up, C-End, F1, Escape, M-s, Enter, Space, Tab, BTab, ...), one at a time."""
        for k in keys:
            esc = k in ("Escape", "Esc")
            self._pace(esc)
            self.tmux("send-keys", "-t", "e2e", "Escape" if esc else k)
            self.last_key_time = time.monotonic()
            self.last_was_escape = esc

    def send_text(self, text):
        """Types text literally."""
        self._pace(False)
        self.tmux("send-keys", "-t", "e2e", "-l", text)
        self.last_key_time = time.monotonic()
        self.last_was_escape = False

    def send_hex(self, data):
        """Sends raw bytes."""
        self._pace(data[:1] == b"\x1b" and len(data) == 1)
        self.tmux("send-keys", "-t", "e2e", "-H", *[f"{b:02x}" for b in data])
        self.last_key_time = time.monotonic()
        self.last_was_escape = data == b"\x1b"


class E2ECase(unittest.TestCase):
    """Base of the end-to-end tests: sessions that are always cleaned up, and common checks."""

    def session(self, term="tmux-256color"):
        s = Session(term)
        self.addCleanup(s.close)
        return s

    def assertTerminalRestored(self, s, n=None):
        """The pane's stty settings are as before the run and the alternate screen is gone."""
        before, after = s.stty(n)
        self.assertEqual(before, after, "stty -g differs after the run")
        self.assertFalse(s.alternate_on(), "the alternate screen is still on after the run")

    def assertCells(self, screen, col, row, text, fg=None, bg=None):
        """text stands at (col, row); with fg/bg, every one of its cells has those colours."""
        got = screen.text(col, row, len(text))
        self.assertEqual(got, text, f"text at column {col}, row {row}\n{screen.dump()}")
        if fg is not None or bg is not None:
            for i in range(len(text)):
                c = screen.cell(col + i, row)
                if fg is not None:
                    self.assertEqual(c.fg, fg, f"foreground of column {col + i}, row {row}: {c}")
                if bg is not None:
                    self.assertEqual(c.bg, bg, f"background of column {col + i}, row {row}: {c}")

    def assertNormalScreen(self, screen, lines):
        """After a run: the marker line the runner printed, then exactly these lines, then nothing."""
        expected = [Session.MARK] + list(lines)
        got = [l.rstrip() for l in screen.lines]
        while got and got[-1] == "":
            got.pop()
        self.assertEqual(got, expected, "the normal screen after the run\n" + screen.dump())
