"""The search window on a real terminal, over the demo help file."""

import shutil
from pathlib import Path

import harness
from harness import BLUE, WHITE, E2ECase

DEMO = Path(__file__).resolve().parents[2] / "demo" / "Demo.Hlp"


def is_search(scr):
    return scr.text(36, 4, 8) == " Search " and scr.text(9, 6, 5) == "Find:"


class Search(E2ECase):
    def open_menu(self):
        s = self.session()
        shutil.copy(DEMO, s.work / "Demo.Hlp")
        harness.build_index(s.work, "Demo")
        s.start(harness.QUENDRIX, ["Demo"])
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        return s

    def test_find_a_word_open_it_and_come_back(self):
        s = self.open_menu()
        menu = s.wait_stable(colours=True)
        menu_cursor = s.cursor()
        s.send_text("/")
        window = s.wait_screen(is_search, what="the search window", colours=True)
        self.assertCells(window, 15, 6, " " * 30, None, harness.LIGHTGREY)
        self.assertEqual(s.cursor(), (15, 6))
        s.send_text("EIGHTH")
        s.send("Enter")
        found = s.wait_screen(lambda x: "1 topic found" in x.row(6), what="the topics found", colours=True)
        self.assertCells(found, 8, 8, "-» Nesting", WHITE, BLUE)
        # The line from a little before the match, the match marked.
        self.assertEqual(found.text(42, 8, 28), " at the eighth level        ")
        self.assertCells(found, 50, 8, "eighth", harness.YELLOW, BLUE)
        found = s.wait_stable(colours=True)
        s.send("Enter")
        page = s.wait_screen(lambda x: x.text(24, 1, 9) == " Nesting ", what="the page of Nesting")
        col, row = s.cursor()
        self.assertEqual(page.text(col, row, 6), "eighth", "the cursor stands on the word found")
        s.send("Escape")
        back = s.wait_screen(is_search, what="the results again", colours=True)
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), found.signature(), "the results come back cell for cell")
        s.send("Escape")
        again = s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and not is_search(x), what="the menu again")
        again = s.wait_stable(colours=True)
        self.assertEqual(again.signature(), menu.signature(), "the menu comes back as it was")
        self.assertEqual(s.cursor(), menu_cursor)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_nothing_found_and_the_last_text_kept(self):
        s = self.open_menu()
        s.send_text("/")
        s.wait_screen(is_search, what="the search window")
        s.send_text("zebra")
        s.send("Enter")
        s.wait_screen(lambda x: "No topic contains this text." in x.row(8), what="the nothing-found line")
        s.send("Escape")
        s.wait_screen(lambda x: not is_search(x), what="the menu")
        s.send_text("/")
        again = s.wait_screen(is_search, what="the search window again")
        self.assertEqual(again.text(15, 6, 5), "zebra", "the field starts with the last text")
        s.send("Escape")
        s.wait_screen(lambda x: not is_search(x), what="the menu")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
