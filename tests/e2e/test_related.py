"""Related items on a real terminal: topics, pictures, animations and another help file.

Small shell scripts stand in for the GIF viewer and the animation program; they
append their working directory and arguments to a log."""

import os
import time
from pathlib import Path

import harness
from harness import BLUE, PATTERN, WHITE, E2ECase, settings_field, settings_record, write_help_source, write_script

GALLERY = [
    b"A picture: ^Sunset^ and an animation: \x92Intro\x92.",
    b"More in ~Other~ and on @Second@.",
]
# Items in line order and, within a line, in kind order (topic, picture, help file, animation).
ITEMS = [("Sunset", "-[Picture]", 45), ("Intro", "-[Animation]", 43), ("Second", None, 0), ("Other", "-[Related]", 45)]


def is_page(scr, name):
    return scr.text(24, 1, 32) == " " + name.ljust(30) + " " and scr.text(1, 1, 1) == "╔"


def is_related(scr, selected=None):
    if scr.text(25, 10, 6) != "Sunset" or scr.text(45, 10, 10) != "-[Picture]":
        return False
    return selected is None or (scr.text(21, 9 + selected, 2) == "-»" and scr.text(58, 9 + selected, 2) == "«-")


class Related(E2ECase):
    def setUp(self):
        self.log = None

    def prepare(self, s, work=None, picture_dir=None, gif_viewer="gifview.sh", anim_program="anim.sh",
                gif_param="/R", anim_param="/"):
        work = Path(work or s.work)
        work.mkdir(parents=True, exist_ok=True)
        pics = work / "pics"
        pics.mkdir(exist_ok=True)
        self.log = s.ctl / "programs.log"
        log = str(self.log)
        write_script(pics / "gifview.sh", f"printf '%s|' \"$(pwd)\" \"$@\" >> '{log}'\necho >> '{log}'\n"
                                          "echo \"PICTURE SHOWN: $*\"\n")
        write_script(pics / "anim.sh", f"printf '%s|' \"$(pwd)\" \"$@\" >> '{log}'\necho >> '{log}'\n"
                                       "echo \"ANIMATION PLAYED: $*\"\n")
        write_help_source(work / "Main.Hlp", [("Gallery", GALLERY), ("Second", ["Second page."])])
        write_help_source(work / "Other.Hlp", [("Elsewhere", ["In the other file."])])
        harness.build_index(work, "Main")
        harness.build_index(work, "Other")
        rec = settings_record(picture_dir=picture_dir if picture_dir is not None else str(pics),
                              gif_viewer=gif_viewer, gif_param=gif_param, anim_program=anim_program,
                              anim_ext=".GL", anim_param=anim_param, return_dir="nowhere",
                              reserved1=bytes(range(1, 71)))
        (work / "Quendrix.QX").write_bytes(rec)
        return work, pics, rec

    def log_lines(self):
        return self.log.read_text().splitlines() if self.log.exists() else []

    def open_related(self, s, work, stderr_to_file=False):
        s.start(harness.QUENDRIX, ["Main"], cwd=work, stderr_to_file=stderr_to_file)
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the Gallery page")
        page = s.wait_stable(colours=True)
        s.send("Space")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window")
        return page, s.wait_stable(colours=True)

    def select(self, s, item):
        for _ in range(item - 1):
            s.send("Down")
        s.wait_screen(lambda x: is_related(x, item), what=f"item {item} selected")
        return s.wait_stable(colours=True)

    def save_settings(self, s):
        """From the menu: the set-up screen, saved at once with F10."""
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        s.send("F10")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu after the set-up screen")

    def leave(self, s):
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the page")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_the_window_and_its_selection(self):
        s = self.session()
        work, _, _ = self.prepare(s)
        page, rel = self.open_related(s, work)
        for col, row in [(20, 9), (60, 9), (20, 20), (60, 20), (30, 14)]:
            self.assertCells(rel, col, row, " ", WHITE, BLUE)
        for i, (word, label, col) in enumerate(ITEMS, start=1):
            shown = word.ljust(30)
            if label:
                shown = shown[:col - 25] + label + shown[col - 25 + len(label):]
            self.assertCells(rel, 25, 9 + i, shown, WHITE, BLUE)
        self.assertCells(rel, 22, 21, PATTERN * 40, WHITE, BLUE)
        for row in range(11, 22):
            self.assertCells(rel, 61, row, PATTERN, WHITE, BLUE)
        self.assertCells(rel, 21, 10, "-»", WHITE, BLUE)
        self.assertCells(rel, 58, 10, "«-", WHITE, BLUE)
        s.send("Up")
        s.wait_screen(lambda x: is_related(x, 4), what="Up wrapping to the last item")
        s.send("Down")
        s.wait_screen(lambda x: is_related(x, 1), what="Down wrapping to the first item")
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the page")
        self.assertEqual(s.wait_stable(colours=True).signature(), page.signature(),
                         "Esc gives the page back cell for cell")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_a_picture_stays_until_a_key(self):
        s = self.session()
        work, pics, _ = self.prepare(s)
        _, rel = self.open_related(s, work)
        s.send("Enter")
        s.wait_text("PICTURE SHOWN: Sunset.GIF /R")
        self.assertEqual(self.log_lines(), [f"{os.path.realpath(pics)}|Sunset.GIF|/R|"])
        s.wait_input_wait()
        time.sleep(0.2)
        held = s.screen()
        self.assertTrue(held.contains("PICTURE SHOWN: Sunset.GIF /R"), "the picture stays until a key\n" + held.dump())
        self.assertFalse(is_related(held))
        # The key is read and thrown away: had nobody waited for it, it would move the selection.
        s.send("Down")
        s.wait_screen(lambda x: is_related(x), what="the related window after the key")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature(),
                         "the related window is back as it was")
        self.assertTrue(s.alternate_on())
        self.leave(s)
        self.assertEqual(len(self.log_lines()), 1)

    def test_an_animation_comes_back_without_a_key(self):
        s = self.session()
        work, pics, _ = self.prepare(s)
        self.open_related(s, work)
        rel = self.select(s, 2)
        s.send("Enter")
        s.wait_for(lambda: self.log_lines(), 10, "the animation program to run")
        self.assertEqual(self.log_lines(), [f"{os.path.realpath(pics)}|Intro.GL|/|"])
        back = s.wait_screen(lambda x: is_related(x, 2), what="the related window without a key")
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), rel.signature())
        self.leave(s)

    def test_a_missing_program_still_waits_for_the_key(self):
        s = self.session()
        work, _, _ = self.prepare(s, gif_viewer="missing.sh", anim_program="nothing.sh")
        _, rel = self.open_related(s, work)
        s.send("Enter")
        s.wait_screen(lambda x: not is_related(x), what="the terminal handed to the (missing) program")
        s.wait_input_wait()
        time.sleep(0.2)
        self.assertFalse(is_related(s.screen()), "the viewer waits for a key after a picture")
        self.assertFalse(s.exited())
        s.send("Down")
        s.wait_screen(lambda x: is_related(x), what="the related window after the key")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature(), "the key was taken by the wait")
        # A missing animation program: back at once.
        rel2 = self.select(s, 2)
        s.send("Enter")
        s.wait_screen(lambda x: is_related(x, 2), what="the related window after the animation")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel2.signature())
        self.assertEqual(self.log_lines(), [])
        self.leave(s)

    def test_a_fresh_directory_shows_its_png_with_chafa_from_path(self):
        # No settings file, no picture directory of its own, no link: a help file, its PNG, and chafa on PATH.
        s = self.session()
        work = Path(os.path.realpath(s.work)) / "fresh"
        work.mkdir()
        write_help_source(work / "Main.Hlp", [("Gallery", GALLERY), ("Second", ["Second page."])])
        harness.build_index(work, "Main")
        (work / "sunset.PNG").write_bytes(b"\x89PNG\r\n\x1a\n")
        fakebin = s.ctl / "fakebin"
        fakebin.mkdir()
        self.log = s.ctl / "chafa.log"
        write_script(fakebin / "chafa", f"printf '%s|' \"$(pwd)\" \"$@\" >> '{self.log}'\necho >> '{self.log}'\n"
                                        "echo \"CHAFA SHOWN: $*\"\n")
        s.start(harness.QUENDRIX, ["Main"], cwd=work, env={"PATH": f"{fakebin}:/usr/bin:/bin"})
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the Gallery page")
        s.send("Space")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window")
        rel = s.wait_stable(colours=True)
        s.send("Enter")
        s.wait_text("CHAFA SHOWN: --size=80x24 --animate=off ")
        s.wait_input_wait()
        # The default picture directory is the root, where the program runs.
        self.assertEqual(self.log_lines(), [f"/|--size=80x24|--animate=off|{work}/sunset.PNG|"])
        s.send("Down")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window after the key")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature(), "the key was taken by the wait")
        rec = (work / "Quendrix.QX").read_bytes()
        self.assertEqual((settings_field(rec, "picture_dir"), settings_field(rec, "gif_viewer")), (b"\\", b"VPIC.EXE"))
        self.leave(s)

    def test_a_program_that_cannot_start_leaves_a_line_where_its_picture_would_be(self):
        s = self.session()
        work, pics, _ = self.prepare(s, gif_viewer="missing.sh", anim_program="plain.txt")
        (pics / "plain.txt").write_text("not a program\n")
        os.chmod(pics / "plain.txt", 0o644)
        real = os.path.realpath(pics)
        _, rel = self.open_related(s, work)
        s.send("Enter")
        held = s.wait_text("quendrix: cannot start the GIF viewer")
        s.wait_input_wait()
        self.assertFalse(s.alternate_on())
        # Compared without blanks: a blank where the line wraps at column 80 is lost with the row's end.
        text = "".join("".join(held.lines).split())
        self.assertIn("".join(f"quendrix: cannot start the GIF viewer {real}/missing.sh: No such file or directory, "
                              "nor is it on PATH. Alt-S in the topic menu sets it up.".split()), text)
        s.send("Down")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window after the key")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature(), "the key was taken by the wait")
        # An animation comes back at once; its line stays on the normal screen.
        self.select(s, 2)
        s.send("Enter")
        s.wait_screen(lambda x: is_related(x, 2), what="the related window after the animation")
        self.leave(s)
        text = "".join("".join(s.screen().lines).split())
        self.assertIn("".join(f"quendrix: cannot start the animation program {real}/plain.txt: Permission denied. "
                              "Alt-S in the topic menu sets it up.".split()), text)
        self.assertEqual(self.log_lines(), [])

    def expect_not_started(self, s, why, advice="To make the file your own, save it: Alt-S in the topic menu, then F10."):
        """Enter on the selected picture item tells why nothing starts, and starts nothing."""
        s.send("Enter")
        held = s.wait_text("is not started")
        s.wait_input_wait()
        # Compared without blanks: the line wraps at the screen's edge.
        text = "".join("".join(held.lines).split())
        self.assertIn("".join(f"quendrix: the GIF viewer is not started: {why}. {advice}".split()), text)
        s.send("Enter")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window after the key")
        self.assertEqual(self.log_lines(), [], "a program was started")

    def test_settings_that_are_not_the_readers_own_start_no_program_until_saved(self):
        # Only root may give the file to another user or to a group the reader is not alone in.
        owners = ["others may write"] + (["another user", "a group of others may write"] if os.geteuid() == 0 else [])
        for owner in owners:
            with self.subTest(owner):
                s = self.session()
                work, pics, _ = self.prepare(s)
                qx = work / "Quendrix.QX"
                if owner == "another user":
                    os.chown(qx, 4321, 4321)
                    why = "Quendrix.QX belongs to another user"
                elif owner == "others may write":
                    os.chmod(qx, 0o666)
                    why = "other users may write Quendrix.QX"
                else:
                    os.chown(qx, -1, 4321)
                    os.chmod(qx, 0o664)
                    why = "other users in its group may write Quendrix.QX"
                _, rel = self.open_related(s, work)
                if owner == "another user":
                    self.expect_not_started(s, why, "A save by root keeps its owner: run quendrix as that user.")
                else:
                    self.expect_not_started(s, why)
                s.send("Escape")
                s.wait_screen(lambda x: is_page(x, "Gallery"), what="the page")
                s.send("Escape")
                s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
                self.save_settings(s)
                st = qx.stat()
                # A save takes away the others' write, and the group's where others may be in it;
                # root's save keeps the owner.
                self.assertEqual(st.st_mode & (0o022 if owner == "a group of others may write" else 0o002), 0)
                self.assertEqual(st.st_uid, 4321 if owner == "another user" else os.getuid())
                s.send("Enter")
                s.wait_screen(lambda x: is_page(x, "Gallery"), what="the Gallery page")
                s.send("Space")
                s.wait_screen(lambda x: is_related(x, 1), what="the related window")
                if owner == "another user":
                    self.expect_not_started(s, why, "A save by root keeps its owner: run quendrix as that user.")
                    self.leave(s)
                    continue
                # Saved from the set-up screen, the file is the reader's alone, and its programs start.
                s.send("Enter")
                s.wait_text("PICTURE SHOWN: Sunset.GIF /R")
                s.wait_input_wait()
                s.send("Enter")
                s.wait_screen(lambda x: is_related(x, 1), what="the related window after the picture")
                self.leave(s)
                self.assertEqual(len(self.log_lines()), 1)

    def test_a_related_topic_opens_one_level_deeper(self):
        s = self.session()
        work, _, _ = self.prepare(s)
        self.open_related(s, work)
        rel = self.select(s, 3)
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Second"), what="the related topic's page")
        s.send("Escape")
        s.wait_screen(lambda x: is_related(x, 3), what="the related window again")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature())
        self.leave(s)

    def test_another_help_file_in_a_second_viewer(self):
        s = self.session()
        work, _, rec = self.prepare(s)
        self.open_related(s, work)
        rel = self.select(s, 4)
        s.send("Enter")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and x.text(25, 11, 9) == "Elsewhere", timeout=20,
                      what="the second viewer's menu")
        s.send("Escape")
        s.wait_screen(lambda x: is_related(x, 4), timeout=20, what="the first viewer's related window")
        self.assertEqual(s.wait_stable(colours=True).signature(), rel.signature())
        self.leave(s)
        self.assertEqual((work / "Quendrix.QX").read_bytes(), rec, "neither viewer wrote the settings")

    def test_long_directories_and_the_way_back(self):
        s = self.session()
        long_work = s.work / ("d" * 50) / ("e" * 50)
        work, pics, _ = self.prepare(s, work=long_work, picture_dir="pics")
        self.assertGreater(len(os.path.realpath(pics)), 80)
        self.open_related(s, work)
        s.send("Enter")
        s.wait_text("PICTURE SHOWN: Sunset.GIF /R")
        s.wait_input_wait()
        s.send("Enter")
        s.wait_screen(lambda x: is_related(x, 1), what="the related window after the picture")
        rel2 = self.select(s, 2)
        s.send("Enter")
        s.wait_screen(lambda x: is_related(x, 2), what="the related window after the animation")
        self.assertEqual([l.split("|")[0] for l in self.log_lines()], [os.path.realpath(pics)] * 2)
        # The viewer is back in its own directory: the help source opens from there.
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the page")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        s.send("Down", "Enter")
        s.wait_screen(lambda x: is_page(x, "Second"), what="a page opened after the way back")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        # The set-up screen saves the return directory of the last start, cut to 80.
        self.save_settings(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        rec = (work / "Quendrix.QX").read_bytes()
        self.assertEqual(len(rec), harness.SETTINGS_SIZE)
        self.assertEqual(settings_field(rec, "return_dir"), os.fsencode(os.path.realpath(work))[:80])

    def test_a_picture_directory_that_does_not_exist_stops_with_error_3(self):
        s = self.session()
        work, _, _ = self.prepare(s, picture_dir="/nonexistent-e2e/pics")
        self.open_related(s, work)
        s.send("Enter")
        self.assertEqual(s.wait_exit(), 3)
        self.assertTerminalRestored(s)
        scr = s.screen()
        text = [l.rstrip() for l in scr.lines if l.strip()]
        self.assertEqual(text[0], s.MARK)
        self.assertTrue(text[1].startswith("Runtime error 3 at "), scr.dump())
        self.assertTrue(text[-1].endswith("."), scr.dump())

    def test_a_hostile_picture_directory_is_shown_escaped(self):
        # A directory name that would set the terminal's title, with a C1 CSI and an invalid byte.
        s = self.session()
        work, _, _ = self.prepare(s, picture_dir=b"\x1b]0;X\x07nodir\x9b2J\xff")
        self.open_related(s, work, stderr_to_file=True)
        s.send("Enter")
        self.assertEqual(s.wait_exit(), 3)
        self.assertTerminalRestored(s)
        self.assertEqual(s.stderr_text(), b"Runtime error 3 at ChDir \\x1B]0;X\\x07nodir\\x9B2J\\xFF.\n")
        self.assertNotEqual(s.tmux("display-message", "-p", "-t", "e2e", "#{pane_title}").strip(), "X")


if __name__ == "__main__":
    harness.main()
