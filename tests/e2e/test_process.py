"""The viewer as a process on a real terminal: Ctrl-Z under a job-control shell, signals while
a program it started runs, and the terminal modes such a program leaves behind."""

import os
import resource
import shlex
import signal
import subprocess
import time
from pathlib import Path

import harness
from harness import E2ECase, settings_record, write_help_source, write_script


def is_menu(scr, selected_row=None):
    return "GENERAL HELP" in scr.row(2) and (selected_row is None or "-»" in scr.row(selected_row))


def is_related(scr):
    return scr.text(25, 10, 6) == "Sunset" and scr.text(45, 10, 10) == "-[Picture]"


def children(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def prepare(work, log, picture_program):
    """Main.Hlp with a picture and another help file, Other.Hlp, and settings whose GIF viewer is
    the script picture_program (shell text) in the picture directory."""
    pics = work / "pics"
    pics.mkdir(exist_ok=True)
    write_script(pics / "show.sh", f"echo $$ >> '{log}'\n" + picture_program)
    write_help_source(work / "Main.Hlp", [("Gallery", ["See ^Sunset^ and ~Other~."]), ("Second", ["Two."]),
                                          ("Third", ["Three."])])
    write_help_source(work / "Other.Hlp", [("Elsewhere", ["In the other file."])])
    harness.build_index(work, "Main")
    harness.build_index(work, "Other")
    (work / "Quendrix.QX").write_bytes(settings_record(picture_dir=str(pics), gif_viewer="show.sh"))


class Process(E2ECase):
    def open_related(self, s):
        s.start(harness.QUENDRIX, ["Main"])
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.send("Enter")
        s.wait_text("See Sunset and Other.")
        s.send("Space")
        s.wait_screen(is_related, what="the related window")

    def pane_stty(self, s):
        tty = s.info("#{pane_tty}")
        return subprocess.run(["stty", "-g", "-F", tty], stdout=subprocess.PIPE, check=True,
                              timeout=10).stdout.decode().strip()

    def test_ctrl_z_suspends_to_the_shell_and_fg_brings_the_menu_back(self):
        s = self.session()
        log = s.ctl / "programs.log"
        prepare(s.work, log, "echo shown\n")
        ctl = s.ctl
        s.spawn(f"cd {shlex.quote(str(s.work))} || exit 99\n"
                "export PS1='SHELL$ '\n"
                "exec bash --norc --noprofile -i\n")
        s.wait_text("SHELL$")

        def run_in_shell(command, done):
            s.send_text(command)
            s.send("Enter")
            s.wait_for(lambda: (ctl / done).exists(), 10, command)

        run_in_shell(f"stty -g > {ctl}/before; touch {ctl}/before.done", "before.done")
        # One job of two processes: the stop is the whole group's.
        job = f"{shlex.quote(harness.QUENDRIX)} Main; echo $? > {ctl}/rc.tmp; mv {ctl}/rc.tmp {ctl}/rc"
        s.send_text(f"sh -c {shlex.quote(job)}")
        s.send("Enter")
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.send("Down")
        s.wait_screen(lambda x: is_menu(x, 12), what="Down in the menu")
        menu = s.wait_stable(colours=True)
        raw = self.pane_stty(s)

        s.send("C-z")
        s.wait_text("Stopped")
        self.assertFalse(s.alternate_on(), "the alternate screen is still on while stopped")
        self.assertNotEqual(self.pane_stty(s), raw)
        run_in_shell(f"stty -g > {ctl}/stopped; touch {ctl}/stopped.done", "stopped.done")
        self.assertEqual((ctl / "stopped").read_text(), (ctl / "before").read_text(),
                         "the terminal modes while stopped are not those before the viewer")

        s.send_text("fg")
        s.send("Enter")
        s.wait_screen(lambda x: is_menu(x, 12), what="the menu after fg")
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), menu.signature(), "the menu is not back whole")
        self.assertTrue(s.alternate_on())
        self.assertEqual(self.pane_stty(s), raw, "the terminal modes after fg are not those before Ctrl-Z")
        # Still working: the selection moves, and Esc leaves.
        s.send("Up")
        s.wait_screen(lambda x: is_menu(x, 11), what="Up in the menu")
        s.send("Escape")
        s.wait_for(lambda: (ctl / "rc").exists(), 15, "the viewer to exit")
        self.assertEqual((ctl / "rc").read_text().strip(), "0")
        self.assertFalse(s.alternate_on())
        run_in_shell(f"stty -g > {ctl}/after; touch {ctl}/after.done", "after.done")
        self.assertEqual((ctl / "after").read_text(), (ctl / "before").read_text())

    def test_ctrl_z_without_job_control_is_no_key(self):
        s = self.session()
        prepare(s.work, s.ctl / "programs.log", "echo shown\n")
        # The runner is a plain sh script: no job control, so a stop would be discarded.
        s.start(harness.QUENDRIX, ["Main"])
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        menu = s.wait_stable(colours=True)
        s.send("C-z")
        s.send("Down")
        s.wait_screen(lambda x: is_menu(x, 12), what="Down after Ctrl-Z")
        self.assertTrue(s.alternate_on())
        s.send("Up")
        self.assertEqual(s.wait_stable(colours=True).signature(), menu.signature())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_a_signal_that_ends_the_viewer_ends_its_picture_program_first(self):
        s = self.session()
        log = s.ctl / "programs.log"
        prepare(s.work, log, "trap 'echo PROGRAM ENDED; exit 0' TERM\necho PROGRAM RUNS\n"
                             "while :; do sleep 0.05; done\n")
        self.open_related(s)
        s.send("Enter")
        s.wait_text("PROGRAM RUNS")
        program = int(log.read_text().split()[0])
        self.assertTrue(alive(program))
        s.signal(signal.SIGTERM)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
        self.assertFalse(alive(program), "the picture program outlived the viewer")
        self.assertTrue(s.screen().contains("PROGRAM ENDED"))
        self.assertTerminalRestored(s)

    def test_a_signal_that_ends_the_viewer_ends_the_second_viewer_first(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1):
            with self.subTest(signal=sig.name):
                s = self.session()
                prepare(s.work, s.ctl / "programs.log", "echo shown\n")
                self.open_related(s)
                s.send("Down", "Enter")
                s.wait_screen(lambda x: "GENERAL HELP" in x.row(2) and x.text(25, 11, 9) == "Elsewhere", timeout=20,
                              what="the second viewer's menu")
                first = s.pid()
                second = children(first)
                self.assertEqual(len(second), 1)
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                self.assertFalse(alive(second[0]), "the second viewer outlived the first")
                self.assertTerminalRestored(s)

    def test_modes_a_program_leaves_on_are_reset_when_the_viewer_comes_back(self):
        s = self.session()
        # Any-motion mouse reports in UTF-8 form, bracketed paste, application cursor keys and keypad.
        prepare(s.work, s.ctl / "programs.log",
                "printf '\\033[?1003h\\033[?1005h\\033[?2004h\\033[?1h\\033=\\033[?25l'\necho PICTURE DRAWN\n")
        self.open_related(s)
        flags = "#{mouse_all_flag}#{mouse_utf8_flag}#{keypad_cursor_flag}#{keypad_flag}"
        self.assertEqual(s.info(flags), "0000")
        s.send("Enter")
        s.wait_text("PICTURE DRAWN")
        s.wait_input_wait()
        # Already off while the picture waits for its key.
        self.assertEqual(s.info(flags), "0000")
        self.assertEqual(s.info("#{cursor_flag}"), "1")
        s.send("Enter")
        s.wait_screen(is_related, what="the related window after the picture")
        self.assertEqual(s.info(flags), "0000")
        s.send("Escape")
        s.send("Escape")
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), what="the menu")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)
        self.assertEqual(s.info(flags), "0000")

    def test_a_write_past_the_file_size_limit_is_a_failed_write(self):
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

        s = self.session()
        write_help_source(s.work / "Tiny.Hlp", [("Alpha", ["One."])])
        harness.build_index(s.work, "Tiny")
        index = (s.work / "Tiny.Hdx").read_bytes()
        for program, message in ((harness.QUENDRIX, b"Runtime error 101 at write Quendrix.QX.\n"),
                                 (harness.QUENBILD, b"Runtime error 101 at write Tiny.Hdx.\n")):
            with self.subTest(program=os.path.basename(program)):
                p = subprocess.run([program, "Tiny"], cwd=s.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=limit, timeout=30)
                self.assertEqual((p.returncode, p.stderr), (101, message))
                self.assertEqual(sorted(f.name for f in s.work.iterdir()), ["Tiny.Hdx", "Tiny.Hlp"])
                self.assertEqual((s.work / "Tiny.Hdx").read_bytes(), index)
        # The set-up screen's save.
        prepare(s.work, s.ctl / "programs.log", "echo shown\n")
        settings = (s.work / "Quendrix.QX").read_bytes()
        s.start("/bin/sh", ["-c", f"ulimit -f 0; exec {shlex.quote(harness.QUENDRIX)} Main"])
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.send("M-s")
        s.wait_text("GIF / Animation  Viewer Set-Up")
        s.send("F10")
        self.assertEqual(s.wait_exit(), 101)
        self.assertTerminalRestored(s)
        self.assertTrue(s.screen().contains("Runtime error 101 at "))
        self.assertEqual((s.work / "Quendrix.QX").read_bytes(), settings)
        self.assertEqual(sorted(f.name for f in s.work.iterdir()),
                         ["Main.Hdx", "Main.Hlp", "Other.Hdx", "Other.Hlp", "Quendrix.QX", "Tiny.Hdx", "Tiny.Hlp",
                          "pics"])


if __name__ == "__main__":
    harness.main()
