"""Soak run: thousands of random keys into the viewer on a 512-topic help file.

The help file has links of every kind; the GIF viewer and the animation program
are scripts that log and exit at once, and the other help file opens in a second
viewer. The keys are the ones every screen knows, weighted so that deep nesting,
the related window, pictures and the second viewer all happen. Alt-S and F10 are
left out (the set-up screen would take random keys as settings). An Esc is not
sent while the first viewer's own menu is on top, so the run goes on; if the viewer
ends anyway it is started again, and every run must end with exit 0 and the
terminal as it was. The run ends with Esc presses until the viewer has left.

    python3 soak.py --quendrix Q --quenbild B [--seed N] [--keys N] [--max-seconds S]
"""

import argparse
import os
import random
import shlex
import sys
import time

import harness
from harness import Session, settings_record, write_help_source, write_script

KEYS = [  # (tmux key name, weight)
    ("Enter", 18), ("Space", 14), ("Escape", 10), ("Down", 10), ("Up", 5), ("Tab", 5), ("BTab", 3),
    ("Right", 3), ("Left", 2), ("Home", 4), ("End", 1), ("PageDown", 2), ("PageUp", 2), ("C-Home", 1),
    ("C-End", 1), ("F1", 2), ("x", 1), ("F5", 1),
]


def token(visible, marker=b""):
    """A word padded to 10 visible columns, with its link markers around it."""
    raw = visible.encode("latin-1")
    return marker + raw + marker + b" " * (10 - len(raw))


def make_files(work, pics, log, rng):
    names = [f"T{n:03d}" for n in range(1, 513)]
    topics = []
    for k, name in enumerate(names):
        body = []
        for line in range(19):
            words = [token(rng.choice(names)) for _ in range(7)]
            if k % 9 != 4:  # most pages have links, some have none
                # Three layouts, so that each kind of item comes first in some related windows.
                topic = token(rng.choice(names), b"@")
                picture = token(f"pic{k % 5}", b"^")
                help_file = token("Other" if k % 2 else "Nothing", b"~")
                animation = token(f"anim{k % 3}", b"\x92")
                layout = [
                    [[picture, animation], [topic, help_file], [token("Missing", b"@")]],
                    [[help_file, picture], [topic], [animation]],
                    [[topic, animation], [picture, help_file]],
                ][k % 3]
                if line < len(layout):
                    for slot, word in enumerate(layout[line]):
                        words[1 + 2 * slot] = word
            body.append(b"".join(words).rstrip())
        topics.append((name, body))
    rng.shuffle(topics)
    write_help_source(work / "Soak.Hlp", topics, preamble=["Soak test help file."])
    others = [f"O{n:02d}" for n in range(1, 21)]
    write_help_source(work / "Other.Hlp", [
        (o, [b"words that lead nowhere", token("opic", b"^") + token("oanim", b"\x92")]) for o in others])
    harness.build_index(work, "Soak")
    harness.build_index(work, "Other")
    body = f"printf '%s|' \"$0\" \"$(pwd)\" \"$@\" >> {shlex.quote(str(log))}\necho >> {shlex.quote(str(log))}\n"
    write_script(pics / "gifview.sh", body + "echo picture $1\n")
    write_script(pics / "anim.sh", body)
    rec = settings_record(picture_dir=str(pics), gif_viewer="gifview.sh", gif_param="/R",
                          anim_program="anim.sh", anim_ext=".GL", anim_param="/", return_dir="/soak")
    (work / "Quendrix.QX").write_bytes(rec)
    return rec


def runner_script(s, work):
    ctl = s.ctl
    q = shlex.quote
    return (
        "#!/bin/sh\n"
        f"cd {q(str(work))} || exit 99\n"
        "i=0\n"
        f"while [ ! -e {q(str(ctl / 'stop'))} ]; do\n"
        "  i=$((i+1))\n"
        f"  stty -g > {q(str(ctl))}/before.$i\n"
        f"  {q(harness.QUENDRIX)} Soak\n"
        "  rc=$?\n"
        f"  stty -g > {q(str(ctl))}/after.$i\n"
        f"  echo $rc >> {q(str(ctl / 'rcs'))}\n"
        "done\n"
        f"echo $i > {q(str(ctl / 'runs.tmp'))}\n"
        f"mv {q(str(ctl / 'runs.tmp'))} {q(str(ctl / 'runs'))}\n"
        "exec sleep 600\n"
    )


def in_first_menu(scr):
    return "GENERAL HELP" in scr.row(2) and scr.text(25, 11, 1) == "T" and scr.text(1, 1, 1) != "┌"


def classify(scr, alternate):
    """Which screen is on top, roughly."""
    if not alternate:
        return "outside (a program or its key wait)"
    if "GENERAL HELP" in scr.row(2):
        return {"T": "first menu", "O": "second viewer's menu"}.get(scr.text(25, 11, 1), "menu")
    if scr.text(1, 1, 1) == "┌":
        return "built-in help"
    if scr.text(1, 1, 1) == "╔":
        viewer = "second viewer's" if scr.text(25, 1, 1) == "O" else "first viewer's"
        related = any(scr.text(21, r, 2) == "-»" and scr.text(58, r, 2) == "«-" for r in range(10, 20))
        return f"{viewer} related window" if related else f"{viewer} page"
    return "in between (an effect or a drawing)"


def rcs(s):
    p = s.ctl / "rcs"
    return p.read_text().split() if p.exists() else []


def soak(seed, count, max_seconds):
    rng = random.Random(seed)
    names, weights = zip(*KEYS)
    failures = []
    with Session() as s:
        pics = s.work / "pics"
        pics.mkdir()
        log = s.ctl / "programs.log"
        rec = make_files(s.work, pics, log, random.Random(seed))
        s.spawn(runner_script(s, s.work))
        s.wait_screen(in_first_menu, timeout=30, what="the topic menu")
        t0 = time.monotonic()
        sent = skipped = 0
        batch = []

        def flush():
            if batch:
                s.tmux("send-keys", "-t", "e2e", *batch)
                s.last_key_time = time.monotonic()
                s.last_was_escape = False
                batch.clear()
                time.sleep(0.004)

        seen = {}
        while sent < count and time.monotonic() - t0 < max_seconds:
            if sent % 20 == 0:
                flush()
                scr = s.screen()
                what = classify(scr, s.alternate_on())
                seen[what] = seen.get(what, 0) + 1
                if what == "other" and os.environ.get("SOAK_DUMP"):
                    print(scr.dump())
            key = rng.choices(names, weights)[0]
            if key == "Escape":
                flush()
                s._pace(True)
                if in_first_menu(s.screen()):
                    skipped += 1
                    key = "Enter"
                else:
                    s.send("Escape")
                    sent += 1
                    continue
            batch.append(key)
            sent += 1
            if len(batch) >= 3:
                flush()
        flush()
        key_seconds = time.monotonic() - t0
        restarts = len(rcs(s))
        # The end: many Esc presses, until the viewer has left.
        (s.ctl / "stop").write_text("")
        presses = 0
        deadline = time.monotonic() + 60
        while not (s.ctl / "runs").exists() and time.monotonic() < deadline:
            s.send("Escape")
            presses += 1
            time.sleep(0.05)
        if not (s.ctl / "runs").exists():
            failures.append("the viewer did not leave after 60 s of Esc presses:\n" + s.screen().dump())
            runs = restarts + 1
        else:
            runs = int((s.ctl / "runs").read_text())
        codes = rcs(s)
        if codes != ["0"] * runs:
            failures.append(f"exit codes of the runs: {codes}")
        for i in range(1, len(codes) + 1):
            before = (s.ctl / f"before.{i}").read_text()
            after = (s.ctl / f"after.{i}").read_text()
            if before != after:
                failures.append(f"run {i}: stty -g differs after the run")
        if s.alternate_on():
            failures.append("the alternate screen is still on")
        qx = (s.work / "Quendrix.QX").read_bytes()
        if qx != rec:
            failures.append(f"the settings file changed ({len(qx)} bytes)")
        starts = log.read_text().splitlines() if log.exists() else []
        pictures = sum(1 for l in starts if l.split("|")[0].endswith("gifview.sh"))
        animations = len(starts) - pictures
        if not starts:
            failures.append("no picture or animation was started: the soak did not reach the related window")
        print(f"soak: seed {seed}, {sent} keys in {key_seconds:.1f} s ({skipped} Esc turned into Enter at the "
              f"menu), {presses} closing Esc presses, {runs} viewer run(s), {pictures} pictures, "
              f"{animations} animations started")
        print("soak: screens seen (every 20 keys): "
              + ", ".join(f"{k} {v}" for k, v in sorted(seen.items(), key=lambda kv: -kv[1])))
    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    return 1 if failures else 0


def main():
    argv = harness.parse_args()
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keys", type=int, default=2500)
    ap.add_argument("--max-seconds", type=float, default=40)
    opts = ap.parse_args(argv[1:])
    sys.exit(soak(opts.seed, opts.keys, opts.max_seconds))


if __name__ == "__main__":
    main()
