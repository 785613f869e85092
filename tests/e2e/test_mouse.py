"""The mouse on a real terminal: SGR reports sent into the pane, and the pane's mouse modes."""

import signal

import harness
from harness import E2ECase, settings_record, write_help_source, write_script

PAGES = [
    ("Alpha", ["First in the menu.", "Go to Gamma from here."]),
    ("Beta", ["The second topic."]),
    ("Gamma", ["The third topic."]),
    ("Long", [f"Line {n} of the long page." for n in range(1, 41)]),
    ("Pictures", ["See ^Sunset^ here."]),
]
# Sorted: Alpha, Beta, Gamma, Long, Pictures.
MODES = "#{mouse_standard_flag}#{mouse_sgr_flag}"


def press(col, row, button=0):
    return f"\x1b[<{button};{col};{row}M".encode()


def release(col, row, button=0):
    return f"\x1b[<{button};{col};{row}m".encode()


def is_menu(scr, selected_row=None):
    return "GENERAL HELP" in scr.row(2) and (selected_row is None or scr.text(21, selected_row, 2) == "-»")


def is_page(scr, name):
    return scr.text(24, 1, 32) == " " + name.ljust(30) + " " and scr.text(1, 1, 1) == "╔"


class Mouse(E2ECase):
    def open_menu(self, env=None, picture_program="echo PICTURE SHOWN\nread answer\n", picture_dir="pics"):
        """The menu of Mouse.Hlp; the GIF viewer is the script picture_program in the directory picture_dir,
        which is made only when the script is given."""
        s = self.session()
        write_help_source(s.work / "Mouse.Hlp", PAGES)
        harness.build_index(s.work, "Mouse")
        pics = s.work / picture_dir
        if picture_program is not None:
            pics.mkdir()
            write_script(pics / "show.sh", picture_program)
        (s.work / "Quendrix.QX").write_bytes(settings_record(picture_dir=str(pics), gif_viewer="show.sh"))
        s.start(harness.QUENDRIX, ["Mouse"], env=env)
        s.wait_screen(lambda x: is_menu(x, 11), timeout=20, what="the menu")
        s.wait_input_wait()
        return s

    def open_pictures(self, s):
        s.send("End", "Enter")
        s.wait_screen(lambda x: is_page(x, "Pictures"), what="the page of Pictures")
        s.send("Space")
        s.wait_text("-[Picture]")
        s.send("Enter")

    def click(self, s, col, row, button=0):
        s.send_hex(press(col, row, button) + release(col, row, button))

    def test_a_click_selects_a_menu_row_and_a_click_on_it_opens_it(self):
        s = self.open_menu()
        self.click(s, 40, 13)
        s.wait_screen(lambda x: is_menu(x, 13), what="Gamma selected")
        self.click(s, 25, 13)
        s.wait_screen(lambda x: is_page(x, "Gamma"), what="the page of Gamma")
        # The right button is Esc: back in the menu, with Gamma still selected.
        self.click(s, 40, 5, button=2)
        s.wait_screen(lambda x: is_menu(x, 13), what="the menu again")
        # The wheel moves the selection.
        s.send_hex(press(40, 12, 65))
        s.wait_screen(lambda x: is_menu(x, 14), what="Long selected by the wheel")
        # In the menu, where Esc ends the program, the right button does nothing.
        self.click(s, 40, 14, button=2)
        s.send("Up")
        s.wait_screen(lambda x: is_menu(x, 13), what="Up after a right click in the menu")
        self.assertFalse(s.exited())
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)
        self.assertTerminalRestored(s)

    def test_a_click_puts_the_cursor_on_a_page_word_and_a_second_click_opens_it(self):
        s = self.open_menu()
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Alpha"), what="the page of Alpha")
        # "Gamma" stands at column 10 of row 4.
        self.click(s, 10, 4)
        s.wait_for(lambda: s.cursor() == (10, 4), 10, "the cursor on the word")
        self.click(s, 10, 4)
        s.wait_screen(lambda x: is_page(x, "Gamma"), what="the page of Gamma")
        s.send("Escape")
        s.wait_screen(lambda x: is_page(x, "Alpha"), what="back on Alpha")
        self.assertEqual(s.cursor(), (10, 4))

    def test_the_wheel_scrolls_a_long_page(self):
        s = self.open_menu()
        s.send("Down", "Down", "Down")
        s.wait_screen(lambda x: is_menu(x, 14), what="Long selected")
        s.send("Enter")
        s.wait_screen(lambda x: is_page(x, "Long"), what="the page of Long")
        s.send_hex(press(40, 12, 65) + press(40, 12, 65))
        scr = s.wait_screen(lambda x: x.text(4, 3, 7) == "Line 7 ", what="six lines scrolled")
        self.assertEqual(scr.text(74, 1, 3), " ▲ ")
        s.send_hex(press(40, 12, 64))
        s.wait_screen(lambda x: x.text(4, 3, 7) == "Line 4 ", what="three lines back")
        self.assertEqual(s.cursor(), (4, 3))

    def test_mouse_reports_are_on_only_while_the_viewer_has_the_terminal(self):
        for way_out in ("Esc", "SIGTERM", "run-time error"):
            with self.subTest(way_out=way_out):
                s = self.open_menu(picture_program=None if way_out == "run-time error" else "true\n")
                self.assertEqual(s.info(MODES), "11")
                if way_out == "Esc":
                    s.send("Escape")
                    self.assertEqual(s.wait_exit(), 0)
                elif way_out == "SIGTERM":
                    s.signal(signal.SIGTERM)
                    self.assertEqual(s.wait_exit(), 128 + signal.SIGTERM)
                else:
                    # The picture directory does not exist: the viewer stops with run-time error 3.
                    self.open_pictures(s)
                    self.assertEqual(s.wait_exit(), 3)
                self.assertEqual(s.info(MODES), "00")
                self.assertTerminalRestored(s)

    def test_mouse_reports_are_off_while_a_program_runs(self):
        s = self.open_menu()
        self.open_pictures(s)
        s.wait_text("PICTURE SHOWN")
        self.assertEqual(s.info(MODES), "00")
        s.send("Enter")
        s.wait_input_wait()
        self.assertEqual(s.info(MODES), "00", "still off while the picture waits for its key")
        s.send("Enter")
        s.wait_screen(lambda x: x.text(45, 10, 10) == "-[Picture]", what="the related window again")
        s.wait_for(lambda: s.info(MODES) == "11", 10, "mouse reports on again")

    def test_quendrix_mouse_0_leaves_reports_off(self):
        s = self.open_menu(env={"QUENDRIX_MOUSE": "0"})
        self.assertEqual(s.info(MODES), "00")
        self.open_pictures(s)
        s.wait_text("PICTURE SHOWN")
        s.send("Enter")
        s.wait_input_wait()
        s.send("Enter")
        s.wait_screen(lambda x: x.text(45, 10, 10) == "-[Picture]", what="the related window again")
        self.assertEqual(s.info(MODES), "00", "and off when the viewer takes the terminal back")
        s.send("Escape")
        s.send("Escape")
        s.send("Escape")
        self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    harness.main()
