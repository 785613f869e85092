"""A help source written on Linux reads as its DOS twin: the demo help files, converted at test
time to UTF-8 with LF line ends, give the same index bytes, the same topic menu and the same
pages, cell for cell; a topic whose name has an accented letter opens in both."""

import tempfile
from pathlib import Path

import harness
from harness import CP437, E2ECase

DEMO = Path(__file__).resolve().parents[2] / "demo"
STEMS = ("Demo", "Authors")


def linux_twin(dos):
    """The text of a DOS help source (code page 437, CR LF) as a Linux editor writes it: UTF-8, LF."""
    text = "".join(chr(b) if b < 0x80 else CP437[b] for b in dos)
    return text.replace("\r\n", "\n").replace("\r", "\n").encode("utf-8")


def prepare(work, stem, linux):
    dos = (DEMO / f"{stem}.Hlp").read_bytes()
    (Path(work) / f"{stem}.Hlp").write_bytes(linux_twin(dos) if linux else dos)
    harness.build_index(work, stem)
    return (Path(work) / f"{stem}.Hdx").read_bytes()


def is_menu(scr):
    return "GENERAL HELP" in scr.row(2) and any("-»" in scr.row(r) for r in range(11, 23))


def is_page(scr):
    return scr.text(1, 1, 1) == "╔"


class Twins(E2ECase):
    def test_the_twin_sources_give_the_same_index(self):
        for stem in STEMS:
            with self.subTest(stem=stem), tempfile.TemporaryDirectory() as dos, \
                    tempfile.TemporaryDirectory() as linux:
                twin = linux_twin((DEMO / f"{stem}.Hlp").read_bytes())
                self.assertNotIn(b"\r", twin)
                self.assertEqual(prepare(linux, stem, True), prepare(dos, stem, False))

    def screens(self, stem, linux):
        """The menu and every page, opened from the menu in order, as the user sees them."""
        s = self.session()
        topics = len(prepare(s.work, stem, linux)) // 35  # 35-byte records
        s.start(harness.QUENDRIX, [stem])
        s.wait_screen(is_menu, timeout=20, what="the topic menu")
        s.wait_input_wait()
        shots = [s.screen(colours=True)]
        for n in range(topics):
            if n:
                s.send("Down")
            s.send("Enter")
            s.wait_screen(is_page, what=f"page {n + 1}")
            s.wait_input_wait()
            shots.append(s.screen(colours=True))
            s.send("Escape")
            s.wait_screen(is_menu, what="the menu again")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        return shots

    def test_menu_and_pages_cell_for_cell(self):
        for stem in STEMS:
            with self.subTest(stem=stem):
                dos = self.screens(stem, False)
                linux = self.screens(stem, True)
                self.assertEqual(len(linux), len(dos))
                for n, (a, b) in enumerate(zip(linux, dos)):
                    self.assertEqual(a.signature(), b.signature(),
                                     f"screen {n} of {stem}\nLinux:\n{a.dump()}\nDOS:\n{b.dump()}")

    def test_topics_with_accented_names_open_by_word_and_by_link(self):
        # Café sorts first, then Start, then Élan (byte 90h).
        dos = "\r\n".join(["##Start", "Élan is a word the lookup takes from its É.", "See @Café@.", "!#",
                            "##Élan", "The page Élan.", "!#", "##Café", "The page Café.", "!#", ""]).encode("cp437")
        shots = {}
        for linux in (False, True):
            with self.subTest(linux=linux):
                s = self.session()
                (s.work / "Acc.Hlp").write_bytes(linux_twin(dos) if linux else dos)
                harness.build_index(s.work, "Acc")
                s.start(harness.QUENDRIX, ["Acc"])
                s.wait_screen(is_menu, timeout=20, what="the topic menu")
                s.send("Down", "Enter")
                s.wait_screen(lambda scr: scr.text(25, 1, 5) == "Start", what="the page Start")
                # The cursor starts on the page's first character, the É of Élan.
                s.send("Enter")
                by_word = s.wait_screen(lambda scr: scr.text(25, 1, 4) == "Élan", what="the page Élan")
                s.wait_input_wait()
                s.send("Escape")
                s.wait_screen(lambda scr: scr.text(25, 1, 5) == "Start", what="the page Start again")
                s.send("Space")
                s.wait_text("Café")
                s.send("Enter")
                by_link = s.wait_screen(lambda scr: scr.text(25, 1, 4) == "Café", what="the page Café")
                self.assertTrue(by_link.contains("The page Café."), by_link.dump())
                s.wait_input_wait()
                shots[linux] = (s.screen(colours=True).signature(), by_word.signature())
                s.send("Escape", "Escape", "Escape", "Escape")
                self.assertEqual(s.wait_exit(), 0)
        self.assertEqual(shots[True], shots[False])


if __name__ == "__main__":
    harness.main()
