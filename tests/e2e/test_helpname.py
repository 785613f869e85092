"""Help from anywhere on a real terminal: a help file by path, opened at a topic, a
"~" link to a topic of another help file, and an index older than its source."""

import shutil
from pathlib import Path

import harness
from harness import E2ECase, write_help_source

# Twenty topics, sorted as the builder sorts them: Keys is the 13th, below the first twelve rows.
NAMES = sorted([f"Item{k:02}" for k in range(1, 13)] + ["Keys", "Lists", "Menu", "Notes", "Pages", "Quit",
                                                        "Rules", "Setup"])
DEMO = Path(__file__).resolve().parents[2] / "demo"


def is_page(scr, name):
    return scr.text(24, 1, 32) == " " + name.ljust(30) + " " and scr.text(1, 1, 1) == "╔"


def is_menu(scr):
    return "GENERAL HELP" in scr.row(2)


def selected(scr):
    """The name between the menu's selection markers, or None."""
    for row in range(11, 23):
        if scr.text(21, row, 2) == "-»" and scr.text(58, row, 2) == "«-":
            return scr.text(25, row, 30).rstrip()
    return None


class HelpFromAnywhere(E2ECase):
    def write_help(self, directory, stem="Help"):
        directory.mkdir(parents=True, exist_ok=True)
        write_help_source(directory / f"{stem}.Hlp", [(n, [f"The page of {n}."]) for n in NAMES])
        harness.build_index(directory, "./" + stem)

    def bell_rung(self, s):
        return s.info("#{window_bell_flag}") == "1"

    def leave_menu(self, s):
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_opening_at_a_topic(self):
        # (what, the text after "#", the page that opens)
        cases = [("the exact name", "Keys", "Keys"), ("another case", "KEYS", "Keys"),
                 ("a prefix", "se", "Setup")]
        for what, topic, page in cases:
            with self.subTest(what):
                s = self.session()
                self.write_help(s.work)
                s.start(harness.QUENDRIX, [f"Help#{topic}"])
                scr = s.wait_screen(lambda x: is_page(x, page), timeout=20, what=f"the page of {page}")
                self.assertTrue(scr.contains(f"The page of {page}."), scr.dump())
                self.assertFalse(self.bell_rung(s))
                s.send("Escape")
                scr = s.wait_screen(lambda x: is_menu(x) and selected(x) == page, what=f"the menu on {page}")
                self.leave_menu(s)

    def test_an_unknown_topic_opens_the_menu_where_it_would_sort_with_the_bell(self):
        s = self.session()
        self.write_help(s.work)
        s.start(harness.QUENDRIX, ["Help#Kz"])
        scr = s.wait_screen(lambda x: is_menu(x) and selected(x) == "Lists", timeout=20, what="the menu on Lists")
        # Lists, the 14th topic, is in view: the list scrolled as far as it goes, to its last twelve.
        self.assertEqual(scr.text(25, 11, 30).rstrip(), "Item09", scr.dump())
        s.wait_for(lambda: self.bell_rung(s), 10, "the bell")
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Lists"), what="the page of Lists")
        s.send("Escape")
        s.wait_screen(lambda x: is_menu(x) and selected(x) == "Lists", what="the menu on Lists again")
        self.leave_menu(s)

    def test_a_help_file_in_another_directory_by_its_path(self):
        s = self.session()
        self.write_help(s.work / "docs", "MyApplicationHelp")
        here = s.work / "here"
        here.mkdir()
        s.start(harness.QUENDRIX, ["../docs/MyApplicationHelp.hlp#Notes"], cwd=here)
        scr = s.wait_screen(lambda x: is_page(x, "Notes"), timeout=20, what="the page of Notes")
        self.assertTrue(scr.contains("The page of Notes."), scr.dump())
        s.send("Escape")
        s.wait_screen(lambda x: is_menu(x) and selected(x) == "Notes", what="the menu on Notes")
        self.leave_menu(s)
        # The settings file stays where the viewer was started.
        self.assertTrue((here / "Quendrix.QX").exists())
        self.assertFalse((s.work / "docs" / "Quendrix.QX").exists())

    def test_a_topic_of_another_help_file_from_the_demos_gallery(self):
        s = self.session()
        for name in ("Demo.Hlp", "Authors.Hlp"):
            shutil.copy(DEMO / name, s.work / name)
        harness.build_index(s.work, "Demo")
        harness.build_index(s.work, "Authors")
        s.start(harness.QUENDRIX, ["Demo#Gallery"])
        s.wait_screen(lambda x: is_page(x, "Gallery"), timeout=20, what="the Gallery page")
        s.send("Space")
        scr = s.wait_screen(lambda x: x.text(21, 10, 2) == "-»", what="the related window")
        rows = [r for r in range(10, 20) if scr.text(25, r, 13) == "Authors#Links"]
        self.assertEqual(len(rows), 1, scr.dump())
        row = rows[0]
        for _ in range(row - 10):
            s.send("Down")
        s.wait_screen(lambda x: x.text(21, row, 2) == "-»", what="Authors#Links selected")
        related = s.wait_stable(colours=True)
        s.send("Enter")
        # The second viewer opens at the topic, over its own menu.
        s.wait_screen(lambda x: is_page(x, "Links"), timeout=20, what="the Authors page of Links")
        s.send("Escape")
        s.wait_screen(lambda x: is_menu(x) and selected(x) == "Links", what="the Authors menu on Links")
        s.send("Escape")
        s.wait_screen(lambda x: x.text(21, row, 2) == "-»", timeout=20, what="the first viewer's related window")
        self.assertEqual(s.wait_stable(colours=True).signature(), related.signature())
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Gallery"), what="the Gallery page again")
        s.send("Escape")
        s.wait_screen(lambda x: is_menu(x) and selected(x) == "Gallery", what="the Demo menu on Gallery")
        self.leave_menu(s)

    def test_a_source_edited_after_its_index_is_told_after_exit(self):
        s = self.session()
        self.write_help(s.work)
        index = (s.work / "Help.Hdx").read_bytes()
        # A line added at the top moves every header down by one.
        source = s.work / "Help.Hlp"
        source.write_bytes(b"A new first line\r\n" + source.read_bytes())
        s.start(harness.QUENDRIX, ["Help#Keys"], stderr_to_file=True)
        # The page is read from the line the index names, Keys's header now: the header is its first line.
        scr = s.wait_screen(lambda x: is_page(x, "Keys"), timeout=20, what="the page of Keys")
        self.assertEqual(scr.text(4, 3, 6), "##Keys", scr.dump())
        self.assertEqual(scr.text(4, 4, 17), "The page of Keys.", scr.dump())
        s.send("Escape")
        s.wait_screen(is_menu, what="the menu")
        s.send("Down", "Enter")
        s.wait_screen(lambda x: is_page(x, "Lists"), what="the page of Lists")
        self.assertEqual(s.stderr_text(), b"", "nothing is said while the viewer runs")
        s.send("Escape")
        s.wait_screen(is_menu, what="the menu again")
        self.leave_menu(s)
        self.assertEqual(s.stderr_text().decode(),
                         "quendrix: Help.Hdx does not match Help.Hlp (its topic Keys is not where the index says), "
                         "run quenbild Help\n")
        self.assertEqual((s.work / "Help.Hdx").read_bytes(), index, "the index is left as it was")


if __name__ == "__main__":
    harness.main()
