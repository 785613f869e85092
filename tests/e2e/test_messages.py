"""What the three programs print outside their screens, run without a terminal.

Each case lays out files in a fresh directory, runs one real program there with
standard input from /dev/null, and compares its standard error line by line
(the early-exit windows are printed there as plain lines) and its exit code.
"""

import os
import subprocess
import tempfile
from pathlib import Path

import harness
from harness import E2ECase, SETTINGS_SIZE

USAGE_WINDOW = [
    "Invalid Command-Line Parameters To Quendrix.",
    "Usage: Quendrix Helpfile (Without Extension)",
    "Program Aborting.  Goodbye!",
]
USAGE_NOTE = "Usage: quendrix STEM, for the help file STEM.Hlp and its index STEM.Hdx (quendrix --help tells more)"
MISSING_WINDOW = [
    "Nice Try, But....",
    "Help File(S) Do Not Exist In The Current Directory.",
    "Goodbye!",
]


def help_source():
    return b"##Alpha\r\nThis is Alpha.\r\n!#\r\n"


def index_of_alpha():
    return harness.index_records([("Alpha", 1)])


class Messages(E2ECase):
    def run_in(self, files, program, args, dirs=(), stdout=subprocess.PIPE):
        """Runs program with args in a new directory holding files ({name: bytes, None for a directory or
        "fifo"}); returns (dir, result)."""
        work = Path(tempfile.mkdtemp(prefix="qmsg-")).resolve()
        self.addCleanup(subprocess.run, ["rm", "-rf", str(work)])
        for d in dirs:
            (work / d).mkdir(parents=True)
        for name, data in files.items():
            path = work / os.fsdecode(name)
            if data is None:
                path.mkdir()
            elif data == "fifo":
                os.mkfifo(path)
            else:
                path.write_bytes(data)
        p = subprocess.run([program] + list(args), cwd=work, stdin=subprocess.DEVNULL, stdout=stdout,
                           stderr=subprocess.PIPE, timeout=30)
        return work, p

    def test_the_viewers_early_exits_say_what_is_wrong(self):
        hlp, hdx = help_source(), index_of_alpha()
        # (what, files present, subdirectories, command line, stderr lines after the window lines
        # with {dir} for the directory, exit code)
        cases = [
            ("no parameter", {}, (), [], USAGE_WINDOW, [USAGE_NOTE], 1),
            ("two parameters", {"Tiny.Hlp": hlp, "Tiny.Hdx": hdx}, (), ["Tiny", "Tiny"], USAGE_WINDOW,
             [USAGE_NOTE], 1),
            ("--help with another parameter", {}, (), ["--help", "Tiny"], USAGE_WINDOW, [USAGE_NOTE], 1),
            ("only the index is missing", {"Tiny.Hlp": hlp}, (), ["Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is missing in {dir}: run quenbild Tiny to build it"],
             2),
            ("only the source is missing", {"Tiny.Hdx": hdx}, (), ["Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hlp, the help source of Tiny.Hdx, is missing in {dir}: put the help source back, or "
              "give the stem of another help file"], 2),
            ("both are missing", {}, (), ["Tiny"], MISSING_WINDOW,
             ["quendrix: neither Tiny.Hlp nor Tiny.Hdx is in {dir}: give the stem of a help file there, without "
              "extension, or run quendrix where it is"], 2),
            ("the index is a directory", {"Tiny.Hlp": hlp, "Tiny.Hdx": None}, (), ["Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is a directory in {dir}"], 2),
            ("the index is a FIFO", {"Tiny.Hlp": hlp, "Tiny.Hdx": "fifo"}, (), ["Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is not a regular file in {dir}"], 2),
            ("a stem in a subdirectory", {"sub/Tiny.Hlp": hlp}, ("sub",), ["sub/Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is missing in {dir}/sub: run quenbild sub/Tiny to "
              "build it"], 2),
            ("a backslash stem is quoted for the shell", {"sub/Tiny.Hlp": hlp}, ("sub",), ["sub\\Tiny"],
             MISSING_WINDOW,
             ["quendrix: Tiny.Hdx, the topic index of Tiny.Hlp, is missing in {dir}/sub: run quenbild 'sub\\Tiny' "
              "to build it"], 2),
            ("a stem with a blank is quoted", {"My Help.Hlp": hlp}, (), ["My Help"], MISSING_WINDOW,
             ["quendrix: My Help.Hdx, the topic index of My Help.Hlp, is missing in {dir}: run quenbild 'My Help' "
              "to build it"], 2),
            ("a directory that does not exist", {}, (), ["nowhere/Tiny"], MISSING_WINDOW,
             ["quendrix: the directory {dir}/nowhere does not exist"], 2),
            ("names found without regard to case", {"Tiny.Hlp": hlp}, (), ["tiny"], MISSING_WINDOW,
             ["quendrix: tiny.Hdx, the topic index of Tiny.Hlp, is missing in {dir}: run quenbild tiny to build it"],
             2),
            ("a directory in another case", {"Sub/Tiny.Hdx": hdx}, ("Sub",), ["sub/Tiny"], MISSING_WINDOW,
             ["quendrix: Tiny.Hlp, the help source of Tiny.Hdx, is missing in {dir}/Sub: put the help source back, "
              "or give the stem of another help file"], 2),
            ("a stem cut to 12 characters", {"ABCDEFGHIJKLMNOP.Hlp": hlp, "ABCDEFGHIJKLMNOP.Hdx": hdx}, (),
             ["ABCDEFGHIJKLMNOP"], MISSING_WINDOW,
             ["quendrix: neither ABCDEFGHIJKL.Hlp nor ABCDEFGHIJKL.Hdx is in {dir}: give the stem of a help file "
              "there, without extension, or run quendrix where it is",
              "quendrix: the help file name ABCDEFGHIJKLMNOP is longer than 12 characters; the name used is "
              "ABCDEFGHIJKL; ./ABCDEFGHIJKLMNOP gives the whole name"], 2),
            ("a cut stem whose index is missing", {"ABCDEFGHIJKL.Hlp": hlp}, (), ["ABCDEFGHIJKLMN"], MISSING_WINDOW,
             ["quendrix: ABCDEFGHIJKL.Hdx, the topic index of ABCDEFGHIJKL.Hlp, is missing in {dir}: run quenbild "
              "ABCDEFGHIJKL to build it",
              "quendrix: the help file name ABCDEFGHIJKLMN is longer than 12 characters; the name used is "
              "ABCDEFGHIJKL; ./ABCDEFGHIJKLMN gives the whole name"], 2),
            ("an empty parameter", {}, (), [""], MISSING_WINDOW,
             ["quendrix: no help file is named: give the stem of a help file, without extension"], 2),
            ("a topic without a help file", {}, (), ["#Keys"], MISSING_WINDOW,
             ["quendrix: no help file is named: give the stem of a help file, without extension",
              "quendrix: looked for the help file as #Keys, '' (STEM.Hlp, STEM.Hdx)"], 2),
            ("a directory", {}, ("sub",), ["sub/"], MISSING_WINDOW,
             ["quendrix: sub/ names the directory {dir}/sub, not a help file: give the stem of a help file in it, "
              "as sub/STEM"], 2),
            ("a short stem with a long topic is no cut name", {}, (), ["Tiny#KeysAndMore"], MISSING_WINDOW,
             ["quendrix: neither Tiny.Hlp nor Tiny.Hdx is in {dir}: give the stem of a help file there, without "
              "extension, or run quendrix where it is",
              "quendrix: looked for the help file as Tiny#KeysAnd, Tiny (STEM.Hlp, STEM.Hdx)"], 2),
            ("a cut stem with a topic", {"ABCDEFGHIJKLMNOP.Hlp": hlp, "ABCDEFGHIJKLMNOP.Hdx": hdx}, (),
             ["ABCDEFGHIJKLMNOP#Keys"], MISSING_WINDOW,
             ["quendrix: neither ABCDEFGHIJKL.Hlp nor ABCDEFGHIJKL.Hdx is in {dir}: give the stem of a help file "
              "there, without extension, or run quendrix where it is",
              "quendrix: the help file name ABCDEFGHIJKLMNOP is longer than 12 characters; the name used is "
              "ABCDEFGHIJKL; ./ABCDEFGHIJKLMNOP#Keys gives the whole name"], 2),
            ("-h is a stem like any other", {}, (), ["-h"], MISSING_WINDOW,
             ["quendrix: neither -h.Hlp nor -h.Hdx is in {dir}: give the stem of a help file there, without "
              "extension, or run quendrix where it is"], 2),
            ("a stem that would set the terminal's title", {b"T\x1b]0;X\x07.Hlp": hlp}, (), [b"T\x1b]0;X\x07"],
             MISSING_WINDOW,
             ["quendrix: T\\x1B]0;X\\x07.Hdx, the topic index of T\\x1B]0;X\\x07.Hlp, is missing in {dir}: run "
              "quenbild 'T\\x1B]0;X\\x07' to build it"], 2),
            ("C1 and invalid UTF-8 bytes in the stem", {}, (), [b"C\x9b2J\xc2\x9b\xff"], MISSING_WINDOW,
             ["quendrix: neither C\\x9B2J\\xC2\\x9B\\xFF.Hlp nor C\\x9B2J\\xC2\\x9B\\xFF.Hdx is in {dir}: give the "
              "stem of a help file there, without extension, or run quendrix where it is"], 2),
            ("a damaged index with a hostile stem", {b"E\x1bc.Hlp": hlp, b"E\x1bc.Hdx": b"\x05ab"}, (),
             [b"E\x1bc"], ["Runtime error 100 at read E\\x1Bc.Hdx."], [], 100),
        ]
        for what, files, dirs, args, window, notes, code in cases:
            with self.subTest(what):
                work, p = self.run_in(files, harness.QUENDRIX, args, dirs)
                expected = window + [n.replace("{dir}", str(work)) for n in notes]
                self.assertEqual(p.stderr.decode("utf-8", "replace").splitlines(), expected)
                self.assertEqual(p.returncode, code)
                self.assertEqual(p.stdout, b"")
                self.assertEqual((work / "Quendrix.QX").stat().st_size, SETTINGS_SIZE)

    def test_the_programs_own_name_is_escaped_too(self):
        # Started through a link whose name holds ESC, without a terminal: the menu cannot wait for a key.
        work = Path(tempfile.mkdtemp(prefix="qmsg-")).resolve()
        self.addCleanup(subprocess.run, ["rm", "-rf", str(work)])
        (work / "Tiny.Hlp").write_bytes(help_source())
        (work / "Tiny.Hdx").write_bytes(index_of_alpha())
        link = work / "q\x1b[31m"
        link.symlink_to(harness.QUENDRIX)
        p = subprocess.run([str(link), "Tiny"], cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(p.returncode, 4)
        self.assertEqual(p.stderr, b"q\\x1B[31m: this screen needs a terminal: standard input and output are not a "
                                   b"terminal\n")

    def test_help_and_version_as_the_only_parameter(self):
        # (program, option, the start of standard output, texts it must hold)
        cases = [
            (harness.QUENDRIX, "--help", "Usage: quendrix STEM[#TOPIC]\n",
             ["STEM.Hlp", "STEM.Hdx", "Quendrix.QX", "Exit status", "man quendrix"]),
            (harness.QUENDRIX, "--version", "quendrix (Quendrix) 3.3\n", []),
            (harness.QUENBILD, "--help", "Usage: quenbild [STEM]\n",
             ["STEM.Hlp", "STEM.Hdx", "Exit status", "man quenbild"]),
            (harness.QUENBILD, "--version", "quenbild (Quendrix) 3.3\n", []),
            (harness.QUENCHECK, "--help", "Usage: quencheck [--quiet] STEM\n",
             ["STEM.Hlp", "STEM.Hdx", "Quendrix.QX", "Exit status", "man quencheck"]),
            (harness.QUENCHECK, "--version", "quencheck ", []),
        ]
        for program, option, start, holds in cases:
            with self.subTest(program=os.path.basename(program), option=option):
                work, p = self.run_in({"--help.Hlp": help_source(), "--help.Hdx": index_of_alpha()}, program,
                                      [option])
                out = p.stdout.decode()
                self.assertEqual(p.returncode, 0)
                self.assertEqual(p.stderr, b"")
                self.assertTrue(out.startswith(start), out)
                self.assertTrue(out.endswith("\n"))
                if option == "--version":
                    self.assertEqual(out.count("\n"), 1, out)
                for text in holds:
                    self.assertIn(text, out)
                self.assertEqual(sorted(os.listdir(work)), ["--help.Hdx", "--help.Hlp"],
                                 "no settings file and no index is written")

    def test_a_failed_write_of_the_help_is_no_success(self):
        with open("/dev/full", "wb") as full:
            for program in (harness.QUENDRIX, harness.QUENBILD, harness.QUENCHECK):
                with self.subTest(program=os.path.basename(program)):
                    p = subprocess.run([program, "--help"], stdin=subprocess.DEVNULL, stdout=full,
                                       stderr=subprocess.PIPE, timeout=30)
                    self.assertNotEqual(p.returncode, 0)

    def test_a_report_that_cannot_be_written_is_no_success(self):
        with open("/dev/full", "wb") as full:
            # No index: a finding to write.
            work, p = self.run_in({"Help.Hlp": help_source()}, harness.QUENCHECK, ["Help"], stdout=full)
        self.assertEqual(p.returncode, 4)
        self.assertEqual(p.stderr.decode(), "quencheck: cannot write the report: No space left on device\n")

    def test_the_builder_takes_other_parameters_as_before(self):
        hlp = help_source()
        work, p = self.run_in({"-h.Hlp": hlp}, harness.QUENBILD, ["-h"])
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertEqual((work / "-h.Hdx").read_bytes(), index_of_alpha())
        work, p = self.run_in({}, harness.QUENBILD, ["--help", "extra"])
        self.assertEqual(p.returncode, 1, "two parameters: the stem is asked for and read from empty input")


if __name__ == "__main__":
    harness.main()
