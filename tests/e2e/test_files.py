"""How the programs name, open and write their files, on a real terminal: DOS names in any case,
a backslash in a program's name, writes past the file-size limit, and files that are no regular
files (FIFOs and devices), which must never hold a program up."""

import os
import shutil
import subprocess
from pathlib import Path

import harness
from harness import E2ECase, settings_field, settings_record, write_help_source, write_script

REPO = Path(__file__).resolve().parents[2]
# Runs the program after it under a file-size limit of 0 blocks.
NO_FILE_GROWTH = ["-c", 'ulimit -f 0; exec "$0" "$@"']


def make_help(work, stem="Tiny", topics=(("Alpha", ["This is Alpha."]), ("Beta", ["This is Beta."]))):
    write_help_source(Path(work) / f"{stem}.Hlp", list(topics))
    harness.build_index(work, stem)


def entries(path):
    return sorted(os.listdir(path))


class DosNames(E2ECase):
    def open_menu_and_first_page(self, s, stem, first):
        s.start(harness.QUENDRIX, [stem])
        s.wait_text("GENERAL HELP", timeout=20)
        self.assertIn(first, s.screen().row(11))
        s.send("Enter")
        # The page of the first topic, its lines read from the source.
        s.wait_screen(lambda x: x.text(1, 1, 1) == "╔" and first in x.row(1), what="the first topic's page")
        s.send("Escape")
        s.wait_text("GENERAL HELP")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_quendrix_demo_opens_the_demo(self):
        s = self.session()
        shutil.copy(REPO / "demo" / "Demo.Hlp", s.work / "Demo.Hlp")
        harness.build_index(s.work, "Demo")
        self.assertEqual(entries(s.work), ["Demo.Hdx", "Demo.Hlp"])
        # The first topic in the menu's order, and a line of its page.
        names = sorted(l[2:32].rstrip() for l in (s.work / "Demo.Hlp").read_bytes().decode("cp437").splitlines()
                       if l.startswith("#"))
        self.open_menu_and_first_page(s, "demo", names[0])

    def test_help_files_in_capitals_open_by_their_stem(self):
        s = self.session()
        make_help(s.work, "GARDEN")
        os.rename(s.work / "GARDEN.Hlp", s.work / "GARDEN.HLP")
        os.rename(s.work / "GARDEN.Hdx", s.work / "GARDEN.HDX")
        self.open_menu_and_first_page(s, "GARDEN", "Alpha")
        # The builder rewrites the index it finds instead of making a second one.
        p = subprocess.run([harness.QUENBILD, "garden"], cwd=s.work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual(entries(s.work), ["GARDEN.HDX", "GARDEN.HLP", "Quendrix.QX"])

    def test_a_picture_viewer_named_with_a_backslash_starts(self):
        s = self.session()
        pics = s.work / "Pics"
        (pics / "sub").mkdir(parents=True)
        log = s.ctl / "shown.log"
        write_script(pics / "sub" / "show.sh", f"printf '%s|' \"$(pwd)\" \"$@\" > '{log}'\n")
        (pics / "SUNSET.gif").write_bytes(b"GIF89a")
        write_help_source(s.work / "Main.Hlp", [("Gallery", [b"See ^Sunset^."])])
        harness.build_index(s.work, "Main")
        (s.work / "Quendrix.QX").write_bytes(settings_record(picture_dir="pics", gif_viewer="SUB\\show.sh",
                                                             gif_param="-q"))
        s.start(harness.QUENDRIX, ["Main"])
        s.wait_text("GENERAL HELP", timeout=20)
        s.send("Enter")
        s.wait_text("See Sunset.")
        s.send("Space")
        s.wait_text("-[Picture]")
        s.send("Enter")
        s.wait_for(log.exists, 10, "the picture viewer to start")
        self.assertEqual(log.read_text(), f"{os.path.realpath(pics)}|SUNSET.gif|-q|")
        s.send("Escape")  # the key after the picture
        s.wait_text("-[Picture]")
        for _ in range(3):
            s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)


class FileSizeLimit(E2ECase):
    """A write past the limit is the run-time error for a failed write, and the old file stays whole."""

    def test_a_settings_file_made_at_start(self):
        s = self.session()
        make_help(s.work)
        s.start("sh", NO_FILE_GROWTH + [harness.QUENDRIX, "Tiny"])
        self.assertEqual(s.wait_exit(timeout=20), 101)
        self.assertTerminalRestored(s)
        # On the terminal: standard error to a file could not grow either.
        self.assertTrue(s.screen().contains("Runtime error 101 at write Quendrix.QX."), s.screen().dump())
        self.assertEqual(entries(s.work), ["Tiny.Hdx", "Tiny.Hlp"], "neither a short file nor a temporary one")
        # Without the limit the next start makes the file and runs.
        s.start(harness.QUENDRIX, ["Tiny"])
        s.wait_text("GENERAL HELP", timeout=20)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertEqual((s.work / "Quendrix.QX").stat().st_size, harness.SETTINGS_SIZE)

    def test_a_save_of_the_set_up_screen(self):
        s = self.session()
        make_help(s.work)
        rec = settings_record(gif_viewer="keep.sh")
        (s.work / "Quendrix.QX").write_bytes(rec)
        s.start("sh", NO_FILE_GROWTH + [harness.QUENDRIX, "Tiny"])
        s.wait_text("GENERAL HELP", timeout=20)
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        s.send("F10")
        self.assertEqual(s.wait_exit(), 101)
        self.assertTerminalRestored(s)
        self.assertTrue(s.screen().contains("Runtime error 101 at write Quendrix.QX."), s.screen().dump())
        self.assertEqual((s.work / "Quendrix.QX").read_bytes(), rec)
        self.assertEqual(entries(s.work), ["Quendrix.QX", "Tiny.Hdx", "Tiny.Hlp"])

    def test_the_builders_index(self):
        work = Path(self.session().work)
        write_help_source(work / "Tiny.Hlp", [("Alpha", ["a"])])
        (work / "Tiny.Hdx").write_bytes(b"the old index")
        p = subprocess.run(["sh"] + NO_FILE_GROWTH + [harness.QUENBILD, "Tiny"], cwd=work, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(p.returncode, 101, p.stderr)
        self.assertIn(b"Runtime error 101 at write Tiny.Hdx.", p.stderr)
        self.assertEqual((work / "Tiny.Hdx").read_bytes(), b"the old index")
        self.assertEqual(entries(work), ["Tiny.Hdx", "Tiny.Hlp"])


class NoRegularFiles(E2ECase):
    """A FIFO or /dev/zero in place of a file is answered at once, as a file that cannot be opened."""

    def replace(self, path, kind):
        os.remove(path)
        if kind == "FIFO":
            os.mkfifo(path)
        else:
            os.symlink("/dev/zero", path)

    def test_the_viewer(self):
        cases = [("Tiny.Hdx", 2), ("Tiny.Hlp", 2), ("Quendrix.QX", 5)]
        for name, code in cases:
            for kind in ("FIFO", "/dev/zero"):
                with self.subTest(name=name, kind=kind):
                    s = self.session()
                    make_help(s.work)
                    (s.work / "Quendrix.QX").write_bytes(settings_record())
                    self.replace(s.work / name, kind)
                    s.start(harness.QUENDRIX, ["Tiny"])
                    self.assertEqual(s.wait_exit(timeout=10), code)
                    self.assertTerminalRestored(s)
                    self.assertEqual(entries(s.work), ["Quendrix.QX", "Tiny.Hdx", "Tiny.Hlp"])

    def run_quick(self, program, work, stem="Tiny"):
        return subprocess.run([program, stem], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=10)

    def test_the_builder(self):
        for name, code in (("Tiny.Hlp", 1), ("Tiny.Hdx", 5)):
            for kind in ("FIFO", "/dev/zero"):
                with self.subTest(name=name, kind=kind):
                    work = Path(self.session().work)
                    make_help(work)
                    self.replace(work / name, kind)
                    p = self.run_quick(harness.QUENBILD, work)
                    self.assertEqual(p.returncode, code, p.stderr)
                    self.assertEqual(entries(work), ["Tiny.Hdx", "Tiny.Hlp"])

    def test_the_checker(self):
        for name in ("Tiny.Hlp", "Tiny.Hdx", "Quendrix.QX"):
            for kind in ("FIFO", "/dev/zero"):
                with self.subTest(name=name, kind=kind):
                    work = Path(self.session().work)
                    make_help(work)
                    (work / "Quendrix.QX").write_bytes(settings_record())
                    self.replace(work / name, kind)
                    p = self.run_quick(harness.QUENCHECK, work)
                    self.assertEqual(p.returncode, 2, p.stdout + p.stderr)
                    self.assertIn(b"cannot be read", p.stdout + p.stderr)


class Links(E2ECase):
    def test_a_settings_file_that_is_a_link_stays_one(self):
        s = self.session()
        make_help(s.work)
        (s.work / "real").mkdir()
        (s.work / "real" / "settings").write_bytes(settings_record(gif_viewer="old.sh"))
        os.symlink("real/settings", s.work / "Quendrix.QX")
        s.start(harness.QUENDRIX, ["Tiny"])
        s.wait_text("GENERAL HELP", timeout=20)
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        s.send("Down")
        s.send_text("new.sh")
        s.send("F10")
        s.wait_text("GENERAL HELP")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTrue(os.path.islink(s.work / "Quendrix.QX"))
        self.assertEqual(settings_field((s.work / "real" / "settings").read_bytes(), "gif_viewer"), b"new.sh")
        self.assertEqual(entries(s.work / "real"), ["settings"])

    def test_a_dangling_settings_link_is_refused(self):
        s = self.session()
        make_help(s.work)
        os.symlink("elsewhere/settings", s.work / "Quendrix.QX")
        (s.work / "elsewhere").mkdir()
        s.start(harness.QUENDRIX, ["Tiny"], stderr_to_file=True)
        self.assertEqual(s.wait_exit(timeout=20), 5)
        self.assertIn(b"Runtime error 5 at open Quendrix.QX.", s.stderr_text())
        self.assertEqual(entries(s.work / "elsewhere"), [], "the link's target is not created")


if __name__ == "__main__":
    harness.main()
