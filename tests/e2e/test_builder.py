"""The index builder on a real terminal and without one."""

import subprocess
import time

import harness
from harness import BLUE, PATTERN, WHITE, E2ECase, index_records, write_help_source

RELEASE_LINE = "Release Date: 11/01/92 Next Scheduled Release: 07/01/93"
MISSING_LINES = [
    "Nice Try, But....",
    "Help File Does Not Exist In The Current Directory.",
    "Goodbye!",
]


def make_source(work, stem, n=7, extra_lines=3):
    topics = [(f"Topic{k}", [f"line {j} of topic {k}" for j in range(extra_lines)]) for k in range(n, 0, -1)]
    lines_of = write_help_source(work / f"{stem}.Hlp", topics, preamble=["outside text"])
    total = 1 + n * (extra_lines + 2)
    return lines_of, total


class BuilderOnTerminal(E2ECase):
    def check_final_lines(self, s):
        scr = s.screen()
        got = [l.rstrip() for l in scr.lines]
        self.assertEqual(got[0], s.MARK)
        self.assertTrue(got[1].startswith("QuenBild V3.3"), scr.dump())
        self.assertEqual(got[2], RELEASE_LINE)
        self.assertEqual([l for l in got[3:] if l], [], "nothing after the final lines\n" + scr.dump())

    def test_prompt_typing_a_stem_and_the_progress_window(self):
        s = self.session()
        lines_of, total = make_source(s.work, "demo")
        s.start(harness.QUENBILD)
        scr = s.wait_text("Enter Name Of File To Index: ", timeout=20, colours=True)
        self.assertCells(scr, 15, 12, "Enter Name Of File To Index: ", WHITE, BLUE)
        self.assertCells(scr, 10, 11, "╔", WHITE, BLUE)
        self.assertCells(scr, 70, 13, "╝", WHITE, BLUE)
        self.assertCells(scr, 12, 14, PATTERN * 60, WHITE, BLUE)
        self.assertCells(scr, 1, 1, PATTERN * 80)
        self.assertIn("Quendrix Index Builder V3.3", scr.row(25))
        self.assertEqual(s.cursor(), (44, 12))
        s.send_text("demo")
        s.wait_screen(lambda x: x.text(44, 12, 4) == "demo", what="the typed stem")
        s.send("Enter")
        # The 2-second pause after writing shows the finished progress window.
        scr = s.wait_text("Done!", timeout=20, colours=True)
        self.assertCells(scr, 32, 16, " Indexing ...... ", WHITE, BLUE)
        self.assertCells(scr, 30, 18, f"Lines  Read: {total}", WHITE, BLUE)
        self.assertCells(scr, 30, 19, "Topics Read: 7", WHITE, BLUE)
        self.assertCells(scr, 25, 20, "Sorting ...", WHITE, BLUE)
        self.assertCells(scr, 40, 20, "Writing....", WHITE, BLUE)
        self.assertCells(scr, 54, 20, "Done!", WHITE, BLUE)
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertTerminalRestored(s)
        self.check_final_lines(s)
        self.assertEqual((s.work / "demo.Hdx").read_bytes(), index_records(lines_of.items()))

    def test_stem_from_the_command_line(self):
        s = self.session()
        lines_of, _ = make_source(s.work, "ABCDEFGHIJKL", n=3)
        s.start(harness.QUENBILD, ["ABCDEFGHIJKLMNO"])
        s.wait_text("Done!", timeout=20)
        self.assertEqual(s.screen().text(44, 12, 12), "ABCDEFGHIJKL")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertTerminalRestored(s)
        self.check_final_lines(s)
        self.assertEqual((s.work / "ABCDEFGHIJKL.Hdx").read_bytes(), index_records(lines_of.items()))

    def test_missing_help_file_exit_1(self):
        s = self.session()
        (s.work / "gone.Hdx").write_bytes(b"old index")
        s.start(harness.QUENBILD, ["gone"])
        self.assertEqual(s.wait_exit(timeout=20), 1)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), MISSING_LINES)
        self.assertEqual((s.work / "gone.Hdx").read_bytes(), b"old index")

    def test_missing_file_typed_at_the_prompt(self):
        s = self.session()
        s.start(harness.QUENBILD, ["two", "params"])
        s.wait_text("Enter Name Of File To Index: ", timeout=20)
        s.send_text("nofile")
        s.send("Enter")
        self.assertEqual(s.wait_exit(timeout=20), 1)
        self.assertTerminalRestored(s)
        self.assertNormalScreen(s.screen(), MISSING_LINES)
        self.assertFalse((s.work / "nofile.Hdx").exists())

    def test_the_prompt_takes_at_most_8_file_name_characters(self):
        s = self.session()
        lines_of, _ = make_source(s.work, "abcdefgh", n=2)
        s.start(harness.QUENBILD)
        s.wait_text("Enter Name Of File To Index: ", timeout=20)
        # The blank is refused; the ninth character ends the edit.
        s.send_text("abcd efghij")
        s.wait_text("Done!", timeout=20)
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertEqual((s.work / "abcdefgh.Hdx").read_bytes(), index_records(lines_of.items()))


class BuilderWithoutTerminal(E2ECase):
    def run_builder(self, work, args, stdin=None):
        t0 = time.monotonic()
        p = subprocess.run([harness.QUENBILD] + args, cwd=work, input=stdin,
                           stdin=None if stdin is not None else subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        return p, time.monotonic() - t0

    def test_indexing_from_a_script(self):
        s = self.session()
        lines_of, _ = make_source(s.work, "Book", n=20)
        p, took = self.run_builder(s.work, ["Book"])
        self.assertEqual(p.returncode, 0, p.stderr)
        out = p.stdout.decode("latin-1")
        self.assertNotIn("\x1b", out)
        lines = out.split("\n")
        self.assertEqual(len(lines), 4, repr(out))
        self.assertTrue(lines[0].startswith("QuenBild V3.3"), repr(out))
        self.assertEqual(lines[1:], [RELEASE_LINE, "", ""])
        self.assertEqual(p.stderr, b"")
        self.assertEqual((s.work / "Book.Hdx").read_bytes(), index_records(lines_of.items()))
        self.assertLess(took, 1.5, "without a terminal the builder does not pause")

    def test_missing_file_from_a_script(self):
        s = self.session()
        p, _ = self.run_builder(s.work, ["Nope"])
        self.assertEqual(p.returncode, 1)
        self.assertEqual(p.stdout, b"")
        err = p.stderr.decode("latin-1")
        self.assertNotIn("\x1b", err)
        self.assertEqual([l.strip() for l in err.splitlines() if l.strip()], MISSING_LINES)
        self.assertFalse((s.work / "Nope.Hdx").exists())

    def test_the_stem_from_standard_input(self):
        s = self.session()
        lines_of, _ = make_source(s.work, "Piped", n=4)
        p, _ = self.run_builder(s.work, [], stdin=b"Piped\nignored\n")
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertNotIn(b"\x1b", p.stdout)
        self.assertEqual((s.work / "Piped.Hdx").read_bytes(), index_records(lines_of.items()))

    def test_no_topics_gives_an_empty_index(self):
        s = self.session()
        (s.work / "Empty.Hlp").write_bytes(b"just text\r\nno topics\r\n")
        p, _ = self.run_builder(s.work, ["Empty"])
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual((s.work / "Empty.Hdx").read_bytes(), b"")


if __name__ == "__main__":
    harness.main()
