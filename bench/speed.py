#!/usr/bin/env python3
"""Every speed figure as a ratio against the peer command a user would pick instead, run by hand.

  bench/speed.py [--bin DIR] [--work DIR] [--runs N] [--sizes 1,4,16] [--cpu N] [SECTION ...]

Each figure runs the two commands in turn, A B A B ..., as whole processes without a
terminal, after one warm-up run of each, and prints the wall and CPU time of each (median)
and the ratio A/B pair by pair as min / median / max, with A's peak memory (a started
program counts this script's own pages until it runs, so peaks below about 15 MiB read as
that floor). With --cpu every command runs on that one processor, which on a shared machine
takes out the moves between processors from the spread. The help
sources are made in the work directory (default DIR/../speed) by bench/gen_help.py and
kept for the next run. Sections (all when none is named):

  builder   quenbild on the 1 000 000-line source and the larger ones, and on the demo, against wc -l
  linux     the same source as a DOS file with some code page 437 letters and as its Linux
            twin (UTF-8, LF): quenbild on each, against each other and against grep -n | sort
  page      opening the last topic's page (bench/skip_bench: index, skip, page lines), against wc -l
  checker   quencheck against quenbild on the 1 000 000-line source and on a source of 1 000 000
            topic headers (fewer runs: the checker takes seconds there), with both peaks
  keys      whole keys in a pseudo-terminal (bench/keytime.py), key to the last byte of the frame
            they bring: Esc on every screen against less's page back and a raw echo, every other
            key against less's page forward, with the writes one key brings
  links     ] on a 1000-line page whose only link word is on its last line, and F2 on a full page of
            100 link words, against a plain Down on the same page (key to presented frame)
  lastpage  Enter on the last topic of the 1 000 000-line source in the viewer, key to presented
            page, against wc -l of the file as a whole process
  exporter  quenexport --html of a 1 000 000-line source of 512 topics (and of the larger sizes, for
            the peak) against quenbild, and against pandoc -f markdown -t html of the same text
            as Markdown when pandoc is installed (one run: it takes a minute); --text of the
            last topic against wc -l
  topicstart  quendrix STEM#TOPIC on the last topic of the 1 000 000-line source, start to the
            page on the screen, against the start to the menu plus Enter on that topic to its page
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent


def run_once(cmd, cwd, codes=(0,)):
    """(wall seconds, CPU seconds, peak MiB) of one run of cmd, which must exit with one of codes."""
    start = time.perf_counter()
    # Without closing descriptors the child is started by posix_spawn, and its peak is its own.
    p = subprocess.Popen(cmd, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, close_fds=False)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode not in codes:
        sys.exit(f"speed: {' '.join(map(str, cmd))} exited with {p.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def spread(values):
    return f"{min(values):6.3f} {statistics.median(values):6.3f} {max(values):6.3f}"


def compare(label, a, b, cwd, runs, codes=(0,), peaks=False):
    """Runs a and b in turn and prints one figure's row; with peaks, B's peak too."""
    run_once(a, cwd, codes)
    run_once(b, cwd)
    ra, rb = [], []
    for _ in range(runs):
        ra.append(run_once(a, cwd, codes))
        rb.append(run_once(b, cwd))
    wall = [x[0] / y[0] for x, y in zip(ra, rb)]
    cpu = [x[1] / y[1] if y[1] > 0 else float("nan") for x, y in zip(ra, rb)]
    med = lambda rows, i: statistics.median(r[i] for r in rows) * 1000
    print(f"{label:44} A {med(ra, 0):7.1f} ms  B {med(rb, 0):7.1f} ms  A/B wall {spread(wall)}"
          f"  cpu {spread(cpu)}  A peak {max(r[2] for r in ra):5.1f} MiB" +
          (f"  B peak {max(r[2] for r in rb):5.1f} MiB" if peaks else ""), flush=True)


def source(work, stem, lines):
    """work/stem.Hlp with that many lines, made by gen_help.py when it is not there."""
    path = work / f"{stem}.Hlp"
    if not path.exists():
        print(f"(making {path.name}: {lines} lines)", file=sys.stderr, flush=True)
        subprocess.run([sys.executable, str(HERE / "gen_help.py"), str(path), str(lines)], check=True,
                       stdout=subprocess.DEVNULL)
    return path


def build(quenbild, work, stem):
    subprocess.run([quenbild, stem], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    return (work / f"{stem}.Hdx").read_bytes()


def builder(args):
    quenbild = args.bin / "quenbild"
    for size in args.sizes:
        path = source(args.work, f"Big{size}", size * 1000000)
        compare(f"quenbild, {size} 000 000 lines vs wc -l", [quenbild, path.stem], ["wc", "-l", path.name],
                args.work, args.runs)
    demo = args.work / "Demo.Hlp"
    demo.write_bytes((ROOT / "demo" / "Demo.Hlp").read_bytes())
    compare("quenbild, demo vs wc -l", [quenbild, "Demo"], ["wc", "-l", "Demo.Hlp"], args.work, args.runs)


def twins(work, big):
    """The DOS form of big with a few code page 437 letters and lines per page, and its Linux twin."""
    dos, linux = work / "TwinDos.Hlp", work / "TwinLinux.Hlp"
    if not (dos.exists() and linux.exists()):
        # In a process of its own, so that this one stays small for the figures' peaks.
        subprocess.run([sys.executable, __file__, "--make-twins", str(big), str(dos), str(linux)], check=True)
    return dos, linux


def make_twins(big, dos, linux):
    lines = Path(big).read_bytes().split(b"\r\n")
    extra = " caf\x82 \xc4\xc4\xc4 \xe0\xe1 na\x8bve".encode("latin-1")
    text = b"\r\n".join(l + extra if n % 9 == 5 and not l.startswith(b"#") else l for n, l in enumerate(lines))
    Path(dos).write_bytes(text)
    Path(linux).write_bytes(text.replace(b"\r\n", b"\n").decode("cp437").encode("utf-8"))


def linux_section(args):
    quenbild = args.bin / "quenbild"
    dos, linux = twins(args.work, source(args.work, "Big1", 1000000))
    if build(quenbild, args.work, dos.stem) != build(quenbild, args.work, linux.stem):
        sys.exit("speed: the twins' indexes differ")
    compare("quenbild, LF UTF-8 vs CR LF form", [quenbild, linux.stem], [quenbild, dos.stem], args.work, args.runs)
    for path in (dos, linux):
        grep = f"LC_ALL=C grep -n '^#' {path.name} | LC_ALL=C sort >/dev/null"
        compare(f"quenbild, {path.stem} vs grep -n | sort", [quenbild, path.stem], ["sh", "-c", grep], args.work,
                args.runs)


def page_section(args):
    skip = args.bin / "skip_bench"
    if not skip.exists():
        print(f"(no {skip}: the page figures need a build with -DQUENDRIX_BENCH=ON)", file=sys.stderr)
        return
    quenbild = args.bin / "quenbild"
    big = source(args.work, "Big1", 1000000)
    build(quenbild, args.work, big.stem)
    compare("last topic's page, 1 000 000 lines vs wc -l", [skip, big.stem], ["wc", "-l", big.name], args.work,
            args.runs)
    dos, linux = twins(args.work, big)
    for path in (dos, linux):
        build(quenbild, args.work, path.stem)
    compare("last topic's page, LF UTF-8 vs CR LF form", [skip, linux.stem], [skip, dos.stem], args.work, args.runs)


def headers_source(work, count):
    """work/Heads.Hlp: count topic headers and nothing else, each page running on into the next."""
    path = work / "Heads.Hlp"
    if not path.exists():
        print(f"(making {path.name}: {count} headers)", file=sys.stderr, flush=True)
        with open(path, "wb") as f:
            for start in range(0, count, 100000):
                f.write(b"".join(b"##T%07d\r\n" % n for n in range(start, min(count, start + 100000))))
    return path


def checker_section(args):
    quenbild = args.bin / "quenbild"
    quencheck = args.bin / "quencheck"
    big = source(args.work, "Big1", 1000000)
    build(quenbild, args.work, big.stem)
    # Exit 1: the source has warnings (long pages, topics past 512, pages with more than 10 links).
    compare("quencheck vs quenbild, 1 000 000 lines", [quencheck, big.stem], [quenbild, big.stem], args.work,
            args.runs, codes=(0, 1), peaks=True)
    heads = headers_source(args.work, 1000000)
    build(quenbild, args.work, heads.stem)
    compare("quencheck vs quenbild, 1 000 000 headers", [quencheck, heads.stem], [quenbild, heads.stem],
            args.work, min(args.runs, 3), codes=(0, 1), peaks=True)


ESC = "\\x1b"
F1 = "\\x1bOP"
F2 = "\\x1bOQ"
F10 = "\\x1b[21~"
DOWN = "\\x1b[B"
UP = "\\x1b[A"
RIGHT = "\\x1b[C"


def keytime(args, figure, a, a_setup, a_key, a_undo, b, b_setup, b_key, b_undo):
    subprocess.run([sys.executable, str(HERE / "keytime.py"), "--runs", str(args.runs), figure, a, a_setup, a_key,
                    a_undo, b, b_setup, b_key, b_undo], check=True)


def key_header(title):
    print(f"\n== {title} ==")
    print(f"{'figure':34} {'quendrix ms min/med/max':23}   {'peer ms min/med/max':23}   "
          f"{'ratio min/med/max':23}   writes", flush=True)


def keys_section(args):
    """Keys of a small help file: Alpha's first word looks up Beta, its link lists Gamma."""
    bin_dir = args.bin
    work = args.work
    lines = ["##Alpha", "Beta is the next page.", "See @Gamma@ too.", "!#", "##Beta", "Alpha is where you came from.",
             "!#", "##Gamma", "The third page.", "!#"]
    (work / "Speed.Hlp").write_bytes("".join(l + "\r\n" for l in lines).encode())
    build(bin_dir / "quenbild", work, "Speed")
    (work / "text.txt").write_text("".join(f"{n} a line of text for the pager to show\n" for n in range(1, 20001)))
    viewer = f"sh -c 'cd {work} && QUENDRIX_MOUSE=0 exec {bin_dir}/quendrix Speed'"
    pager = f"less {work}/text.txt"
    echo_floor = "sh -c 'stty raw -echo; exec cat'"
    key_header("Esc, key to presented frame; peer: less's page back (b)")
    for figure, setup, key, undo in [
            ("Esc: page to menu", "\\r", ESC, ""), ("Esc: page to page", "\\r\\r", ESC, ESC),
            ("Esc: related window to page", "\\r ", ESC, ESC), ("Esc: help to menu", F1, ESC, ""),
            ("Esc: search to menu", "/", ESC, ""), ("Esc: set-up field to the next", ESC + "s", ESC, F10)]:
        keytime(args, figure, viewer, setup, key, undo, pager, " ", "b", "")
    keytime(args, "floor: raw echo (peer less b)", echo_floor, "", "x", "", pager, " ", "b", "")
    key_header("One frame per key, key to presented frame; peer: less's page forward (space)")
    for figure, setup, key, undo in [
            ("menu: Down", "", DOWN, UP), ("menu: Enter opens a page", "", "\\r", ESC),
            ("page: Enter looks a word up", "\\r", "\\r", ESC + ESC),
            ("page: Space lists related items", "\\r", " ", ESC + ESC),
            ("menu: search, Enter finds", "/third", "\\r", ESC), ("page: Right moves the cursor", "\\r", RIGHT, ESC)]:
        keytime(args, figure, viewer, setup, key, undo, pager, "", " ", "b")


def links_section(args):
    """Link words: ] finds the only one, 1000 lines down; F2 colours 100 of them on one screen."""
    bin_dir = args.bin
    work = args.work
    long_page = [f"plain words on line {n} of the long page" for n in range(1, 1000)] + ["the only link: Target"]
    names = [f"W{n}" for n in range(1, 101)]
    full_page = [" ".join(names[k:k + 6]) for k in range(0, 100, 6)] + ["no links here"] * 2
    lines = ["##Long"] + long_page + ["!#", "##Target", "t", "!#", "##Full"] + full_page + ["!#"]
    for name in names:
        lines += ["##" + name, name, "!#"]
    (work / "Links.Hlp").write_bytes("".join(l + "\r\n" for l in lines).encode())
    build(bin_dir / "quenbild", work, "Links")
    def viewer(topic):
        return f"sh -c 'cd {work} && QUENDRIX_MOUSE=0 exec {bin_dir}/quendrix Links#{topic}'"
    top = "\x1b[1;5H\x1b[H"  # Ctrl-Home, Home: the first line, the first column
    key_header("Link words, key to presented frame; peer: Down on the same page")
    keytime(args, "page: ] to the last of 1000 lines", viewer("Long"), top, "]", "",
            viewer("Long"), top, DOWN, UP)
    keytime(args, "page: ] against a scrolling Down", viewer("Long"), top, "]", "",
            viewer("Long"), top + "\x1b[6~", DOWN, UP)
    keytime(args, "page: F2 on 100 link words", viewer("Full"), top, F2, F2, viewer("Full"), top, DOWN, UP)
    keytime(args, "page: F2 against a scrolling Down", viewer("Full"), top, F2, F2,
            viewer("Long"), top + "\x1b[6~", DOWN, UP)


def lastpage_section(args):
    bin_dir = args.bin
    big = source(args.work, "Big1", 1000000)
    index = build(bin_dir / "quenbild", args.work, big.stem)
    # The menu row of the topic that starts last in the file: Downs from the first row.
    lines = [struct.unpack_from("<i", index, n + 31)[0] for n in range(0, len(index) - 34, 35)]
    downs = DOWN * lines.index(max(lines))
    key_header("Opening the last topic of a 1 000 000-line source, key to presented page; "
               "peer: wc -l of the file (whole process)")
    viewer = f"sh -c 'cd {args.work} && QUENDRIX_MOUSE=0 exec {bin_dir}/quendrix {big.stem}'"
    keytime(args, "page: Enter opens the last topic", viewer, "\\x1b[1;5H" + downs, "\\r", ESC,
            f"process:wc -l {big}", "", "", "")


def markdown_twin(hlp, md):
    """md: the text of the help source hlp as Markdown, a topic header a heading, each body a paragraph run."""
    if md.exists():
        return md
    with open(hlp, "rb") as src, open(md, "w", encoding="utf-8") as out:
        for raw in src:
            line = raw.rstrip(b"\r\n").decode("cp437")
            if line.startswith("#"):
                out.write("## " + line[2:] + "\n\n")
            elif line == "!#":
                out.write("\n")
            else:
                out.write(line + "\n")
    return md


def exporter_section(args):
    quenbild = args.bin / "quenbild"
    quenexport = args.bin / "quenexport"
    for size in args.sizes:
        path = args.work / f"Export{size}.Hlp"
        if not path.exists():
            print(f"(making {path.name}: {size * 1000000} lines, 512 topics)", file=sys.stderr, flush=True)
            subprocess.run([sys.executable, str(HERE / "gen_help.py"), str(path), str(size * 1000000), "512"],
                           check=True, stdout=subprocess.DEVNULL)
        index = build(quenbild, args.work, path.stem)
        site = f"{path.stem}-site"
        compare(f"quenexport --html vs quenbild, {size} 000 000 lines", [quenexport, "--html", path.stem, site],
                [quenbild, path.stem], args.work, args.runs, peaks=True)
        if size != args.sizes[0]:
            continue
        if subprocess.run(["sh", "-c", "command -v pandoc"], stdout=subprocess.DEVNULL).returncode == 0:
            md = markdown_twin(path, args.work / f"{path.stem}.md")
            compare(f"quenexport --html vs pandoc, {size} 000 000 lines", [quenexport, "--html", path.stem, site],
                    ["pandoc", "-f", "markdown", "-t", "html", md.name, "-o", f"{path.stem}.html"], args.work, 1,
                    peaks=True)
        else:
            print("(pandoc is not installed: no figure against it)", flush=True)
        # The topic whose header comes last: --text reads the whole file up to it.
        records = [index[i:i + 35] for i in range(0, len(index), 35)]
        last = max(records, key=lambda r: struct.unpack("<i", r[31:35])[0])
        name = last[1:1 + last[0]].rstrip(b" ").decode("latin-1")
        compare(f"quenexport --text of the last topic vs wc -l, {size} 000 000 lines",
                ["sh", "-c", f'exec "$0" --text {path.stem} {name} >/dev/null', quenexport],
                ["wc", "-l", path.name], args.work, args.runs)
def topicstart_section(args):
    bin_dir = args.bin
    big = source(args.work, "Big1", 1000000)
    index = build(bin_dir / "quenbild", args.work, big.stem)
    records = [(struct.unpack_from("<i", index, n + 31)[0], index[n + 1:n + 31].rstrip().decode("latin-1"))
               for n in range(0, len(index) - 34, 35)]
    line, name = max(records)
    downs = DOWN * records.index((line, name))
    key_header(f"Start-up to the page of the last topic ({name}, line {line}) of a 1 000 000-line source; "
               "peer: start-up to the menu plus Enter on it")
    viewer = f"sh -c 'cd {args.work} && QUENDRIX_MOUSE=0 exec {bin_dir}/quendrix {big.stem}"
    keytime(args, "STEM#TOPIC to its page", f"start:{viewer}#{name}'", "", "", "",
            f"start:{viewer}'", "\\x1b[1;5H" + downs, "\\r", "")


SECTIONS = {"builder": builder, "linux": linux_section, "page": page_section, "checker": checker_section,
            "keys": keys_section, "links": links_section, "lastpage": lastpage_section,
            "exporter": exporter_section, "topicstart": topicstart_section}


def main():
    if sys.argv[1:2] == ["--make-twins"]:
        make_twins(*sys.argv[2:5])
        return
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", type=Path, default=ROOT / "build-bench" / "bin",
                        help="the programs (skip_bench with them: -DQUENDRIX_BENCH=ON)")
    parser.add_argument("--work", type=Path, help="where the help sources are made (default BIN/../speed)")
    parser.add_argument("--runs", type=int, default=11, help="counted runs of each command")
    parser.add_argument("--sizes", default="1,4,16", help="source sizes in millions of lines")
    parser.add_argument("--cpu", type=int, help="run every command on this processor")
    parser.add_argument("sections", nargs="*", metavar="SECTION", help=", ".join(SECTIONS))
    args = parser.parse_args()
    if args.cpu is not None:
        # The commands inherit it; this script only waits for them.
        os.sched_setaffinity(0, {args.cpu})
    args.bin = args.bin.resolve()
    args.work = (args.work or args.bin.parent / "speed").resolve()
    args.work.mkdir(parents=True, exist_ok=True)
    args.sizes = [int(s) for s in args.sizes.split(",") if s]
    for name in args.sections:
        if name not in SECTIONS:
            parser.error(f"no section {name}: the sections are {', '.join(SECTIONS)}")
    for name in args.sections or SECTIONS:
        SECTIONS[name](args)


if __name__ == "__main__":
    main()
