"""The page view on a real terminal: opening, following words, nesting, going back."""

import harness
from harness import BLUE, CYAN, PATTERN, E2ECase, write_help_source

PAGES = [
    ("Start", ["Go to Second for more.", "See @Linked@ and ^Sunset^ here.", "", "(Second) in brackets."]),
    ("Second", ["This is the second page.", "Back with Esc."]),
    ("Linked", ["Linked page."]),
    ("Alpha", ["First in the menu."]),
    ("Zulu", ["No links here."]),
    ("(Second)", ["The bracketed one."]),
]
# Sorted: (Second), Alpha, Linked, Second, Start, Zulu.
MENU_ROW = {"(Second)": 1, "Alpha": 2, "Linked": 3, "Second": 4, "Start": 5, "Zulu": 6}


def is_page(scr, name):
    return scr.text(24, 1, 32) == " " + name.ljust(30) + " " and scr.text(1, 1, 1) == "╔"


class PageView(E2ECase):
    def open_menu(self, pages=PAGES, stem="Pages"):
        s = self.session()
        write_help_source(s.work / f"{stem}.Hlp", pages)
        harness.build_index(s.work, stem)
        s.start(harness.QUENDRIX, [stem])
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and "-»" in x.row(11), timeout=20, what="the menu")
        return s

    def select(self, s, row):
        s.send(*["Down"] * (row - 1))
        return s.wait_screen(lambda x: x.text(21, 10 + row, 2) == "-»", what=f"menu row {row} selected")

    def open_page(self, s, name):
        s.send("Enter")
        return s.wait_screen(lambda x: is_page(x, name), what=f"the page of {name}")

    def test_follow_a_word_and_come_back(self):
        s = self.open_menu()
        menu = self.select(s, MENU_ROW["Start"])
        menu = s.wait_stable(colours=True)
        menu_cursor = s.cursor()
        self.open_page(s, "Start")
        page = s.wait_stable(colours=True)
        self.assertEqual(s.cursor(), (4, 3))
        s.send(*["Right"] * 6)
        s.wait_for(lambda: s.cursor() == (10, 3), 10, "the cursor on 'Second'")
        page = s.wait_stable(colours=True)
        self.open_page(s, "Second")
        self.assertEqual(s.wait_stable().row(3)[3:27], "This is the second page.")
        self.assertEqual(s.cursor(), (4, 3))
        s.send("Escape")
        back = s.wait_screen(lambda x: is_page(x, "Start"), what="the page of Start again", colours=True)
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), page.signature(), "the first page comes back cell for cell")
        self.assertEqual(s.cursor(), (10, 3), "the cursor is where it was")
        s.send("Escape")
        again = s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu again")
        again = s.wait_stable(colours=True)
        self.assertEqual(again.signature(), menu.signature(), "the menu comes back with the same topic selected")
        self.assertEqual(again.text(25, 10 + MENU_ROW["Start"], 5), "Start")
        self.assertEqual(again.text(21, 10 + MENU_ROW["Start"], 2), "-»")
        self.assertEqual(s.cursor(), menu_cursor)
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), [])

    def test_the_page_window(self):
        s = self.open_menu()
        self.select(s, MENU_ROW["Start"])
        self.open_page(s, "Start")
        scr = s.wait_stable(colours=True)
        self.assertCells(scr, 1, 1, "╔" + "═" * 22 + " Start" + " " * 26 + "═" * 23 + "╗", BLUE, CYAN)
        self.assertCells(scr, 1, 22, "╚" + "═" * 77 + "╝", BLUE, CYAN)
        for row in range(2, 22):
            self.assertCells(scr, 1, row, "║", BLUE, CYAN)
            self.assertCells(scr, 79, row, "║", BLUE, CYAN)
        self.assertCells(scr, 2, 2, " " * 77, BLUE, CYAN)
        self.assertCells(scr, 4, 3, "Go to Second for more.", BLUE, CYAN)
        self.assertCells(scr, 4, 4, "See Linked and Sunset here.    ", BLUE, CYAN)
        self.assertCells(scr, 4, 6, "(Second) in brackets.", BLUE, CYAN)
        self.assertCells(scr, 3, 23, PATTERN * 78, BLUE, CYAN)
        for row in range(3, 24):
            self.assertCells(scr, 80, row, PATTERN, BLUE, CYAN)
        # What the page does not cover is still the menu's background and title.
        self.assertEqual(scr.text(1, 23, 2), PATTERN * 2)
        self.assertIn("Quendrix V3.3", scr.row(25))

    def test_words_that_are_no_topic_and_words_that_are(self):
        s = self.open_menu()
        self.select(s, MENU_ROW["Start"])
        self.open_page(s, "Start")
        # Inside a word: the rest "econd" is no topic; the page stays.
        s.send(*["Right"] * 7)
        s.wait_for(lambda: s.cursor() == (11, 3), 10, "the cursor inside 'Second'")
        before = s.wait_stable(colours=True)
        s.send("Enter")
        after = s.wait_stable(colours=True)
        self.assertEqual(after.signature(), before.signature())
        self.assertEqual(s.cursor(), (11, 3))
        # The word of a link is an ordinary word.
        s.send("Down", "Home", "Right", "Right", "Right", "Right")
        s.wait_for(lambda: s.cursor() == (8, 4), 10, "the cursor on 'Linked'")
        self.open_page(s, "Linked")
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Start"), what="back on Start")
        # "(" belongs to the word.
        s.send("Down", "Down", "Home")
        s.wait_for(lambda: s.cursor() == (4, 6), 10, "the cursor on '(Second)'")
        self.open_page(s, "(Second)")
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Start"), what="back on Start")
        # Below the last line of the page: the bell, nothing opens.
        s.send("PageDown")
        s.wait_for(lambda: s.cursor() == (4, 21), 10, "the cursor on row 21")
        before = s.wait_stable(colours=True)
        s.send("Enter")
        self.assertEqual(s.wait_stable(colours=True).signature(), before.signature())

    def test_cursor_keys_and_their_limits(self):
        s = self.open_menu()
        self.select(s, MENU_ROW["Zulu"])
        self.open_page(s, "Zulu")
        steps = [("Left", (4, 3)), ("Up", (4, 3)), ("Tab", (14, 3)), ("Right", (15, 3)),
                 ("End", (78, 3)), ("Right", (78, 3)), ("BTab", (68, 3)), ("Tab", (78, 3)),
                 ("PageDown", (78, 21)), ("Down", (78, 21)), ("Home", (4, 21)), ("BTab", (4, 21)),
                 ("PageUp", (4, 3)), ("Down", (4, 4)), ("Left", (4, 4))]
        for key, pos in steps:
            s.send(key)
            s.wait_for(lambda: s.cursor() == pos, 10, f"the cursor at {pos} after {key}")

    def test_space_without_links_shows_the_message(self):
        s = self.open_menu()
        self.select(s, MENU_ROW["Zulu"])
        self.open_page(s, "Zulu")
        s.send("Space")
        scr = s.wait_text("No Related Topic(s) Defined", colours=True)
        self.assertCells(scr, 24, 23, " « No Related Topic(s) Defined » ", BLUE, CYAN)
        self.assertEqual(scr.text(3, 23, 21), PATTERN * 21)
        s.send("Space")
        again = s.wait_stable(colours=True)
        self.assertEqual(again.signature(), scr.signature())
        s.send("Escape")
        menu = s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        self.assertFalse(menu.contains("No Related"), "the message goes with its page")

    def test_nesting_stops_at_level_8(self):
        chain = [(f"L{n}", [f"L{n + 1} is next."]) for n in range(1, 10)]
        s = self.open_menu(chain, stem="Chain")
        self.open_page(s, "L1")
        for n in range(2, 9):
            self.open_page(s, f"L{n}")
        top = s.wait_stable(colours=True)
        s.send("Enter")
        self.assertEqual(s.wait_stable(colours=True).signature(), top.signature(), "level 8 opens nothing")
        for n in range(7, 0, -1):
            s.send("Escape")
            s.wait_screen(lambda x: is_page(x, f"L{n}"), what=f"back on L{n}")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and x.text(21, 11, 2) == "-»", what="the menu")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_a_long_page_scrolls_with_down_and_pgdn(self):
        lines = [f"Line {n} of the long page." for n in range(1, 41)]
        lines[29] = "Zulu on line 30."
        s = self.open_menu(PAGES + [("Long", lines)], stem="Long")
        # Sorted: (Second), Alpha, Linked, Long, Second, Start, Zulu.
        self.select(s, 4)
        scr = self.open_page(s, "Long")
        scr = s.wait_stable(colours=True)
        self.assertCells(scr, 4, 21, "Line 19 of the long page.", BLUE, CYAN)
        self.assertCells(scr, 74, 22, " ▼ ", BLUE, CYAN)
        self.assertCells(scr, 61, 22, " 1-19 of 40 ", BLUE, CYAN)  # the lines in view, left of the mark
        self.assertEqual(scr.text(74, 1, 3), "═══")
        s.send("PageDown")
        s.wait_for(lambda: s.cursor() == (4, 21), 10, "the cursor on row 21")
        s.send("Down")
        scr = s.wait_screen(lambda x: x.text(4, 21, 7) == "Line 20", what="one line scrolled", colours=True)
        self.assertEqual(scr.text(4, 3, 7), "Line 2 ")
        self.assertCells(scr, 74, 1, " ▲ ", BLUE, CYAN)
        self.assertEqual(scr.text(61, 22, 12), " 2-20 of 40 ")
        self.assertEqual(scr.text(24, 1, 32), " " + "Long".ljust(30) + " ", "the mark covers no title")
        s.send("PageDown")
        scr = s.wait_screen(lambda x: x.text(4, 21, 7) == "Line 39", what="a window scrolled")
        s.send("PageDown")
        scr = s.wait_screen(lambda x: x.text(4, 21, 7) == "Line 40", what="the end of the page", colours=True)
        self.assertEqual(scr.text(74, 22, 3), "═══", "nothing below: the mark goes")
        self.assertEqual(scr.text(60, 22, 13), " 22-40 of 40 ")
        self.assertEqual(s.cursor(), (4, 21))
        # Line 30 now stands on row 11: Enter there looks up its word.
        s.send(*["Up"] * 10)
        s.wait_for(lambda: s.cursor() == (4, 11), 10, "the cursor on line 30")
        self.open_page(s, "Zulu")
        s.send("Escape")
        back = s.wait_screen(lambda x: is_page(x, "Long"), what="back on Long")
        self.assertEqual(back.text(4, 11, 16), "Zulu on line 30.")
        s.send("C-Home")
        s.wait_screen(lambda x: x.text(4, 3, 7) == "Line 1 " and x.text(74, 1, 3) == "═══", what="the first line")
        self.assertEqual(s.cursor(), (4, 3))


if __name__ == "__main__":
    harness.main()
