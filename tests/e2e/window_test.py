#!/usr/bin/python3
"""End-to-end test of 星座配对: runs the built program on a private X server, gives it real mouse and
keyboard input with xdotool, and reads the window through AT-SPI the way a screen reader does.

Usage: window_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options, e.g. WindowTest.test_close_...] (see e2e_harness.py)
PRINT_PAIRING prints the rows the core composes, which the window must show; one reading is also checked
against what this file knows of it.
Screenshots and server logs go to ./artifacts/ (CTest runs this in the build folder of tests/e2e).
Needs Debian's Python with python3-pyatspi and python3-xlib, Xvfb, xdotool, dbus-daemon, dbus-send and
at-spi2-core (scripts/deps test installs them). The private desktop, the program's runs and the clean-up
come from the support layer (tests/support) through e2e_harness.py.
"""

import string
import subprocess

from e2e_harness import (CLIENT_POSITION, CONTROLS, PLACES, RESULT, START, TA_SIGN, TITLE, YOUR_NAME,
                         YOUR_SIGN, SessionTest, run_tests)
from support.images import wrong_colours
from support.processes import running_with
from support.waiting import DEADLINE, poll, wait_until_equal

CHOOSER_PROMPT = "选择"

# Both sign choosers list these, in this order.
SIGNS = [
    "水瓶座  1月21日-2月19日",
    "双鱼座  2月20日-3月20日",
    "白羊座  3月21日-4月19日",
    "金牛座  4月20日-5月20日",
    "双子座  5月21日-6月21日",
    "巨蟹座  6月21日-7月22日",
    "狮子座  7月23日-8月22日",
    "处女座  8月23日-9月22日",
    "天枰座  9月23日-10月22日",
    "天蝎座  10月23日-11月21日",
    "射手座  11月22日-12月21日",
    "摩羯座  12月22日-1月20日",
]

ROW_HEIGHT = 17  # the result rows start 1 px below the list's top
CLIENT_SIZE = (457, 446)  # the window's client area

# The reading for Aquarius and Leo, as this test knows it rather than as the core has it: its first line,
# the verdict, character for character, and the signs it names (of those SIGNS lists), Aquarius and Leo's.
AQUARIUS_LEO = ((0, 6), "这是一对需要不断为感情注入新意的组合。", {"水瓶座", "狮子座"})

# Spots of the window at the start that no text or child control covers, and their colours.
COLOURS = [
    ("result list, below its rows", (228, 354), (192, 220, 192)),
    ("left group box, left of its labels", (20, 192), (0, 128, 128)),
    ("right group box, left of its labels", (244, 192), (0, 128, 128)),
]

# One session with the window: the signs chosen when the start button is pressed (indexes into SIGNS,
# -1 for nothing chosen). The result must be what the core composes for that pair. The choosers keep
# their choice from one step to the next, as they do in the window.
RESULT_STEPS = [
    ("press start with nothing chosen", -1, -1),
    ("choose Aquarius for yourself", 0, -1),
    ("choose Leo for TA", 0, 6),
    ("press start again with the same pair", 0, 6),
    ("change your own sign to Pisces", 1, 6),
]

# ---- The tests ----


class WindowTest(SessionTest):
    def setUp(self):
        super().setUp()
        self.program = self.session.program()
        self.addCleanup(self.program.stop)
        self.program.wait_until_shown()

    def test_window_opens_with_welcome_and_nothing_chosen(self):
        program = self.program
        self.assertEqual(program.window_title(), TITLE, "window caption")
        self.assertEqual(program.size, CLIENT_SIZE, "client area")
        self.assertEqual(program.origin, CLIENT_POSITION, "window position")

        for name, role, place in CONTROLS:
            self.assertEqual(program.place(program.control(name)), place, f"place of the {role.value_nick} {name}")

        for chooser in (YOUR_SIGN, TA_SIGN):
            with self.subTest(chooser=chooser):
                self.assertEqual(program.chooser_entries(chooser), SIGNS, "entries")
                edit = program.chooser_edit(chooser)
                shown = program.text_of(edit)
                self.assertEqual(program.control(chooser).name, shown or chooser,
                                 "name: its accessible name, or what its edit field shows")
                # The prompt is either the edit's text or its placeholder, which AT-SPI gives as description.
                self.assertIn(CHOOSER_PROMPT, (shown, edit.description), "prompt in the edit field")
                self.assertIn(shown, ("", CHOOSER_PROMPT), "edit text with nothing chosen")

        wait_until_equal("welcome rows", program.result_texts, self.session.print_pairing())
        list_top = PLACES[RESULT][1]
        for index, row in enumerate(program.result_rows()):
            _, y, _, height = program.place(row)
            self.assertEqual(height, ROW_HEIGHT, f"height of row {index}")
            self.assertLessEqual(abs(y - (list_top + 1 + index * ROW_HEIGHT)), 1, f"top of row {index}")

        # Waited for: the window may not be painted yet although its accessible tree is complete.
        program.screenshot_when("the layout's colours (see artifacts/start.png)", wrong_colours(COLOURS),
                                "start.png")

    def test_result_follows_the_chosen_signs(self):
        program = self.program
        chosen = {YOUR_SIGN: -1, TA_SIGN: -1}
        typed = ""
        # Each step builds on the one before, so the first failing step ends the test.
        for step, your_sign, ta_sign in RESULT_STEPS:
            for chooser, sign in ((YOUR_SIGN, your_sign), (TA_SIGN, ta_sign)):
                if sign != chosen[chooser]:
                    self.choose(step, chooser, chosen[chooser], sign)
                    chosen[chooser] = sign
            program.click(START)
            # Input is handled in order: once a letter typed after the click shows in a name field,
            # the click has been handled too, even when the result looks the same as before.
            typed += string.ascii_lowercase[len(typed)]
            program.click(YOUR_NAME)
            program.type(typed[-1])
            name_field = program.control(YOUR_NAME)
            wait_until_equal(f"{step}: letters typed into the name field",
                             lambda: program.text_of(name_field), typed)
            wait_until_equal(f"{step}: result rows for signs {your_sign}, {ta_sign}",
                             program.result_texts, self.session.print_pairing(your_sign, ta_sign))
            signs, verdict, named = AQUARIUS_LEO
            if (your_sign, ta_sign) == signs:
                program.screenshot("reading.png")
                rows = program.result_texts()
                self.assertEqual(rows[:1], [verdict], f"{step}: the verdict, the reading's first row")
                text = "".join(rows)
                self.assertEqual({sign.split()[0] for sign in SIGNS if sign.split()[0] in text}, named,
                                 f"{step}: the signs the reading names")

    def choose(self, step, chooser, current, wanted):
        """Clicks into the chooser's edit field and steps to the wanted entry with the arrow keys."""
        self.assertGreaterEqual(wanted, 0, f"{step}: the arrow keys cannot step back to nothing chosen")
        self.program.click(chooser, x_offset=40)
        steps = wanted - current
        self.program.press(*(["Down"] * steps if steps > 0 else ["Up"] * -steps))
        edit = self.program.chooser_edit(chooser)
        wait_until_equal(f"{step}: {chooser} after stepping to entry {wanted}",
                         lambda: self.program.text_of(edit), SIGNS[wanted])

    def test_close_hands_the_site_to_the_desktop_once(self):
        program = self.program
        delete_window = self.session.desktop.x_server.display.intern_atom("WM_DELETE_WINDOW")
        self.assertIn(delete_window, program.window.get_wm_protocols(),
                      "the window takes a window manager's close request")
        self.assertEqual(program.opened_urls(), [], "URLs opened before the close")

        program.send_close_request(times=2)  # a user who clicks the close button twice in a row
        try:
            exit_code = program.process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.fail(f"the program still runs {DEADLINE:.0f} s after the close request")
        self.assertEqual(exit_code, 0, "exit code")

        # Any opener was started before the program exited; wait until it has written its record.
        poll(lambda: program.opened_urls() and not running_with(program.folder))
        self.assertEqual(program.opened_urls(), [[self.session.close_page_url()]], "calls of xdg-open")


if __name__ == "__main__":
    run_tests(__doc__)
