"""The set-up screen and the built-in help pages on a real terminal."""

import os

import harness
from harness import (BLUE, CYAN, LIGHTGREY, PATTERN, WHITE, YELLOW, E2ECase, SETTINGS_FIELDS, settings_field,
                     settings_record, write_help_source)

PAGE1 = {
    1: "┌" + "─" * 78 + "┐",
    3: "╞═════════════════════════╤════════════════════════════════════════════════════╡",
    4: "│  Usage of QUENBILD.EXE  │  The Usage of QUENDRIX.EXE (COMMANDS AND TOKENS)   │",
    11: "│  table for that file.   │  Usage: Quendrix <HelpFile> (without extension)    │",
    22: "│  !# - End of a Topic    │                                                    │",
    23: "├─────────────────────────┴────────────────────────────────────────────────────┤",
    25: "└" + "─" * 78 + "┘",
}
PAGE2 = {
    4: "│          The Usage of QUENDRIX.EXE (COMMANDS AND TOKENS, continued)          │",
    6: "│  SET-UP HELP, continued.           │      GIF Viewer Param:                  │",
    20: "│     picture viewer (with its       │        (.GL, .FLI)                      │",
}
PAGE3 = {
    6: "│  MAIN TOPIC SELECTION    │  VIEW HELP COMMANDS         │ Special Characters  │",
    7: "│  ↑     - Previous Line   │                             │   in the Help File  │",
    14: "│  Ctrl-Home - 1st Topic   │  press return.  If the      │ Æ - related         │",
    16: "├──────────────────────────┤  help will be displayed.    ├─────────────────────┤",
}

LABELS = {
    9: "Program / Picture Directory: " + "_" * 30,
    10: " Program Name Of GIF Viewer: " + "_" * 12,
    11: "  GIF Viewer Optional Param: " + "_" * 10,
    13: "   Program Name of Animator: " + "_" * 12,
    14: "   Animation Data Extension: " + "_" * 5,
    15: "   Animation Optional Param: " + "_" * 10,
}


def significant(rec):
    """What a reader of a settings record sees: every field's text and the reserved bytes."""
    out = {name: settings_field(rec, name) for name in SETTINGS_FIELDS}
    out["reserved1"] = rec[81:151]
    out["reserved2"] = rec[367:369]
    return out


class SetupAndHelp(E2ECase):
    def start(self, record=None):
        s = self.session()
        write_help_source(s.work / "Help.Hlp", [("First", ["Page one of First.", "A second line."]),
                                                ("Second", ["Page of Second."])])
        harness.build_index(s.work, "Help")
        if record is not None:
            (s.work / "Quendrix.QX").write_bytes(record)
        s.start(harness.QUENDRIX, ["Help"])
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        return s

    def in_menu(self, s):
        return s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), what="the menu")

    def test_setup_screen_edits_and_saves(self):
        rec = settings_record(picture_dir="/pics/here", return_dir="/where/it/was", reserved1=bytes(range(1, 71)),
                              reserved2=b"\x07\x09", notice="kept notice")
        s = self.start(rec)
        menu = s.wait_stable(colours=True)
        cursor = s.cursor()
        s.send("M-s")
        scr = s.wait_text("GIF / Animation  Viewer Set-Up", colours=True)
        scr = s.wait_stable(colours=True)
        self.assertCells(scr, 25, 7, "GIF / Animation  Viewer Set-Up", WHITE, BLUE)
        for row, label in LABELS.items():
            self.assertEqual(scr.text(12, row, 29), label[:29], f"label of row {row}")
        self.assertCells(scr, 41, 9, "/pics/here" + "_" * 20, WHITE, BLUE)
        self.assertCells(scr, 41, 10, "VPIC.EXE____", WHITE, BLUE)
        self.assertCells(scr, 41, 11, "/R________", WHITE, BLUE)
        self.assertCells(scr, 41, 13, "GRASPRT.EXE_", WHITE, BLUE)
        self.assertCells(scr, 41, 14, ".GL__", WHITE, BLUE)
        self.assertCells(scr, 41, 15, "/_________", WHITE, BLUE)
        self.assertCells(scr, 30, 18, "Press [F10] When Done", WHITE, BLUE)
        self.assertCells(scr, 7, 21, PATTERN * 70, WHITE, BLUE)
        self.assertCells(scr, 1, 1, PATTERN * 80, BLUE, LIGHTGREY)
        self.assertCells(scr, 1, 25, scr.row(25), BLUE, LIGHTGREY)
        self.assertIn("Quendrix V3.3", scr.row(25))
        self.assertEqual(s.cursor(), (41, 9))
        s.send("Down")
        s.wait_for(lambda: s.cursor() == (41, 10), 10, "the cursor on field 2")
        s.send_text("view.sh")
        s.send("Enter")
        s.wait_for(lambda: s.cursor() == (41, 11), 10, "the cursor on field 3")
        s.send("F10")
        back = self.in_menu(s)
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), menu.signature(), "the menu comes back cell for cell")
        self.assertEqual(s.cursor(), cursor)
        saved = (s.work / "Quendrix.QX").read_bytes()
        self.assertEqual(len(saved), harness.SETTINGS_SIZE)
        expected = significant(rec)
        expected["gif_viewer"] = b"view.sh"
        self.assertEqual(significant(saved), expected)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_leaving_at_once_writes_the_same_settings(self):
        rec = settings_record(gif_viewer="keep.sh", return_dir="/old", reserved1=b"\xff" * 70)
        s = self.start(rec)
        os.remove(s.work / "Quendrix.QX")
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        s.send("F10")
        self.in_menu(s)
        saved = (s.work / "Quendrix.QX").read_bytes()
        self.assertEqual(significant(saved), significant(rec))
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_esc_and_up_move_between_fields(self):
        s = self.start()
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        steps = [("Up", 15), ("Escape", 9), ("Tab", 10), ("BTab", 9), ("Enter", 10), ("Down", 11)]
        for key, row in steps:
            s.send(key)
            s.wait_for(lambda: s.cursor() == (41, row), 10, f"field on row {row} after {key}")
        # Esc puts back what was typed into the field.
        s.send_text("XY")
        s.send("Escape")
        s.wait_for(lambda: s.cursor() == (41, 13), 10, "the next field after Esc")
        s.send("F10")
        self.in_menu(s)
        self.assertEqual(settings_field((s.work / "Quendrix.QX").read_bytes(), "gif_param"), b"/R")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def is_help_page(self, scr, n):
        want = {1: PAGE1, 2: PAGE2, 3: PAGE3}[n]
        return all(scr.row(r) == text for r, text in want.items())

    def turn_pages(self, s, keys_after):
        """F1, then each key of keys_after while checking the page it turns to."""
        s.send("F1")
        page = 1
        scr = s.wait_screen(lambda x: self.is_help_page(x, 1), what="help page 1", colours=True)
        self.assertEqual(s.cursor(), (1, 1))
        for key in keys_after:
            s.send(key)
            if key == "Escape" or page == 3:
                break
            page += 1
            s.wait_screen(lambda x: self.is_help_page(x, page), what=f"help page {page}")
        return scr

    def test_f1_through_the_three_pages_from_the_menu(self):
        s = self.start()
        s.send("Down")
        s.wait_screen(lambda x: x.text(21, 12, 2) == "-»", what="row 2 selected")
        menu = s.wait_stable(colours=True)
        cursor = s.cursor()
        p1 = self.turn_pages(s, ["Down", "F1", "Escape"])
        self.assertCells(p1, 6, 2, "Quendrix V3.3", YELLOW, CYAN)
        self.assertCells(p1, 4, 2, "■", YELLOW, CYAN)
        self.assertCells(p1, 20, 2, "■■■■", YELLOW, CYAN)
        self.assertCells(p1, 1, 4, PAGE1[4], WHITE, CYAN)
        self.assertCells(p1, 1, 25, PAGE1[25], WHITE, CYAN)
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and x.text(21, 12, 2) == "-»", what="the menu")
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), menu.signature())
        self.assertEqual(s.cursor(), cursor)
        # Esc on page 1 leaves at once.
        self.turn_pages(s, ["Escape"])
        self.assertEqual(s.wait_stable(colours=True).signature(), menu.signature())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_f1_from_a_page_view(self):
        s = self.start()
        s.send("Enter")
        s.wait_screen(lambda x: x.text(25, 1, 5) == "First", what="the page of First")
        s.send("Down", "Right", "Right")
        s.wait_for(lambda: s.cursor() == (6, 4), 10, "the cursor moved")
        page = s.wait_stable(colours=True)
        self.turn_pages(s, ["Space", "Escape"])
        s.wait_screen(lambda x: x.text(25, 1, 5) == "First", what="the page again")
        self.assertEqual(s.wait_stable(colours=True).signature(), page.signature())
        self.assertEqual(s.cursor(), (6, 4))
        s.send("Escape")
        self.in_menu(s)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
