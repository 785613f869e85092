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


def state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def command_name(pid):
    """The process's command name, or None once it has ended."""
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return None


def job_processes(s):
    """The processes of the pane shell's foreground job: its children and theirs."""
    shell = int(s.info("#{pane_pid}"))
    found, todo = [], children(shell)
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children(pid))
    return found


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

    def job_control_shell(self, s):
        """Runs an interactive bash in the pane; returns run(command), which types command and
        waits until it has touched ctl/NAME.done for the NAME given as done."""
        s.spawn(f"cd {shlex.quote(str(s.work))} || exit 99\n"
                "export PS1='SHELL$ '\n"
                "exec bash --norc --noprofile -i\n")
        s.wait_text("SHELL$")

        def run(command, done):
            s.send_text(f"{command}; touch {s.ctl}/{done}.done")
            s.send("Enter")
            s.wait_for(lambda: (s.ctl / f"{done}.done").exists(), 10, command)

        run(f"stty -g > {s.ctl}/before", "before")
        return run

    def start_job(self, s, command):
        """Starts command as a job of two processes (a shell and the program): a stop is the whole
        group's. Its exit code goes to ctl/rc."""
        ctl = s.ctl
        job = f"{command}; echo $? > {ctl}/rc.tmp; mv {ctl}/rc.tmp {ctl}/rc"
        s.send_text(f"sh -c {shlex.quote(job)}")
        s.send("Enter")

    def suspend_and_resume(self, s, run, ready):
        """Ctrl-Z, the shell's terminal as before the program, fg; returns the screen once ready."""
        shown = s.wait_stable(colours=True)
        raw = self.pane_stty(s)
        s.send("C-z")
        s.wait_text("Stopped")
        # The shell reports the job stopped when its first process stops; the program may still
        # be giving the terminal back.
        s.wait_for(lambda: all(state(p) == "T" for p in job_processes(s)), 10, "every process of the job to stop")
        self.assertFalse(s.alternate_on(), "the alternate screen is still on while stopped")
        self.assertNotEqual(self.pane_stty(s), raw)
        run(f"stty -g > {s.ctl}/stopped", "stopped")
        self.assertEqual((s.ctl / "stopped").read_text(), (s.ctl / "before").read_text(),
                         "the terminal modes while stopped are not those before the program")
        s.send_text("fg")
        s.send("Enter")
        s.wait_screen(ready, what="the program's screen after fg")
        back = s.wait_stable(colours=True)
        self.assertEqual(back.signature(), shown.signature(), "the screen is not back whole")
        self.assertTrue(s.alternate_on())
        self.assertEqual(self.pane_stty(s), raw, "the terminal modes after fg are not those before Ctrl-Z")

    def finish_job(self, s, run, code):
        s.wait_for(lambda: (s.ctl / "rc").exists(), 15, "the program to exit")
        self.assertEqual((s.ctl / "rc").read_text().strip(), str(code))
        self.assertFalse(s.alternate_on())
        run(f"stty -g > {s.ctl}/after", "after")
        self.assertEqual((s.ctl / "after").read_text(), (s.ctl / "before").read_text())

    def test_ctrl_z_suspends_to_the_shell_and_fg_brings_the_menu_back(self):
        s = self.session()
        prepare(s.work, s.ctl / "programs.log", "echo shown\n")
        run = self.job_control_shell(s)
        self.start_job(s, f"{shlex.quote(harness.QUENDRIX)} Main")
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.send("Down")
        s.wait_screen(lambda x: is_menu(x, 12), what="Down in the menu")
        self.suspend_and_resume(s, run, lambda x: is_menu(x, 12))
        # Still working: the selection moves, and Esc leaves.
        s.send("Up")
        s.wait_screen(lambda x: is_menu(x, 11), what="Up in the menu")
        s.send("Escape")
        self.finish_job(s, run, 0)

    def test_ctrl_z_suspends_the_builder_at_its_prompt(self):
        s = self.session()
        write_help_source(s.work / "Tiny.Hlp", [("Alpha", ["One."])])
        run = self.job_control_shell(s)
        self.start_job(s, shlex.quote(harness.QUENBILD))
        prompt = "Enter Name Of File To Index: "
        s.wait_text(prompt, timeout=20)
        s.send_text("Ti")
        s.wait_text(prompt + "Ti")
        self.suspend_and_resume(s, run, lambda x: x.contains(prompt + "Ti"))
        s.send_text("ny")
        s.send("Enter")
        self.finish_job(s, run, 0)
        self.assertEqual((s.work / "Tiny.Hdx").stat().st_size, 35)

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

    def test_ctrl_z_and_a_signal_while_a_picture_program_runs_give_the_shell_its_screen(self):
        s = self.session()
        # A picture program that takes the alternate screen and mouse reports and hides the cursor,
        # and does so again when it is continued.
        modes = "printf '\\033[?1049h\\033[?1000h\\033[?1006h\\033[?25l'"
        prepare(s.work, s.ctl / "programs.log",
                f"trap \"{modes}; echo PICTURE AGAIN\" CONT\n{modes}\necho PICTURE SHOWN\n"
                "while :; do sleep 0.05; done\n")
        flags = "#{alternate_on}#{mouse_any_flag}#{cursor_flag}"
        run = self.job_control_shell(s)
        self.start_job(s, f"{shlex.quote(harness.QUENDRIX)} Main")
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.send("Enter")
        s.wait_text("See Sunset and Other.")
        s.send("Space")
        s.wait_screen(is_related, what="the related window")
        s.send("Enter")
        s.wait_text("PICTURE SHOWN")
        self.assertEqual(s.info(flags), "110")
        s.send("C-z")
        s.wait_text("Stopped")
        s.wait_for(lambda: all(state(p) == "T" for p in job_processes(s)), 10, "every process of the job to stop")
        # The shell may say "Stopped" before tmux has taken in the reset written just ahead of the stop.
        s.wait_for(lambda: s.info(flags) == "001", 10,
                   "the shell's screen while stopped: normal, no mouse, a cursor")
        s.send_text("fg")
        s.send("Enter")
        s.wait_text("PICTURE AGAIN")
        s.wait_for(lambda: s.info(flags) == "110", 10, "the program's modes again")
        viewer = [p for p in job_processes(s) if command_name(p) == "quendrix"]
        self.assertEqual(len(viewer), 1)
        os.kill(viewer[0], signal.SIGTERM)
        s.wait_for(lambda: (s.ctl / "rc").exists(), 15, "the viewer to end")
        self.assertEqual((s.ctl / "rc").read_text().strip(), str(128 + signal.SIGTERM))
        s.wait_for(lambda: s.info(flags) == "001", 10, "the shell's screen after the end")

    def test_a_bus_error_sent_with_kill_ends_the_program_when_a_large_file_is_mapped(self):
        s = self.session()
        # Past 1 MiB, so that the reading maps the file; the last topic lies past most of it.
        filler = ["." * 70] * 16000
        write_help_source(s.work / "Big.Hlp", [("Alpha", ["First."] + filler), ("Omega", ["The last page."])])
        self.assertGreater((s.work / "Big.Hlp").stat().st_size, 1 << 20)
        # The builder, in the pause after its scan.
        s.start(harness.QUENBILD, ["Big"])
        s.wait_text("Done!", timeout=20)
        s.signal(signal.SIGBUS)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGBUS)
        self.assertTerminalRestored(s)
        # The viewer, at the page it read through the mapping.
        s.start(harness.QUENDRIX, ["Big"])
        s.wait_screen(lambda x: "GENERAL HELP" in x.row(2), timeout=20, what="the menu")
        s.send("Down", "Enter")
        s.wait_text("The last page.")
        s.wait_input_wait()
        s.signal(signal.SIGBUS)
        self.assertEqual(s.wait_exit(), 128 + signal.SIGBUS)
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
