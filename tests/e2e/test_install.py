"""The installed programs and demo, as a user gets them from `cmake --install`.

The build is installed into a temporary home's ~/.local; the commands that the
installed README gives for the demo are run there as written (with a stand-in
chafa on PATH that logs its calls), and the demo is opened in tmux with the
installed viewer, down to a picture of the Gallery topic.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import harness
from harness import E2ECase, settings_field

CMAKE = None
BUILD_DIR = None


def take_own_args():
    """Takes --cmake and --build-dir off sys.argv, leaving the rest for the harness."""
    global CMAKE, BUILD_DIR
    ap = argparse.ArgumentParser(add_help=False)
    ap.add_argument("--cmake", default="cmake")
    ap.add_argument("--build-dir", default=str(Path(__file__).resolve().parents[2] / "build"))
    opts, rest = ap.parse_known_args()
    CMAKE, BUILD_DIR = opts.cmake, opts.build_dir
    sys.argv = [sys.argv[0]] + rest


def demo_commands(readme):
    """The indented command block after "To try the installed demo" in the README."""
    text = readme[readme.index("To try the installed demo"):]
    block = re.search(r"\n\n((?:    \S[^\n]*\n)+)", text).group(1)
    return [line.strip() for line in block.splitlines()]


class InstalledDemo(E2ECase):
    def setUp(self):
        self.home = Path(tempfile.mkdtemp(prefix="qinst-")).resolve()
        self.addCleanup(shutil.rmtree, self.home, True)
        self.prefix = self.home / ".local"
        p = subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", str(self.prefix)], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout.decode(errors="replace"))
        self.docdir = self.prefix / "share/doc/Quendrix"
        # A stand-in for chafa: it logs where it runs and with what, and shows a line.
        self.fakebin = self.home / "fakebin"
        self.fakebin.mkdir()
        self.log = self.home / "chafa.log"
        harness.write_script(self.fakebin / "chafa", f"echo \"$(pwd)|$*\" >> '{self.log}'\necho \"CHAFA: $*\"\n")
        self.env = dict(os.environ, HOME=str(self.home),
                        PATH=f"{self.prefix / 'bin'}:{self.fakebin}:/usr/local/bin:/usr/bin:/bin")

    def test_everything_is_installed(self):
        for name in ("bin/quendrix", "bin/quenbild", "bin/quencheck", "bin/quenexport", "bin/quendrix-settings",
                     "share/doc/Quendrix/demo/setup.sh", "share/doc/Quendrix/demo/make_pictures.py"):
            with self.subTest(name):
                self.assertTrue(os.access(self.prefix / name, os.X_OK), f"{name} is not an installed program")
        for name in ("share/man/man1/quendrix.1", "share/man/man1/quenbild.1", "share/man/man1/quencheck.1",
                     "share/man/man1/quenexport.1", "share/man/man1/quendrix-settings.1",
                     "share/doc/Quendrix/README.md", "share/doc/Quendrix/demo/Demo.Hlp",
                     "share/doc/Quendrix/demo/Authors.Hlp", "share/doc/Quendrix/demo/pictures/Logo.GIF"):
            with self.subTest(name):
                self.assertTrue((self.prefix / name).is_file(), f"{name} is not installed")

    def test_the_manual_gives_the_readmes_commands(self):
        commands = demo_commands((self.docdir / "README.md").read_text())
        man = (self.prefix / "share/man/man1/quendrix.1").read_text().replace("\\-", "-")
        for command in commands:
            with self.subTest(command):
                self.assertIn(command.replace("~/.local", "PREFIX"), man)

    def test_the_readmes_commands_set_up_and_open_the_demo(self):
        commands = demo_commands((self.docdir / "README.md").read_text())
        self.assertEqual(commands[-1], "quendrix Demo", "the last command opens the demo")
        p = subprocess.run(["sh", "-e", "-c", "\n".join(commands[:-1])], cwd=self.home, env=self.env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(p.returncode, 0, p.stderr.decode(errors="replace"))
        demo = self.home / "quendrix-demo"
        # The pictures need no link to chafa: the viewer finds it on PATH.
        self.assertFalse(os.path.lexists(demo / "pictures/chafa"))
        rec = (demo / "Quendrix.QX").read_bytes()
        self.assertEqual(len(rec), harness.SETTINGS_SIZE)
        fields = {name: settings_field(rec, name) for name in
                  ("picture_dir", "gif_viewer", "gif_param", "anim_program", "anim_ext", "anim_param")}
        self.assertEqual(fields, {"picture_dir": b"pictures", "gif_viewer": b"VPIC.EXE", "gif_param": b"/R",
                                  "anim_program": b"chafa", "anim_ext": b".GIF", "anim_param": b"-d 3"})
        # The installed checker warns of nothing in the demo as it was set up, and tells what starts.
        p = subprocess.run([str(self.prefix / "bin/quencheck"), "Demo"], cwd=demo, env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        chafa = self.fakebin / "chafa"
        self.assertEqual((p.returncode, p.stdout.decode(), p.stderr), (0, (
            f'Quendrix.QX: note: the GIF viewer "VPIC.EXE" is found nowhere: pictures are shown by "{chafa}" from PATH\n'
            f'Quendrix.QX: note: the animation program "chafa" starts from PATH as "{chafa}"\n'), b""))
        # The installed exporter writes the demo's site, pictures and second help file included.
        p = subprocess.run([str(self.prefix / "bin/quenexport"), "--html", "Demo", "site"], cwd=demo, env=self.env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        for name in ("index.html", "topic-Gallery.html", "pictures/Logo.GIF", "help-Authors/index.html"):
            self.assertTrue((demo / "site" / name).is_file(), name)

        # The installed viewer, from the topic menu to the Gallery's first picture and back.
        s = self.session()
        s.start(str(self.prefix / "bin/quendrix"), ["Demo"], cwd=demo, env={"PATH": self.env["PATH"]})
        s.wait_text("GENERAL HELP", timeout=20)
        for _ in range(12):
            if s.wait_stable().contains("-»  Gallery"):
                break
            s.send("Down")
        s.send("Enter")
        s.wait_screen(lambda x: x.text(25, 1, 7) == "Gallery", what="the Gallery page")
        s.send("Space")
        s.wait_text("-[Picture]")
        s.send("Enter")
        s.wait_text("CHAFA: --size=80x24 --animate=off Screens.GIF", timeout=20)
        self.assertEqual(self.log.read_text().splitlines(),
                         [f"{demo / 'pictures'}|--size=80x24 --animate=off Screens.GIF"])
        s.send("Enter")
        s.wait_text("-[Picture]")
        s.send("Escape", "Escape")
        s.wait_text("GENERAL HELP")
        s.send("Escape")
        self.assertEqual(s.wait_exit(timeout=20), 0)
        self.assertTerminalRestored(s)


if __name__ == "__main__":
    take_own_args()
    harness.main()
