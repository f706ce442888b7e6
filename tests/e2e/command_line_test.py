#!/usr/bin/python3
"""End-to-end test of 星座配对 started with a command line: the program reads none, so the options Qt
would take from it (mirroring the window, a style sheet file, another style, the window's place and
title, another platform) change nothing. Settings in the environment still apply; the other end-to-end tests
choose the platform (QT_QPA_PLATFORM) and the scale (QT_SCALE_FACTOR) that way.

Usage: command_line_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options] (see e2e_harness.py)
Screenshots and the program's output go to ./artifacts/command-line-*. Needs what window_test.py needs.
"""

import hashlib
import os

from e2e_harness import CLIENT_POSITION, CONTROLS, PLACES, RESULT, TITLE, SessionTest, run_tests
from support.images import wrong_colours

# Spots no text covers, and their colours: the layout's own, which a style sheet would repaint.
COLOURS = [
    ("result list, below its rows", (228, 354), (192, 220, 192)),
    ("left group box, left of its labels", (20, 192), (0, 128, 128)),
    ("right group box, left of its labels", (244, 192), (0, 128, 128)),
]
LABEL = (32, 64, 137, 13)  # 输入你的姓名：, in yellow
# Where the window shows pictures and text that mirroring would move: the banner and the result list.
DRAWINGS = [(120, 0, 217, 33), PLACES[RESULT]]

# What Qt would do with each command line, and the command line; {folder} is a folder of the test's.
COMMAND_LINES = [
    ("mirror the window", ["-reverse"]),
    ("read a style sheet that paints everything red", ["-stylesheet", "{folder}/red.qss"]),
    ("take a style it does not have, and say so", ["-style", "nosuchstyle"]),
    ("place, size and name the window", ["-qwindowgeometry", "300x200+0+0", "-qwindowtitle", "别的名字"]),
    ("show no window, on the offscreen platform", ["-platform", "offscreen"]),
]



class CommandLineTest(SessionTest):
    def test_qt_options_change_nothing(self):
        folder = os.path.join(self.session.desktop.folder, "command-line")
        os.makedirs(folder)
        with open(os.path.join(folder, "red.qss"), "w") as style_sheet:
            style_sheet.write("* { background: rgb(255, 0, 0); color: rgb(255, 0, 0); }\n")
        expected = None  # the window as a run without a command line shows it
        for number, (what, arguments) in enumerate([("nothing", []), *COMMAND_LINES]):
            with self.subTest(options=what):
                name = f"command-line-{number}"
                program = self.session.program(arguments=[part.format(folder=folder) for part in arguments],
                                               output=name)
                try:
                    program.wait_until_shown()
                    seen = self.look(program, name)
                finally:
                    program.stop()
                if expected is None:
                    expected = dict(seen, title=TITLE, position=CLIENT_POSITION, output="")
                    expected["client area"] = self.session.form.client_size
                    expected["places"] = [place for _, _, place in CONTROLS]
                    expected["yellow label"] = True
                self.assertEqual(seen, expected, f"see artifacts/{name}.png and {name}.log")

    def look(self, program, name):
        """What a user sees of the window, and what the program wrote."""
        # Waited for: the window may not be painted yet although its accessible tree is complete.
        shot = program.screenshot_when(f"the layout's colours (see artifacts/{name}.png)",
                                       wrong_colours(COLOURS), f"{name}.png")
        x, y, width, height = LABEL
        yellow = sum(1 for ly in range(y, y + height) for lx in range(x, x + width)
                     if shot.pixel(lx, ly) == (255, 255, 0))
        drawn = hashlib.sha1()
        for x, y, width, height in DRAWINGS:
            for row in range(y, y + height):
                drawn.update(b"".join(bytes(shot.pixel(column, row)) for column in range(x, x + width)))
        return {"title": program.window_title(), "client area": program.size, "position": program.origin,
                "places": [program.place(program.control(name)) for name, _, _ in CONTROLS],
                "background": shot.pixel(2, 2), "yellow label": yellow > 30,
                "banner and result list": drawn.hexdigest(), "output": program.output()}


if __name__ == "__main__":
    run_tests(__doc__)
