"""The topic menu on a real terminal: layout, scrolling, paging, leaving."""

import random
import signal

import harness
from harness import (BLUE, CYAN, LIGHTGREY, PATTERN, WHITE, E2ECase, write_help_source)


def names30():
    # Sorted order is the numbering; lengths vary up to the full 30 characters.
    return [f"Subject {n:02d} " + "abcdefghijklmnopqrs"[: (n * 7) % 20] for n in range(1, 31)]


def names512():
    return [f"Item {n:03d}" for n in range(1, 513)]


def make_help(work, stem, names, seed=1):
    shuffled = list(names)
    random.Random(seed).shuffle(shuffled)
    write_help_source(work / f"{stem}.Hlp", [(n, [f"Page of {n}."]) for n in shuffled])
    harness.build_index(work, stem)


def start_menu(case, names, stem="Menu", term="tmux-256color"):
    s = case.session(term)
    make_help(s.work, stem, names)
    s.start(harness.QUENDRIX, [stem])
    s.wait_screen(lambda scr: "GENERAL HELP" in scr.row(2) and "-»" in scr.row(11), timeout=20,
                  what="the topic menu")
    return s


class MenuLayout(E2ECase):
    def check_layout(self, scr, names):
        shown = min(len(names), 12)
        # Background pattern, light grey on blue, where no box or shadow lies.
        for col, row in [(1, 1), (80, 1), (10, 12), (1, 24), (80, 24), (21, 9), (61, 3), (70, 20)]:
            self.assertCells(scr, col, row, PATTERN, LIGHTGREY, BLUE)
        # Title line: the whole row blue on cyan, the title centred.
        self.assertCells(scr, 1, 25, scr.row(25), BLUE, CYAN)
        title = scr.row(25).strip()
        self.assertTrue(title.startswith("Quendrix V3.3"), scr.row(25))
        self.assertEqual(scr.row(25).index(title) + 1, 40 - len(title) // 2)
        # Header box with its shadow.
        header = {
            2: (32, "« GENERAL HELP »"),
            3: (22, "         Press [F1] for HELP          "),
            4: (24, "Use The Arrow Keys To Select The"),
            5: (24, "Topic Of Your Choice.  Press    "),
            6: (24, "[RETURN] To View Selected Help. "),
            7: (33, "[ESC] EXITS ALL"),
        }
        for row in range(2, 9):
            self.assertCells(scr, 20, row, " " * 41 if row not in header else scr.text(20, row, 41), BLUE, CYAN)
        for row, (col, text) in header.items():
            self.assertCells(scr, col, row, text, BLUE, CYAN)
        self.assertCells(scr, 22, 9, PATTERN * 40, BLUE, CYAN)
        for row in range(4, 10):
            self.assertCells(scr, 61, row, PATTERN, BLUE, CYAN)
        # List box: names from column 25, white on blue, and its shadow.
        for k in range(1, shown + 1):
            self.assertCells(scr, 20, 10 + k, scr.text(20, 10 + k, 41), WHITE, BLUE)
            self.assertCells(scr, 25, 10 + k, names[k - 1].ljust(30), WHITE, BLUE)
        self.assertCells(scr, 22, 11 + shown, PATTERN * 40, WHITE, BLUE)
        for row in range(13, 12 + shown):
            self.assertCells(scr, 61, row, PATTERN, WHITE, BLUE)
        self.assertCells(scr, 21, 11, "-»", WHITE, BLUE)
        self.assertCells(scr, 58, 11, "«-", WHITE, BLUE)
        self.assertCells(scr, 20, 11, " ", WHITE, BLUE)
        self.assertCells(scr, 60, 11, " ", WHITE, BLUE)

    def test_the_menu_opens_as_laid_out(self):
        s = start_menu(self, names30())
        scr = s.wait_stable(colours=True)
        self.check_layout(scr, names30())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), [])

    def test_layout_and_keys_under_term_screen(self):
        s = start_menu(self, names512(), term="screen")
        self.check_layout(s.wait_stable(colours=True), names512())
        s.send("End")
        s.wait_screen(lambda scr: scr.text(21, 22, 2) == "-»", what="End selecting row 12")
        s.send("Home")
        s.wait_screen(lambda scr: scr.text(21, 11, 2) == "-»", what="Home selecting row 1")
        s.send("C-End")
        s.wait_screen(lambda scr: scr.text(25, 22, 8) == "Item 512", what="Ctrl-End")
        s.send("F10")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_a_single_topic(self):
        s = start_menu(self, ["Only One"])
        scr = s.wait_stable(colours=True)
        self.check_layout(scr, ["Only One"])
        for key in ["Down", "Up", "PageDown", "PageUp", "C-End", "Tab", "Space"]:
            s.send(key)
        after = s.wait_stable(colours=True)
        self.assertEqual(after.signature(), scr.signature())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


class MenuKeys(E2ECase):
    def selected(self, scr):
        """(name in the first list row, selected row) as shown."""
        rows = [r for r in range(11, 23) if scr.text(21, r, 2) == "-»" and scr.text(58, r, 2) == "«-"]
        self.assertEqual(len(rows), 1, "exactly one row carries the markers\n" + scr.dump())
        return scr.text(25, 11, 30).rstrip(), rows[0] - 10

    def expect(self, s, names, top, row, what):
        def ok(scr):
            return self.selected(scr) == (names[top - 1], row) and all(
                scr.text(25, 10 + k, 30) == names[top + k - 2].ljust(30) for k in range(1, 13))

        def safe(scr):
            try:
                return ok(scr)
            except AssertionError:
                return False

        s.wait_screen(safe, what=f"{what}: top {top}, row {row}")

    def test_down_past_row_12_scrolls(self):
        names = names30()
        s = start_menu(self, names)
        s.send(*["Down"] * 11)
        self.expect(s, names, 1, 12, "Down to row 12")
        s.send("Down")
        self.expect(s, names, 2, 12, "Down past row 12")
        s.send("Tab", "Space")
        self.expect(s, names, 4, 12, "Tab and Space scroll too")
        s.send("Up", "BTab")
        self.expect(s, names, 4, 10, "Up and Shift-Tab")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_paging_through_thirty_topics(self):
        names = names30()
        s = start_menu(self, names)
        steps = [("PageDown", 13, 1), ("PageDown", 19, 1), ("PageDown", 19, 1), ("PageUp", 7, 1),
                 ("PageUp", 1, 1), ("Down", 1, 2), ("PageDown", 13, 2), ("C-End", 19, 12),
                 ("Down", 19, 12), ("Home", 19, 1), ("Up", 18, 1), ("C-Home", 1, 1), ("Up", 1, 1),
                 ("End", 1, 12), ("x", 1, 12)]
        for key, top, row in steps:
            s.send(key)
            self.expect(s, names, top, row, f"after {key}")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_ctrl_end_on_512_topics_shows_topic_512_last(self):
        names = names512()
        s = start_menu(self, names)
        s.send("C-End")
        self.expect(s, names, 501, 12, "Ctrl-End")
        s.send("Down")
        self.expect(s, names, 501, 12, "Down on the last topic")
        s.send("C-Home")
        self.expect(s, names, 1, 1, "Ctrl-Home")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_a_flood_of_keys_is_acted_on_key_by_key(self):
        # Thousands of keys as fast as tmux sends them: every one moves the selection, none
        # turns into Esc, and the viewer neither ends nor lags behind.
        names = names512()
        s = start_menu(self, names)
        s.tmux("send-keys", "-t", "e2e", "-N", "300", "Down")
        self.expect(s, names, 290, 12, "300 times Down")
        s.tmux("send-keys", "-t", "e2e", "-N", "3000", "Down")
        self.expect(s, names, 501, 12, "3000 more times Down")
        s.tmux("send-keys", "-t", "e2e", "-N", "1500", "Up")
        self.expect(s, names, 1, 1, "1500 times Up")
        self.assertFalse(s.exited(), "the viewer ended by itself")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), [])

    def test_f10_leaves_like_esc(self):
        s = start_menu(self, names30())
        s.send("Down", "Down")
        self.expect(s, names30(), 1, 3, "Down twice")
        s.send("F10")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), [])


class MouseReports(E2ECase):
    def flags(self, s):
        """tmux's view of the pane: standard mouse reports and SGR coordinates, "1" each when on."""
        return s.tmux("display", "-p", "-t", "e2e", "#{mouse_standard_flag}#{mouse_sgr_flag}").strip()

    def test_on_while_the_viewer_runs_and_off_after_every_way_out(self):
        for ending in ("Escape", "SIGTERM"):
            with self.subTest(ending=ending):
                s = start_menu(self, names30())
                s.wait_for(lambda: self.flags(s) == "11", 5, "mouse reports on")
                if ending == "SIGTERM":
                    s.signal(signal.SIGTERM)
                    self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
                else:
                    s.send("Escape")
                    self.assertEqual(s.wait_exit(), 0)
                self.assertEqual(self.flags(s), "00")
                self.assertTerminalRestored(s)

    def test_quendrix_mouse_0_leaves_them_off(self):
        s = self.session()
        make_help(s.work, "Menu", names30())
        s.start(harness.QUENDRIX, ["Menu"], env={"QUENDRIX_MOUSE": "0"})
        s.wait_screen(lambda scr: "-»" in scr.row(11), timeout=20, what="the topic menu")
        self.assertEqual(self.flags(s), "00")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
