#!/usr/bin/env python3
"""The viewer's resident memory with 8 open page views, run by hand.

  bench/levels_memory.py [--bin DIR] [--work DIR] [--big-mb N]

Makes two help sources of 512 topics in the work directory (default DIR/../levels): a small
one (25 lines a topic) and one of about N MB (default 38) whose topics are written so that
each page of the chain lies an eighth of the file after the one before. Topic n's first word
names topic n + 1, so Enter at the page's first cursor position opens the next level. The real
viewer runs in an 80 x 25 pty; at the menu and with 8 levels open it prints VmHWM (the peak
resident memory so far) and VmRSS from /proc, and the peak once all levels are closed again.
"""

import argparse
import os
import shlex
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from keytime import Pty  # noqa: E402
TOPICS = 512


def name(n):
    return "Topic%04d" % n


def write_chain(path, lines):
    """TOPICS topics of lines lines each; consecutive topics of the chain lie far apart in the file."""
    pages = []
    for n in range(1, TOPICS + 1):
        body = [f"{name(n % TOPICS + 1)} comes next; see also @{name((n + 5) % TOPICS + 1)}@ for the keys."]
        for j in range(2, lines + 1):
            body.append(f"Line {j} of {name(n)}: the page view shows 19 lines of 75 columns each"[:75])
        pages.append("##" + name(n) + "\r\n" + "".join(b + "\r\n" for b in body) + "!#\r\n")
    # Topic n goes to place ((n - 1) % 8) * 64 + (n - 1) // 8: topics 1 to 9 are 64 places apart.
    order = sorted(range(TOPICS), key=lambda i: ((i % 8) * (TOPICS // 8) + i // 8))
    with open(path, "w", encoding="latin-1", newline="") as f:
        for i in order:
            f.write(pages[i])


def status(pid):
    fields = {}
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        key, _, value = line.partition(":")
        if key in ("VmHWM", "VmRSS"):
            fields[key] = int(value.split()[0])
    return fields


def keys(p, key):
    """Sends key 8 times, each after the frame before; the viewer's memory after them."""
    for _ in range(8):
        p.send(key)
        p.settle(0.2)
    return status(p.pid)


def measure(quendrix, work, stem):
    os.chdir(work)
    p = Pty(shlex.quote(str(quendrix)) + " " + stem)
    try:
        menu = status(p.pid)
        levels = keys(p, b"\r")
        back = keys(p, b"\x1b")
    finally:
        p.close()
    size = (work / f"{stem}.Hlp").stat().st_size / 1e6
    print(f"{stem:6} {size:5.1f} MB source   KiB: menu HWM {menu['VmHWM']:6}   8 levels open HWM {levels['VmHWM']:6}"
          f" RSS {levels['VmRSS']:6}   back in the menu HWM {back['VmHWM']:6}", flush=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", type=Path, default=HERE.parent / "build" / "bin")
    p.add_argument("--work", type=Path)
    p.add_argument("--big-mb", type=int, default=38)
    args = p.parse_args()
    args.bin = args.bin.resolve()
    work = (args.work or args.bin.parent / "levels").resolve()
    work.mkdir(parents=True, exist_ok=True)
    # A topic of the big source takes about 74 bytes a line.
    sources = (("Small", 25), ("Big", max(25, args.big_mb * 1000000 // (TOPICS * 74))))
    for stem, lines in sources:
        write_chain(work / f"{stem}.Hlp", lines)
        subprocess.run([str(args.bin / "quenbild"), stem], cwd=work, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    for stem, _ in sources:
        measure(args.bin / "quendrix", work, stem)
    return 0


if __name__ == "__main__":
    sys.exit(main())
