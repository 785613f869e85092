"""The viewer's start and its early exits on a real terminal."""

import os
import signal
import time

import harness
from harness import E2ECase, PATTERN, SETTINGS_SIZE, settings_field, write_help_source

USAGE_LINES = [
    "Invalid Command-Line Parameters To Quendrix.",
    "Usage: Quendrix Helpfile (Without Extension)",
    "Program Aborting.  Goodbye!",
]
MISSING_LINES = [
    "Nice Try, But....",
    "Help File(S) Do Not Exist In The Current Directory.",
    "Goodbye!",
]

USAGE_NOTE = "Usage: quendrix STEM, for the help file STEM.Hlp and its index STEM.Hdx (quendrix --help tells more)"


def missing_note(work, what):
    """The line after the missing-file window for Tiny in work."""
    where = os.path.realpath(work)
    return {
        "index missing": f"quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is missing in {where}: run quenbild Tiny "
                         "to build it",
        "source missing": f"quendrix: Tiny.Hlp, the help source of Tiny.Hdx, is missing in {where}: put the help "
                          "source back, or give the stem of another help file",
        "both missing": f"quendrix: neither Tiny.Hlp nor Tiny.Hdx is in {where}: give the stem of a help file there, "
                        "without extension, or run quendrix where it is",
        "a directory": f"quendrix: Tiny.Hlp, the help source of Tiny.Hdx, is a directory in {where}",
    }[what]


def on_screen(lines, width=80):
    """The rows that lines take on the terminal, long ones wrapped."""
    rows = []
    for line in lines:
        rows += [line[i:i + width] for i in range(0, max(len(line), 1), width)]
    return rows


SHELL_REPORTS = {signal.SIGTERM: "Terminated", signal.SIGHUP: "Hangup", signal.SIGINT: "", signal.SIGQUIT: "Quit"}


def make_help(work, stem="Tiny", names=("Alpha", "Beta")):
    write_help_source(work / f"{stem}.Hlp", [(n, [f"This is {n}."]) for n in names])
    harness.build_index(work, stem)


class EarlyExits(E2ECase):
    def run_viewer(self, s, args, stderr_to_file=False):
        s.start(harness.QUENDRIX, args, stderr_to_file=stderr_to_file)
        return s.wait_exit(timeout=20)

    def test_command_line_errors_exit_1_with_the_window_lines(self):
        for args in ([], ["Tiny", "Tiny"], ["Nothing", "Else", "Here"]):
            with self.subTest(args=args):
                s = self.session()
                make_help(s.work)
                self.assertEqual(self.run_viewer(s, args), 1)
                self.assertNormalScreen(s.screen(), on_screen(USAGE_LINES + [USAGE_NOTE]))
                self.assertTerminalRestored(s)
                qx = s.work / "Quendrix.QX"
                self.assertTrue(qx.exists(), "the settings file is created before the command line is looked at")
                self.assertEqual(qx.stat().st_size, SETTINGS_SIZE)

    def test_missing_help_files_exit_2_with_the_window_lines(self):
        cases = [("index missing", [".Hlp"]), ("source missing", [".Hdx"]), ("both missing", [])]
        for what, keep in cases:
            with self.subTest(what):
                s = self.session()
                make_help(s.work)
                for ext in (".Hlp", ".Hdx"):
                    if ext not in keep:
                        os.remove(s.work / f"Tiny{ext}")
                self.assertEqual(self.run_viewer(s, ["Tiny"]), 2)
                self.assertNormalScreen(s.screen(), on_screen(MISSING_LINES + [missing_note(s.work, what)]))
                self.assertTerminalRestored(s)
                self.assertEqual((s.work / "Quendrix.QX").stat().st_size, SETTINGS_SIZE)

    def test_a_directory_is_no_help_file(self):
        s = self.session()
        make_help(s.work)
        os.remove(s.work / "Tiny.Hlp")
        (s.work / "Tiny.Hlp").mkdir()
        self.assertEqual(self.run_viewer(s, ["Tiny"]), 2)
        self.assertNormalScreen(s.screen(), on_screen(MISSING_LINES + [missing_note(s.work, "a directory")]))

    def test_the_stem_is_cut_to_12_characters(self):
        s = self.session()
        make_help(s.work, stem="ABCDEFGHIJKL")
        s.start(harness.QUENDRIX, ["ABCDEFGHIJKLMNOPQRST"])
        s.wait_text("Alpha", timeout=20)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_the_lines_go_to_standard_error(self):
        s = self.session()
        make_help(s.work)
        self.assertEqual(self.run_viewer(s, [], stderr_to_file=True), 1)
        err = s.stderr_text().decode("latin-1")
        self.assertEqual([l.strip() for l in err.splitlines() if l.strip()], USAGE_LINES + [USAGE_NOTE])
        self.assertNotIn("\x1b", err)
        self.assertNormalScreen(s.screen(), [])
        self.assertTerminalRestored(s)

    def test_a_new_settings_file_holds_the_defaults(self):
        s = self.session()
        self.assertEqual(self.run_viewer(s, []), 1)
        rec = (s.work / "Quendrix.QX").read_bytes()
        self.assertEqual(len(rec), SETTINGS_SIZE)
        self.assertEqual(rec[0], 37)
        self.assertEqual(rec[1:38], b"QUENDRIX (C) FILE SWAPPING DATA\x1a\x00\x1b[7m")
        self.assertEqual(rec[81:151], bytes(70))
        expected = {"picture_dir": b"\\", "gif_viewer": b"VPIC.EXE", "gif_param": b"/R",
                    "anim_program": b"GRASPRT.EXE", "anim_ext": b".GL", "anim_param": b"/",
                    "return_dir": os.fsencode(os.path.realpath(s.work))[:80]}
        for field, value in expected.items():
            self.assertEqual(settings_field(rec, field), value, field)

    def test_an_existing_settings_file_is_left_alone(self):
        s = self.session()
        rec = harness.settings_record(gif_viewer="OTHER", reserved1=bytes(range(70)))
        (s.work / "Quendrix.QX").write_bytes(rec + b"tail bytes after the record")
        self.assertEqual(self.run_viewer(s, []), 1)
        self.assertEqual((s.work / "Quendrix.QX").read_bytes(), rec + b"tail bytes after the record")


class SignalsInTheMenu(E2ECase):
    def test_termination_signals_give_the_terminal_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                s = self.session()
                make_help(s.work)
                s.start(harness.QUENDRIX, ["Tiny"])
                s.wait_text("GENERAL HELP", timeout=20)
                s.wait_input_wait()
                self.assertTrue(s.alternate_on())
                s.signal(sig)
                rc = s.wait_exit()
                self.assertEqual(rc, 128 + sig, f"the viewer should end by {sig.name} after restoring")
                self.assertTerminalRestored(s)
                # The shell that ran the viewer may report the signal on a line of its own.
                scr = s.screen()
                lines = [l.rstrip() for l in scr.lines if l.strip()]
                self.assertEqual(lines[0], s.MARK, scr.dump())
                self.assertIn(lines[1:], ([], [SHELL_REPORTS[sig]], [SHELL_REPORTS[sig] + " (core dumped)"]),
                              scr.dump())

    def test_ctrl_c_is_an_ignored_key(self):
        s = self.session()
        make_help(s.work)
        s.start(harness.QUENDRIX, ["Tiny"])
        s.wait_text("GENERAL HELP", timeout=20)
        menu = s.wait_stable()
        s.send("C-c")
        time.sleep(0.3)
        self.assertFalse(s.exited())
        self.assertEqual(s.screen().lines, menu.lines)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)


class OpeningAndClosing(E2ECase):
    def test_a_good_start_shows_the_menu_and_esc_gives_the_screen_back(self):
        s = self.session()
        make_help(s.work)
        s.start(harness.QUENDRIX, ["Tiny"])
        scr = s.wait_text("GENERAL HELP", timeout=20)
        self.assertTrue(s.alternate_on())
        self.assertEqual(scr.text(1, 1, 5), PATTERN * 5)
        self.assertIn("Quendrix V3.3", scr.row(25))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), [])


class TerminalSize(E2ECase):
    def test_resizing_redraws_the_screen_at_the_top_left(self):
        s = self.session()
        make_help(s.work)
        s.start(harness.QUENDRIX, ["Tiny"])
        s.wait_text("GENERAL HELP", timeout=20)
        menu = s.wait_stable()
        s.tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
        big = s.wait_screen(lambda x: x.lines == menu.lines and s.info("#{pane_width}x#{pane_height}") == "100x30",
                            what="the same 80 x 25 screen in a 100 x 30 terminal")
        wide = s.tmux("capture-pane", "-p", "-N", "-t", "e2e").split("\n")
        self.assertEqual([l[80:].strip() for l in wide[:30]], [""] * 30, "right of column 80 stays blank")
        self.assertEqual([l.strip() for l in wide[25:30]], [""] * 5, "below row 25 stays blank")
        self.assertTrue(big.contains("Alpha"))
        s.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "24")
        s.wait_for(lambda: s.info("#{pane_width}x#{pane_height}") == "80x24", 10, "an 80 x 24 terminal")
        s.send("Down")
        small = s.wait_screen(lambda x: x.text(21, 12, 2) == "-»", what="the menu working at 80 x 24")
        self.assertEqual(small.row(2), menu.row(2))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)


if __name__ == "__main__":
    harness.main()
