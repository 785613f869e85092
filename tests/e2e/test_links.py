"""Link words on a real terminal, over the demo help file: ] and [, F2, QUENDRIX_LINKS=1, and n after a search."""

import shutil
from pathlib import Path

import harness
from harness import BLUE, CYAN, RED, WHITE, YELLOW, E2ECase

DEMO = Path(__file__).resolve().parents[2] / "demo" / "Demo.Hlp"


def is_page(scr, name):
    return scr.text(24, 1, 32) == " " + name.ljust(30) + " " and scr.text(1, 1, 1) == "╔"


class Links(E2ECase):
    def open_welcome(self, env=None):
        s = self.session()
        shutil.copy(DEMO, s.work / "Demo.Hlp")
        harness.build_index(s.work, "Demo")
        s.start(harness.QUENDRIX, ["Demo"], env=env)
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        s.send("C-End")  # Welcome, the last topic by name
        s.wait_screen(lambda x: "Welcome" in x.row(10 + 12), what="Welcome selected")
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Welcome"), what="the page of Welcome")
        return s

    def word_at_cursor(self, s, scr, length):
        col, row = s.cursor()
        return scr.text(col, row, length)

    def test_bracket_moves_to_the_next_link_and_enter_opens_it(self):
        s = self.open_welcome()
        start = s.wait_stable(colours=True)
        self.assertEqual(s.cursor(), (4, 3))
        s.send_text("]")
        s.wait_for(lambda: s.cursor() != (4, 3), 10, "the cursor to move")
        self.assertEqual(self.word_at_cursor(s, s.wait_stable(), 4), "Keys", "the first link word after Welcome")
        s.send_text("]")
        s.wait_for(lambda: self.word_at_cursor(s, s.screen(), 4) == "Menu", 10, "the cursor on Menu")
        s.send_text("[")
        s.wait_for(lambda: self.word_at_cursor(s, s.screen(), 4) == "Keys", 10, "the cursor back on Keys")
        here = s.cursor()
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Keys"), what="the page of Keys")
        s.send("Escape")
        back = s.wait_screen(lambda x: is_page(x, "Welcome"), what="Welcome again", colours=True)
        self.assertEqual(s.cursor(), here)
        self.assertEqual(s.wait_stable(colours=True).signature(), start.signature(), "the page is unchanged")
        s.send("Escape", "Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def assert_links_shown(self, scr, shown):
        # "Keys" on line 8 of Welcome (row 10, column 67) is a link word; "Try" before it is not.
        row = 10
        col = scr.find("Keys,")
        self.assertEqual(col[1] if col else None, row, scr.dump())
        col = col[0]
        if shown:
            self.assertCells(scr, col, row, "Keys", YELLOW, BLUE)
        else:
            self.assertCells(scr, col, row, "Keys", BLUE, CYAN)
        self.assertCells(scr, col - 9, row, "the word ", BLUE, CYAN)

    def test_f2_shows_the_links_and_hides_them(self):
        s = self.open_welcome()
        plain = s.wait_stable(colours=True)
        self.assert_links_shown(plain, False)
        s.send("F2")
        shown = s.wait_screen(lambda x: x.cell(*x.find("Keys,")).fg == YELLOW, what="the links shown", colours=True)
        self.assert_links_shown(shown, True)
        self.assertEqual(shown.cell(4, 3).fg, YELLOW, "Welcome, the page's first word, names a topic")
        s.send("F2")
        hidden = s.wait_screen(lambda x: x.cell(*x.find("Keys,")).fg == BLUE, what="the links hidden", colours=True)
        self.assertEqual(s.wait_stable(colours=True).signature(), plain.signature(), "F2 again: the plain page")
        s.send("Escape", "Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_the_environment_starts_with_the_links_shown(self):
        s = self.open_welcome(env={"QUENDRIX_LINKS": "1"})
        self.assert_links_shown(s.wait_stable(colours=True), True)
        s.send("Escape", "Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_a_search_marks_the_match_and_n_finds_the_next(self):
        s = self.open_welcome()
        s.send_text("/")
        s.wait_screen(lambda x: x.text(36, 4, 8) == " Search ", what="the search window")
        s.send_text("topic")
        s.send("Enter")
        s.wait_screen(lambda x: "topics found" in x.row(6), what="the topics found")
        s.send("Enter")  # the first topic found
        page = s.wait_screen(lambda x: x.text(1, 1, 1) == "╔", what="a page", colours=True)
        page = s.wait_stable(colours=True)
        col, row = s.cursor()
        self.assertEqual(page.text(col, row, 5).lower(), "topic")
        self.assertCells(page, col, row, page.text(col, row, 5), WHITE, RED)
        s.send_text("n")
        s.wait_for(lambda: s.cursor() != (col, row), 10, "the cursor on the next match")
        nxt = s.wait_stable(colours=True)
        c2, r2 = s.cursor()
        self.assertEqual(nxt.text(c2, r2, 5).lower(), "topic")
        self.assertCells(nxt, c2, r2, nxt.text(c2, r2, 5), WHITE, RED)
        self.assertEqual(nxt.cell(col, row).bg, CYAN, "the first match is no longer marked")
        s.send("Escape", "Escape", "Escape", "Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
