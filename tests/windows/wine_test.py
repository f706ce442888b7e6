#!/usr/bin/python3
"""The Windows program under Wine, run as a Windows user runs it, on a private desktop with a private Wine
prefix (tests/support: desktop, wine): its window and what it draws, a reading chosen with real input, the
close-time page handed to the Windows shell, and a Windows without Chinese system fonts. The installer
has tests of its own (installer_test.py).

Wine exposes nothing of what Qt draws, so the window is read by its pixels: the reading is compared with
the Linux build's rendering of the same window on the same X server, with the same font.

Usage: wine_test.py DIST LINUX_PROGRAM PRINT_PAIRING FORM [unittest options]
  DIST           the Windows build's dist folder (xingzuo-peidui.exe and the installer)
  LINUX_PROGRAM  the Linux build of the same sources, for the reference rendering
  PRINT_PAIRING  prints the core's texts (tests/e2e/print_pairing.cpp)
  FORM           the window's form (resources/Unit1.ui), where the controls the test looks at and clicks are
"""

import os
import shutil
import sys
import time
import unittest
from collections import namedtuple
from xml.etree import ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import core_texts, processes, runner  # noqa: E402
from support.core_texts import close_page_url, print_pairing  # noqa: E402
from support.desktop import PrivateDesktop  # noqa: E402
from support.program import Program  # noqa: E402
from support.waiting import wait_for  # noqa: E402
from support.wine import START_DEADLINE, WinePrefix  # noqa: E402

DIST = LINUX_PROGRAM = None  # from the command line
ARTIFACTS = os.path.join(os.getcwd(), "artifacts")

TITLE = "星座配对"
DEADLINE = 30.0
DROID_SANS_FALLBACK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"

# The layout's colours. The places that show them and where to click come from the form (read_layout).
TEAL, PURPLE, YELLOW, MONEY_GREEN = (0, 128, 128), (128, 0, 128), (255, 255, 0), (192, 220, 192)
CLIENT_SIZE = LAYOUT_PIXELS = YOUR_NAME_LABEL_START = YOUR_SIGN_LABEL_START = None
YOUR_NAME_FIELD = YOUR_SIGN_FIELD = TA_SIGN_FIELD = START_BUTTON = RESULT_LIST_INSIDE = None
ROW_HEIGHT = 17
Rect = namedtuple("Rect", "x y width height")


def read_layout(form):
    """Sets the places above from the window's form, in client coordinates: frames and fills in the
    layout's colours, the labels whose glyphs are compared, and the middle of each control a test clicks."""
    global CLIENT_SIZE, LAYOUT_PIXELS, YOUR_NAME_LABEL_START, YOUR_SIGN_LABEL_START, YOUR_NAME_FIELD, \
        YOUR_SIGN_FIELD, TA_SIGN_FIELD, START_BUTTON, RESULT_LIST_INSIDE
    places = {}  # each control's Rect by its name

    def place_children(parent, parent_x, parent_y):
        for widget in parent.findall("widget"):
            rect = widget.find("property[@name='geometry']/rect")
            x, y, width, height = (int(rect.find(side).text) for side in Rect._fields)
            places[widget.get("name")] = Rect(parent_x + x, parent_y + y, width, height)
            place_children(widget, parent_x + x, parent_y + y)

    def middle(name):
        place = places[name]
        return place.x + place.width // 2, place.y + place.height // 2

    window = ElementTree.parse(form).getroot().find("widget")
    place_children(window, 0, 0)
    CLIENT_SIZE = tuple(int(window.find(f"property[@name='geometry']/rect/{side}").text)
                        for side in ("width", "height"))
    left, right, result = places["FlatGroupBox1"], places["FlatGroupBox2"], places["FlatListBox1"]
    boxes_middle = middle("FlatGroupBox1")[1]
    LAYOUT_PIXELS = [
        ("left box frame", (left.x, boxes_middle), PURPLE),
        ("left box fill", (left.x + 12, boxes_middle), TEAL),
        ("right box frame", (right.x + right.width - 1, boxes_middle), PURPLE),
        ("right box fill", (right.x + right.width - 12, boxes_middle), TEAL),
        ("result list", (middle("FlatListBox1")[0], result.y + result.height - 8), MONEY_GREEN),
    ]
    # The first two characters, 11 pixels each, of "输入你的姓名：" and "选择你的星座：".
    YOUR_NAME_LABEL_START = (places["Label1"].x, places["Label1"].y, 22, places["Label1"].height)
    YOUR_SIGN_LABEL_START = (places["Label3"].x, places["Label3"].y, 22, places["Label3"].height)
    YOUR_NAME_FIELD, YOUR_SIGN_FIELD = middle("FlatEdit1"), middle("FlatComboBox1")
    TA_SIGN_FIELD, START_BUTTON = middle("FlatComboBox2"), middle("FlatButton1")
    RESULT_LIST_INSIDE = (result.x + 2, result.y + 2, result.width - 4, result.height - 4)  # within its frame


# ---- Pixels ----

def ink_mask(shot, area, background, threshold=120):
    """The pixels of area (x, y, width, height) that differ clearly from the background: the text."""
    x0, y0, width, height = area
    return {(x, y) for y in range(height) for x in range(width)
            if sum(abs(a - b) for a, b in zip(shot.pixel(x0 + x, y0 + y), background)) > threshold}


def likeness(first, second):
    """How alike two renderings of text are, 0 to 1: the pixels inked in both against those inked in either.
    The same text drawn with the same font by Wine and by Linux comes out nearly the same (above 0.95 here);
    different lines of Chinese at this size share about half their ink."""
    if not first and not second:
        return 1.0
    return len(first & second) / len(first | second)


def inked_rows(mask):
    """Which of the list's rows hold text."""
    return sorted({y // ROW_HEIGHT for _, y in mask})


# ---- The desktop, the prefix and the programs on them ----

desktop = PrivateDesktop("xzpd-wine-", logs=ARTIFACTS)
prefix = None  # the Wine prefix all tests share but one


def windows_program(exe=None, wine_prefix=None, **options):
    """A run of the Windows program (default: the built one) in a Wine prefix (default: the shared one)."""
    return (wine_prefix or prefix).program(exe or os.path.join(DIST, "xingzuo-peidui.exe"), title=TITLE,
                                           key_delay=60, output=f"windows{Program.runs + 1}", **options)


def linux_program():
    return Program(desktop, [LINUX_PROGRAM], env={"QT_QPA_PLATFORM": "xcb"}, title=TITLE, key_delay=60,
                   output=f"linux{Program.runs + 1}")


def wait_until_painted(program):
    """Waits for the program's window, and for its first paint: the layout's purple frame on screen."""
    program.wait_until_mapped(START_DEADLINE)
    _, frame, colour = LAYOUT_PIXELS[0]
    wait_for("the window's first paint", lambda: program.screenshot().pixel(*frame) == colour, DEADLINE)


def choose_signs(program, first, second):
    """Picks the signs (catalogue positions) with the keyboard, starting from nothing chosen."""
    for field, index in ((YOUR_SIGN_FIELD, first), (TA_SIGN_FIELD, second)):
        program.click_at(*field)
        program.press(*["Down"] * (index + 1))


def list_after_click(program, name):
    """Presses the start button and returns the ink of the result list once it has settled."""
    before = program.screenshot()
    program.click_at(*START_BUTTON)
    previous, settled_since = None, None
    deadline = time.monotonic() + DEADLINE
    while time.monotonic() < deadline:
        shot = program.screenshot()
        mask = frozenset(ink_mask(shot, RESULT_LIST_INSIDE, MONEY_GREEN))
        if mask == previous and shot.pixels != before.pixels:
            if time.monotonic() - settled_since > 0.5:
                shot.save(os.path.join(ARTIFACTS, name + ".png"))
                return mask
        else:
            previous, settled_since = mask, time.monotonic()
        time.sleep(0.1)
    raise AssertionError(f"{name}: the result list did not settle")


# ---- The tests ----

def setUpModule():
    global prefix
    desktop.start()
    prefix = WinePrefix(desktop, os.path.join(desktop.folder, "wine"))
    prefix.create()


def tearDownModule():
    prefix.kill()
    desktop.stop()


class WindowTest(unittest.TestCase):
    """The exe's window as it opens, and a reading asked for with real input."""

    def start(self, program):
        self.addCleanup(program.stop)
        wait_until_painted(program)
        return program

    def test_window_opens_with_the_layout_and_chinese_text(self):
        program = self.start(windows_program())
        shot = program.screenshot("wine-start.png")
        self.assertEqual(program.size, CLIENT_SIZE)
        for what, (x, y), colour in LAYOUT_PIXELS:
            self.assertEqual(shot.pixel(x, y), colour, what)
        self.assert_chinese_drawn(shot)

    def assert_chinese_drawn(self, shot):
        """Two different pairs of Chinese characters: drawn as glyphs they differ; drawn as the empty boxes
        of a font without Chinese they are the same, and not drawn at all they are empty."""
        your_name = ink_mask(shot, YOUR_NAME_LABEL_START, TEAL)
        your_sign = ink_mask(shot, YOUR_SIGN_LABEL_START, TEAL)
        for mask in (your_name, your_sign):
            self.assertGreater(len(mask), 60, "a label is (nearly) empty")
        self.assertLess(likeness(your_name, your_sign), 0.8, "输入 and 选择 look alike: boxes, not glyphs")

    def test_reading_chosen_with_real_input_matches_the_linux_rendering(self):
        # The Linux build on the same X server: Aquarius with each partner, and the two shorter results.
        linux = self.start(linux_program())
        choose_signs(linux, 0, 0)
        references = {}
        for partner in range(12):
            references[("Aquarius", partner)] = list_after_click(linux, f"linux-aquarius-{partner}")
            linux.press("Down")
        linux.stop()

        wine = self.start(windows_program())
        choose_signs(wine, 0, 6)  # Aquarius and Leo
        shown = list_after_click(wine, "wine-aquarius-leo")

        leo = print_pairing(0, 6)
        self.assertEqual(inked_rows(shown), [row for row, text in enumerate(leo) if text],
                         "rows with text: four reading lines, two empty rows, the site line")
        scores = sorted(((likeness(shown, mask), key) for key, mask in references.items()), reverse=True)
        (best, best_key), (runner_up, runner_up_key) = scores[0], scores[1]
        self.assertEqual(best_key, ("Aquarius", 6), f"closest renderings: {scores[:3]}")
        self.assertGreater(best, 0.9, "the Leo reading as drawn on Windows and on Linux")
        self.assertGreater(best - runner_up, 0.25, f"too close to {runner_up_key}")


class CloseTest(unittest.TestCase):
    """Closing hands the page to the Windows shell, which Wine passes on to the host's URL opener."""

    def test_close_opens_the_site_once_and_exits_with_zero(self):
        program = windows_program()
        self.addCleanup(program.stop)
        wait_until_painted(program)
        program.send_close_request(times=2)  # a user who clicks the close button twice in a row
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())
        wait_for("the page handed to the URL opener", program.opened_urls, DEADLINE)
        time.sleep(1)  # a second call would come within this
        self.assertEqual(program.opened_urls(), [[close_page_url()]])

    def test_close_without_any_browser_still_exits_with_zero(self):
        # No browser at all: nothing that winebrowser tries (xdg-open, firefox, ...) is found.
        program = windows_program(opener=None, path=[])
        self.addCleanup(program.stop)
        wait_until_painted(program)
        program.send_close_request()
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())


class FontTest(unittest.TestCase):
    """A Windows without its Chinese fonts (none of Microsoft YaHei, SimSun, ... nor the Linux ones the
    window's list names) but with another CJK font: the window finds that font and draws Chinese."""

    def test_chinese_drawn_with_an_unlisted_cjk_font(self):
        folder = os.path.join(desktop.folder, "fonts")
        os.makedirs(folder)
        # Wine finds the host's fonts through fontconfig, and remembers them in its prefix: a prefix of
        # its own made with a configuration that shows Wine one font only.
        config = os.path.join(folder, "fonts.conf")
        with open(config, "w") as file:
            file.write("<?xml version='1.0'?>\n<!DOCTYPE fontconfig SYSTEM 'fonts.dtd'>\n<fontconfig>\n"
                       f"  <dir>{os.path.dirname(DROID_SANS_FALLBACK)}</dir>\n"
                       f"  <cachedir>{folder}/cache</cachedir>\n</fontconfig>\n")
        one_font = WinePrefix(desktop, os.path.join(folder, "wine"), FONTCONFIG_FILE=config)
        one_font.create()
        self.addCleanup(one_font.kill)
        program = windows_program(wine_prefix=one_font)
        self.addCleanup(program.stop)
        wait_until_painted(program)
        shot = program.screenshot("wine-droid-sans-fallback.png")
        WindowTest.assert_chinese_drawn(self, shot)
        program.stop()

        # And drawn in that font, not in the one the window takes where Wine sees all the host's fonts.
        usual = windows_program()
        self.addCleanup(usual.stop)
        wait_until_painted(usual)
        self.assertLess(likeness(ink_mask(shot, YOUR_NAME_LABEL_START, TEAL),
                                 ink_mask(usual.screenshot(), YOUR_NAME_LABEL_START, TEAL)), 0.9,
                        "the same glyphs as with all fonts: Wine did not take the one-font configuration")


if __name__ == "__main__":
    *paths, form = runner.command_line(__doc__, 4)
    DIST, LINUX_PROGRAM, core_texts.PRINT_PAIRING = (os.path.abspath(path) for path in paths)
    read_layout(form)
    # Fontconfig's cache, which Wine's font lookup leaves in the working folder.
    processes.on_exit(lambda: shutil.rmtree(os.path.join(ARTIFACTS, "cache"), ignore_errors=True))
    runner.run_tests("Wine tests")
