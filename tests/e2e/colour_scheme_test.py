#!/usr/bin/python3
"""End-to-end test of 星座配对 under the desktop colour schemes its users run: the built program takes its
palette from Qt's platform theme as on a real desktop (GNOME's GTK theme in its dark variant, KDE colour
schemes light, dark and high-contrast, each read from the desktop's own settings files), and the window is
read from screenshots. The layout's own colours stay exact under every scheme; text on them reads (black,
white on the marked row); the choosers follow the scheme, dark with light text in a dark one.

Usage: colour_scheme_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options] (see e2e_harness.py)
Screenshots go to ./artifacts/scheme-*.png. Needs what window_test.py needs, and Qt's GTK platform theme
(qt6-gtk-platformtheme; scripts/deps test installs it).
"""

import os

from e2e_harness import PLACES, RESULT, YOUR_NAME, YOUR_SIGN, SessionTest, run_tests
from support.images import wrong_colours
from support.waiting import wait_until_equal

TEAL, PURPLE, YELLOW, MONEY_GREEN = (0, 128, 128), (128, 0, 128), (255, 255, 0), (192, 220, 192)
WHITE, BLACK, HIGHLIGHT = (255, 255, 255), (0, 0, 0), (0, 0, 128)
ROW_HEIGHT, DROP_DOWN_ROW_HEIGHT = 17, 13


def kde_scheme(window, window_text, view, view_text, selection, selection_text):
    """A KDE colour scheme as Plasma writes it into ~/.config/kdeglobals, where Qt's KDE theme reads it."""
    def colour(rgb):
        return ",".join(map(str, rgb))

    return (f"[Colors:Button]\nBackgroundNormal={colour(window)}\nForegroundNormal={colour(window_text)}\n"
            f"[Colors:Window]\nBackgroundNormal={colour(window)}\nForegroundNormal={colour(window_text)}\n"
            f"[Colors:View]\nBackgroundNormal={colour(view)}\nForegroundNormal={colour(view_text)}\n"
            f"[Colors:Selection]\nBackgroundNormal={colour(selection)}\n"
            f"ForegroundNormal={colour(selection_text)}\n")


KDE = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5"}
# GNOME's Qt theme is GTK's: Qt loads its GTK platform theme there, which in Qt 6.4 gives a dark palette
# when GTK prefers the dark variant (as the settings file, or GNOME's dark style, says). GTK, once loaded,
# would also put the process on the accessibility bus as a GTK program of its own, whose queries the
# reading of the window through AT-SPI hangs on; NO_AT_BRIDGE keeps GTK's bridge out, Qt's stays.
GNOME = {"XDG_CURRENT_DESKTOP": "GNOME", "NO_AT_BRIDGE": "1"}

# The scheme's name; the desktop and its settings file (path under XDG_CONFIG_HOME, contents); what the
# choosers show: their fill (None: any dark colour, as the platform theme picks it) and their text.
SCHEMES = [
    ("GNOME, dark style", GNOME,
     ("gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n"), None, WHITE),
    ("KDE Breeze", KDE,
     ("kdeglobals", kde_scheme((239, 240, 241), (35, 38, 39), WHITE, (35, 38, 39), (61, 174, 233), WHITE)),
     WHITE, (35, 38, 39)),
    ("KDE Breeze Dark", KDE,
     ("kdeglobals", kde_scheme((49, 54, 59), (239, 240, 241), (35, 38, 41), (239, 240, 241), (61, 174, 233),
                               (239, 240, 241))),
     (35, 38, 41), (239, 240, 241)),
    ("KDE high contrast", KDE,
     ("kdeglobals", kde_scheme(BLACK, WHITE, BLACK, WHITE, (0, 255, 255), BLACK)), BLACK, WHITE),
]



def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def text_pixels(shot, area, fill, text):
    """How many pixels of area (x, y, width, height) are nearer the text colour than the fill: the strokes of
    text drawn in that colour, however antialiasing blends their edges. Text that does not read on the fill
    (light grey on white, say) leaves none."""
    x0, y0, width, height = area
    return sum(1 for y in range(y0, y0 + height) for x in range(x0, x0 + width)
               if distance(shot.pixel(x, y), text) < distance(shot.pixel(x, y), fill))


def is_dark(rgb):
    return max(rgb) < 100


class ColourSchemeTest(SessionTest):
    def test_each_scheme(self):
        for name, variables, (settings_path, settings), chooser_fill, chooser_text in SCHEMES:
            with self.subTest(scheme=name):
                file_name = "".join(c if c.isalnum() else "-" for c in name)
                config = os.path.join(self.session.desktop.folder, "scheme-" + file_name)
                os.makedirs(os.path.dirname(os.path.join(config, settings_path)), exist_ok=True)
                with open(os.path.join(config, settings_path), "w") as settings_file:
                    settings_file.write(settings)
                program = self.session.program(env=dict(variables, XDG_CONFIG_HOME=config),
                                               output="scheme-" + file_name)
                try:
                    program.wait_until_shown()
                    self.check_window(program, file_name, chooser_fill, chooser_text)
                finally:
                    program.stop()

    def check_window(self, program, file_name, chooser_fill, chooser_text):
        wrong = []

        def expect(what, ok, detail):
            if not ok:
                wrong.append(f"{what}: {detail}")

        # A name typed into the focused field: black on its white fill.
        program.click(YOUR_NAME)
        program.type("Hello World")
        name_field = program.control(YOUR_NAME)
        wait_until_equal("the name typed", lambda: program.text_of(name_field), "Hello World")
        x, y, width, height = PLACES[YOUR_NAME]
        shot = program.screenshot_when(
            "the name field painted with the name typed",
            wrong_colours([("the name field's fill", (x + width - 4, y + height // 2), WHITE)]),
            f"scheme-{file_name}-typed.png")
        # Left of the text cursor, which is drawn inverted rather than in the text colour.
        expect("name typed into the focused field", text_pixels(shot, (x + 2, y + 2, 24, height - 4), WHITE,
                                                               BLACK) >= 5, "no black text on its white")

        for what, point, colour in [("left group box", (20, 192), TEAL), ("group box frame", (8, 32), PURPLE),
                                    ("partner's name field at rest", (256 + 160, 105), TEAL),
                                    ("result list below its rows", (228, 354), MONEY_GREEN)]:
            expect(what, shot.pixel(*point) == colour, f"{shot.pixel(*point)} instead of {colour}")
        label_x, label_y, label_width, label_height = 32, 64, 137, 13
        yellow = sum(1 for ly in range(label_y, label_y + label_height)
                     for lx in range(label_x, label_x + label_width) if shot.pixel(lx, ly) == YELLOW)
        expect("label 输入你的姓名：", yellow > 30, f"only {yellow} yellow pixels")

        list_x, list_y, list_width, _ = PLACES[RESULT]
        first_row = (list_x + 3, list_y + 1, 200, ROW_HEIGHT)
        expect("the welcome's first row", text_pixels(shot, first_row, MONEY_GREEN, BLACK) >= 5,
               "no black text on the list's money green")

        x, y, width, height = PLACES[YOUR_SIGN]
        fill = shot.pixel(x + width - 24, y + height // 2)
        expect("the chooser's fill", is_dark(fill) if chooser_fill is None else fill == chooser_fill,
               f"{fill} instead of {'a dark colour' if chooser_fill is None else chooser_fill}")
        expect("the chooser's prompt", text_pixels(shot, (x + 2, y + 2, 40, height - 4), fill,
                                                   chooser_text) >= 5, f"no text in {chooser_text}")

        # A click marks the second welcome row: white text on teal.
        marked_y = list_y + 1 + ROW_HEIGHT
        program.click_at(100, marked_y + 8)
        shot = program.screenshot_when("the clicked row marked", wrong_colours(
            [("the marked row's fill", (list_x + list_width - 4, marked_y + 8), TEAL)]),
            f"scheme-{file_name}-marked.png")
        expect("the marked row", text_pixels(shot, (list_x + 3, marked_y, 200, ROW_HEIGHT), TEAL, WHITE) >= 5,
               "no white text on its teal")

        # The drop-down list: its rows like the field, the row under the mouse white on dark blue.
        program.click(YOUR_SIGN, x_offset=width - 8)
        program.move_pointer_to(x + 60, y + height + 2 * DROP_DOWN_ROW_HEIGHT + 6)

        def highlighted_row(s):
            rows = [ry for ry in range(y + height, y + height + 8 * DROP_DOWN_ROW_HEIGHT)
                    if s.pixel(x + width - 24, ry) == HIGHLIGHT]
            return rows and rows[0]

        shot = program.screenshot_when(
            "the drop-down list open, the row under the mouse in dark blue",
            lambda s: [] if highlighted_row(s) else [f"no pixel in {HIGHLIGHT} at x={x + width - 24} below "
                                                     "the chooser"], f"scheme-{file_name}-drop-down.png")
        top = highlighted_row(shot)
        expect("the drop-down row under the mouse", text_pixels(
            shot, (x + 2, top, 60, DROP_DOWN_ROW_HEIGHT), HIGHLIGHT, WHITE) >= 5, "no white text")
        plain = top + 3 * DROP_DOWN_ROW_HEIGHT
        row_fill = shot.pixel(x + width - 24, plain + DROP_DOWN_ROW_HEIGHT // 2)
        expect("a drop-down row's fill", row_fill == fill, f"{row_fill} instead of the field's {fill}")
        expect("a drop-down row", text_pixels(shot, (x + 2, plain, 60, DROP_DOWN_ROW_HEIGHT), row_fill,
                                              chooser_text) >= 5, f"no text in {chooser_text}")
        self.assertEqual(wrong, [], f"see artifacts/scheme-{file_name}-*.png")


if __name__ == "__main__":
    run_tests(__doc__)
