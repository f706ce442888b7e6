#!/usr/bin/python3
"""The Windows program under Wine, run as a Windows user runs it, on a private desktop with a private Wine
prefix (tests/support: desktop, wine): its window and what it draws, a reading chosen with real input, the
close-time page handed to the Windows shell, a Windows without Chinese system fonts, the window at 125%,
150% and 200% display scaling, the window under a Chinese locale, and the drop-down lists and context menus
under Windows 10 and 11, which Qt draws in different styles. The installer has tests of its own
(installer_test.py).

Wine exposes nothing of what Qt draws, so the window is read by its pixels: the reading is compared with
the Linux build's rendering of the same window on the same X server, with the same font.

Usage: wine_test.py --dist DIST --linux-program LINUX_PROGRAM --print-pairing PRINT_PAIRING
                    --site-host HOST --form FORM [unittest options]
  DIST           the Windows build's dist folder (xingzuo-peidui.exe and the installer)
  LINUX_PROGRAM  the Linux build of the same sources, for the reference rendering
  PRINT_PAIRING  prints the core's texts (tests/e2e/print_pairing.cpp)
  HOST           the maker's site (the build setting XZPD_SITE_HOST), where the page opened at close is
  FORM           the window's form (resources/Unit1.ui), where the controls the test looks at and clicks are;
                 the pictures' art lies beside it, in pictures/
"""

import math
import os
import re
import shutil
import sys
import time
import unittest
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import processes, runner  # noqa: E402
from support.core_texts import CoreTexts, close_page_url  # noqa: E402
from support.desktop import PrivateDesktop  # noqa: E402
from support.images import differing_pixels, read_png, wrong_colours  # noqa: E402
from support.locales import in_locale, taken_character_map  # noqa: E402
from support.program import Program  # noqa: E402
from support.waiting import wait_for  # noqa: E402
from support.form import Form  # noqa: E402
from support.wine import START_DEADLINE, WinePrefix, start_desktop_with_prefix  # noqa: E402

ARTIFACTS = os.path.join(os.getcwd(), "artifacts")
LOCALE_FOLDER = os.path.join(os.getcwd(), "locales")  # generated once, kept for the next run

TITLE = "星座配对"
DEADLINE = 30.0
DROID_SANS_FALLBACK = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"

# The layout's colours. The places that show them and where to click come from the form (read_layout).
TEAL, PURPLE, YELLOW, MONEY_GREEN = (0, 128, 128), (128, 0, 128), (255, 255, 0), (192, 220, 192)
FLAT_BORDER = (160, 150, 131)  # the flat controls' border where the form sets none
ROW_HEIGHT = 17


class Layout:
    """The places the tests look at and click, from the window's form (a support.form.Form), in client
    coordinates: frames and fills in the layout's colours, the labels whose glyphs are compared, the middle
    of each control a test clicks, each one-pixel frame with its colour, and where the pictures are drawn."""

    def __init__(self, form_path):
        form = Form(form_path)
        self.client_size = form.client_size
        self.places = places = form.places  # each control's Rect by its name
        # The height of a chooser's rows in its drop-down list, by the chooser's name.
        self.item_heights = {name: form.number(name, "ItemHeight")
                             for name in ("FlatComboBox1", "FlatComboBox2")}
        left, right, result = places["FlatGroupBox1"], places["FlatGroupBox2"], places["FlatListBox1"]
        boxes_middle = form.middle("FlatGroupBox1")[1]
        self.pixels = [
            ("left box frame", (left.x, boxes_middle), PURPLE),
            ("left box fill", (left.x + 12, boxes_middle), TEAL),
            ("right box frame", (right.x + right.width - 1, boxes_middle), PURPLE),
            ("right box fill", (right.x + right.width - 12, boxes_middle), TEAL),
            ("result list", (form.middle("FlatListBox1")[0], result.y + result.height - 8), MONEY_GREEN),
        ]
        # The first two characters, 11 pixels each, of "输入你的姓名：" and "选择你的星座：".
        self.your_name_label_start = (places["Label1"].x, places["Label1"].y, 22, places["Label1"].height)
        self.your_sign_label_start = (places["Label3"].x, places["Label3"].y, 22, places["Label3"].height)
        self.your_name_field, self.your_sign_field = form.middle("FlatEdit1"), form.middle("FlatComboBox1")
        self.ta_sign_field, self.start_button = form.middle("FlatComboBox2"), form.middle("FlatButton1")
        # The result list within its frame.
        self.result_list_inside = (result.x + 2, result.y + 2, result.width - 4, result.height - 4)
        self.frames = [(name, places[name], form.colour(name, "ColorBorder") or FLAT_BORDER)
                       for name in ("FlatGroupBox1", "FlatGroupBox2", "FlatEdit1", "FlatEdit2",
                                    "FlatComboBox1", "FlatComboBox2", "FlatListBox1")]

        # The pictures as the window places them: the banner at the top left of its label, the start button's
        # face centred on the button (halves truncated toward zero, so the wider face loses more on the
        # right).
        art = os.path.join(os.path.dirname(os.path.abspath(form_path)), "pictures")
        banner, face = (read_png(os.path.join(art, name + ".png")) for name in ("banner", "button"))
        button = places["FlatButton1"]
        self.pictures = [
            ("banner", os.path.join(art, "banner"), (places["Image1"].x, places["Image1"].y),
             (banner.width, banner.height)),
            ("button", os.path.join(art, "button"), (button.x + int((button.width - face.width + 1) / 2),
                                                     button.y + int((button.height - face.height + 1) / 2)),
             (face.width, face.height)),
        ]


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


def scaled(length, scale):
    """A length in the window's own pixels as Qt rounds it on a screen of that scale (qRound)."""
    return math.floor(length * scale + 0.5)


def frame_gaps(shot, place, scale, colour):
    """Where the one-pixel frame around place (a Rect in the window's own pixels) is not whole in shot, taken
    at scale: for each side the places along it, between the corners, with fewer pixels of colour across it
    than the line is thick on the screen (one pixel scaled as Qt rounds it: 2 at 150%). Across a side, the
    screen pixels the line covers at that scale and one more on either side, as it may fall on either of
    two; a line cut by its control's edge has none or only a part of its pixels there."""
    thickness = scaled(1, scale)

    def across(start):
        return range(math.floor(start * scale) - 1, math.ceil((start + 1) * scale) + 1)

    x, y, width, height = place
    along_x = range(math.ceil((x + 1) * scale), math.floor((x + width - 1) * scale))
    along_y = range(math.ceil((y + 1) * scale), math.floor((y + height - 1) * scale))
    sides = {"left": (across(x), along_y, True), "right": (across(x + width - 1), along_y, True),
             "top": (across(y), along_x, False), "bottom": (across(y + height - 1), along_x, False)}
    gaps = {}
    for side, (line, along, upright) in sides.items():
        missing = [at for at in along
                   if sum(shot.pixel(*((c, at) if upright else (at, c))) == colour for c in line) < thickness]
        if missing:
            gaps[side] = f"{len(missing)} of {len(along)} pixels, from {missing[0]}"
    return gaps


def art_colour(art, x, y, footprint):
    """The art's colour around x, y (in its pixels) as a scaler makes it: the average over a square of
    footprint pixels when shrinking, between the four nearest pixels when enlarging; None where it is not
    opaque."""
    if footprint <= 1:
        x, y = x - 0.5, y - 0.5
        left, top = min(max(math.floor(x), 0), art.width - 2), min(max(math.floor(y), 0), art.height - 2)
        right_share, lower_share = min(max(x - left, 0), 1), min(max(y - top, 0), 1)
        parts = [(left, top, (1 - right_share) * (1 - lower_share)),
                 (left + 1, top, right_share * (1 - lower_share)),
                 (left, top + 1, (1 - right_share) * lower_share),
                 (left + 1, top + 1, right_share * lower_share)]
    else:
        half = footprint / 2
        parts = []
        for art_y in range(math.floor(y - half), math.ceil(y + half)):
            for art_x in range(math.floor(x - half), math.ceil(x + half)):
                share = ((min(art_x + 1, x + half) - max(art_x, x - half))
                         * (min(art_y + 1, y + half) - max(art_y, y - half)))
                if share > 0 and 0 <= art_x < art.width and 0 <= art_y < art.height:
                    parts.append((art_x, art_y, share))
    colour, total = [0.0, 0.0, 0.0], 0.0
    for art_x, art_y, share in parts:
        pixel = art.pixel(art_x, art_y)
        if pixel[3] != 255:
            return None
        for channel in range(3):
            colour[channel] += pixel[channel] * share
        total += share
    return [channel / total for channel in colour]


def picture_difference(shot, scale, origin, size, art, area):
    """How far the picture drawn at origin (in the window's own pixels), size logical pixels large, is in shot
    from art scaled to the picture's size on the screen: the mean difference a colour channel (0 to 255)
    over area (x, y, width, height within the picture, logical), where the art is opaque."""
    width, height = scaled(size[0], scale), scaled(size[1], scale)
    art_x, art_y = art.width / width, art.height / height  # art pixels a screen pixel
    left, top = math.floor(origin[0] * scale), math.floor(origin[1] * scale)
    x, y, area_width, area_height = area
    total, count = 0.0, 0
    for row in range(math.ceil(y * scale), math.floor((y + area_height) * scale)):
        for column in range(math.ceil(x * scale), math.floor((x + area_width) * scale)):
            want = art_colour(art, (column + 0.5) * art_x, (row + 0.5) * art_y, max(art_x, art_y))
            if want is not None:
                got = shot.pixel(left + column, top + row)
                total += sum(abs(a - b) for a, b in zip(got, want))
                count += 3
    if count < 3000:
        raise AssertionError(f"only {count // 3} opaque pixels of the art to compare")
    return total / count


def fill_ink(shot, area):
    """The pixels of area (x, y, width, height) unlike its commonest colour, its fill: the text on it."""
    x0, y0, width, height = area
    fill = Counter(shot.pixel(x0 + x, y0 + y) for y in range(height) for x in range(width)).most_common(1)
    return ink_mask(shot, area, fill[0][0])


def text_ink(shot, area, width=60):
    """The text in area (see fill_ink) in the first `width` columns from its leftmost inked one, moved to
    start at 0, 0: so that a text drawn in two places (a list's row and the field it is chosen into) compares
    alike."""
    mask = fill_ink(shot, area)
    if not mask:
        return frozenset()
    left = min(x for x, _ in mask)
    start = {(x, y) for x, y in mask if x < left + width}
    top = min(y for _, y in start)
    return frozenset((x - left, y - top) for x, y in start)


def lies_inside(rect, outer):
    """Whether the rectangle (x, y, width, height) lies wholly within outer."""
    x, y, width, height = rect
    outer_x, outer_y, outer_width, outer_height = outer
    return (outer_x <= x and outer_y <= y and x + width <= outer_x + outer_width
            and y + height <= outer_y + outer_height)


# ---- The session: what the test was given, the desktop, the prefix and the programs on them ----

class Session:
    """What the test was given (the Windows build's dist folder, the Linux program, the core's texts, the
    site's host, the window's Layout) and what its tests share: the private desktop, on a screen that holds
    the window at 200% where it places itself, and the Wine prefix all tests share but one."""

    def __init__(self, dist, linux_program, print_pairing, site_host, form):
        self.dist = os.path.abspath(dist)
        self.linux = os.path.abspath(linux_program)
        self.core = CoreTexts(os.path.abspath(print_pairing))
        self.site_host = site_host
        self.layout = Layout(form)
        self.desktop = PrivateDesktop("xzpd-wine-", logs=ARTIFACTS, screen_size=(1600, 1200))
        self.prefix = None

    def start(self):
        """Starts the desktop and makes the shared prefix, once."""
        if self.prefix is None:
            # Fontconfig's cache, which Wine's font lookup leaves in the working folder.
            processes.on_exit(lambda: shutil.rmtree(os.path.join(ARTIFACTS, "cache"), ignore_errors=True))
            self.prefix = start_desktop_with_prefix(self.desktop)

    def stop(self):
        if self.prefix is None:
            self.desktop.stop()
        else:
            self.prefix.close()

    def windows_program(self, exe=None, wine_prefix=None, **options):
        """A run of the Windows program (default: the built one) in a Wine prefix (default: the shared
        one)."""
        return (wine_prefix or self.prefix).program(exe or os.path.join(self.dist, "xingzuo-peidui.exe"),
                                                    title=TITLE, key_delay=60,
                                                    output=f"windows{Program.runs + 1}", **options)

    def linux_program(self):
        return Program(self.desktop, [self.linux], env={"QT_QPA_PLATFORM": "xcb"}, title=TITLE, key_delay=60,
                       output=f"linux{Program.runs + 1}")


def wait_until_painted(program, layout, scale=1):
    """Waits for the program's window, and for its first paint: the layout's purple frame on screen (for a
    window drawn at scale, where it is then)."""
    program.wait_until_mapped(START_DEADLINE)
    what, (x, y), colour = layout.pixels[0]
    frame = (math.floor(x * scale), math.floor((y + 0.5) * scale))
    program.screenshot_when("the window's first paint", wrong_colours([(what, frame, colour)]),
                            timeout=DEADLINE)


def choose_signs(program, layout, first, second):
    """Picks the signs (catalogue positions) with the keyboard, starting from nothing chosen."""
    for field, index in ((layout.your_sign_field, first), (layout.ta_sign_field, second)):
        program.click_at(*field)
        program.press(*["Down"] * (index + 1))


def list_after_click(program, layout, name):
    """Presses the start button and returns the ink of the result list once it has changed and settled."""
    before = program.screenshot(area=layout.result_list_inside)
    program.click_at(*layout.start_button)
    shot = program.screenshot_when(
        f"{name}: the result list changed by the click, and settled",
        lambda shot: ["the list as before the click"] if shot.pixels == before.pixels else [],
        area=layout.result_list_inside, settle=0.5, timeout=DEADLINE)
    program.screenshot(name + ".png")
    return frozenset(ink_mask(shot, (0, 0, shot.width, shot.height), MONEY_GREEN))


# ---- The tests ----

class WineTest(unittest.TestCase):
    """A test of the session (runner.run_tests gives it), which is started before the first test."""

    session = None

    def setUp(self):
        self.session.start()
        self.layout, self.desktop = self.session.layout, self.session.desktop
        self.prefix = self.session.prefix


class WindowTest(WineTest):
    """The exe's window as it opens, and a reading asked for with real input."""

    def start(self, program):
        self.addCleanup(program.stop)
        wait_until_painted(program, self.layout)
        return program

    def test_window_opens_with_the_layout_and_chinese_text(self):
        program = self.start(self.session.windows_program())
        shot = program.screenshot("wine-start.png")
        self.assertEqual(program.size, self.layout.client_size)
        for what, (x, y), colour in self.layout.pixels:
            self.assertEqual(shot.pixel(x, y), colour, what)
        self.assert_chinese_drawn(shot)

    def assert_chinese_drawn(self, shot):
        """Two different pairs of Chinese characters: drawn as glyphs they differ; drawn as the empty boxes
        of a font without Chinese they are the same, and not drawn at all they are empty."""
        your_name = ink_mask(shot, self.layout.your_name_label_start, TEAL)
        your_sign = ink_mask(shot, self.layout.your_sign_label_start, TEAL)
        for mask in (your_name, your_sign):
            self.assertGreater(len(mask), 60, "a label is (nearly) empty")
        self.assertLess(likeness(your_name, your_sign), 0.8, "输入 and 选择 look alike: boxes, not glyphs")

    def test_reading_chosen_with_real_input_matches_the_linux_rendering(self):
        # The Linux build on the same X server: Aquarius with each partner, and the two shorter results.
        linux = self.start(self.session.linux_program())
        choose_signs(linux, self.layout, 0, 0)
        references = {}
        for partner in range(12):
            references[("Aquarius", partner)] = list_after_click(linux, self.layout,
                                                                 f"linux-aquarius-{partner}")
            linux.press("Down")
        linux.stop()

        wine = self.start(self.session.windows_program())
        choose_signs(wine, self.layout, 0, 6)  # Aquarius and Leo
        shown = list_after_click(wine, self.layout, "wine-aquarius-leo")

        leo = self.session.core.rows(0, 6)
        self.assertEqual(inked_rows(shown), [row for row, text in enumerate(leo) if text],
                         "rows with text: four reading lines, two empty rows, the site line")
        scores = sorted(((likeness(shown, mask), key) for key, mask in references.items()), reverse=True)
        (best, best_key), (runner_up, runner_up_key) = scores[0], scores[1]
        self.assertEqual(best_key, ("Aquarius", 6), f"closest renderings: {scores[:3]}")
        self.assertGreater(best, 0.9, "the Leo reading as drawn on Windows and on Linux")
        self.assertGreater(best - runner_up, 0.25, f"too close to {runner_up_key}")


class CloseTest(WineTest):
    """Closing hands the page to the Windows shell, which Wine passes on to the host's URL opener."""

    def test_close_opens_the_site_once_and_exits_with_zero(self):
        program = self.session.windows_program()
        self.addCleanup(program.stop)
        wait_until_painted(program, self.layout)
        program.send_close_request(times=2)  # a user who clicks the close button twice in a row
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())
        wait_for("the page handed to the URL opener", program.opened_urls, DEADLINE)
        # A second call could come from anything of the run still alive (Wine's winebrowser, the opener,
        # Wine's own processes): counted once the last of them has ended.
        wait_for("every process of the run to end", lambda: not program.leftovers(), DEADLINE)
        self.assertEqual(program.opened_urls(), [[close_page_url(self.session.site_host)]])

    def test_close_without_any_browser_still_exits_with_zero(self):
        # No browser at all: nothing that winebrowser tries (xdg-open, firefox, ...) is found.
        program = self.session.windows_program(opener=None, path=[])
        self.addCleanup(program.stop)
        wait_until_painted(program, self.layout)
        program.send_close_request()
        self.assertEqual(program.wait_for_exit(timeout=DEADLINE)[0], 0, program.output())


class FontTest(WineTest):
    """A Windows without its Chinese fonts (none of Microsoft YaHei, SimSun, ... nor the Linux ones the
    window's list names) but with another CJK font: the window finds that font and draws Chinese."""

    def test_chinese_drawn_with_an_unlisted_cjk_font(self):
        # Without it the configuration below shows Wine no font at all, and the test fails for that.
        self.assertTrue(os.path.exists(DROID_SANS_FALLBACK),
                        f"{DROID_SANS_FALLBACK} is missing: scripts/deps windows installs "
                        "fonts-droid-fallback")
        folder = os.path.join(self.desktop.folder, "fonts")
        os.makedirs(folder)
        # Wine finds the host's fonts through fontconfig, and remembers them in its prefix: a prefix of
        # its own made with a configuration that shows Wine one font only.
        config = os.path.join(folder, "fonts.conf")
        with open(config, "w") as file:
            file.write("<?xml version='1.0'?>\n<!DOCTYPE fontconfig SYSTEM 'fonts.dtd'>\n<fontconfig>\n"
                       f"  <dir>{os.path.dirname(DROID_SANS_FALLBACK)}</dir>\n"
                       f"  <cachedir>{folder}/cache</cachedir>\n</fontconfig>\n")
        one_font = WinePrefix(self.desktop, os.path.join(folder, "wine"), FONTCONFIG_FILE=config)
        one_font.create()
        self.addCleanup(one_font.kill)
        program = self.session.windows_program(wine_prefix=one_font)
        self.addCleanup(program.stop)
        wait_until_painted(program, self.layout)
        shot = program.screenshot("wine-droid-sans-fallback.png")
        WindowTest.assert_chinese_drawn(self, shot)
        program.stop()

        # And drawn in that font, not in the one the window takes where Wine sees all the host's fonts.
        usual = self.session.windows_program()
        self.addCleanup(usual.stop)
        wait_until_painted(usual, self.layout)
        self.assertLess(likeness(ink_mask(shot, self.layout.your_name_label_start, TEAL),
                                 ink_mask(usual.screenshot(), self.layout.your_name_label_start, TEAL)), 0.9,
                        "the same glyphs as with all fonts: Wine did not take the one-font configuration")


class DisplayScalingTest(WineTest):
    """The window at Windows' display scaling of 125%, 150% and 200% (the system DPI): its size as Qt scales
    it, every frame whole, and the pictures drawn from their double-size art, not enlarged from the plain."""

    DPIS = [120, 144, 192]
    # What the pictures may differ from their art scaled to the screen, a colour channel on average: scalers
    # differ a little at the pixels where colours change, and the art is opaque there.
    PICTURE_TOLERANCE = 7.0

    def test_window_at_each_scale(self):
        # A prefix of its own, so that the shared one stays at 100%.
        scaled_prefix = WinePrefix(self.desktop, os.path.join(self.desktop.folder, "wine-scaled"))
        scaled_prefix.create()
        self.addCleanup(scaled_prefix.kill)
        pictures = {name: (read_png(path + ".png"), read_png(path + "@2x.png"))
                    for name, path, _, _ in self.layout.pictures}
        for dpi in self.DPIS:
            scale = dpi / 96
            with self.subTest(dpi=dpi):
                scaled_prefix.set_dpi(dpi)
                program = self.session.windows_program(wine_prefix=scaled_prefix)
                try:
                    wait_until_painted(program, self.layout, scale)
                    self.desktop.x_server.move_pointer_away()
                    shot = program.settled_screenshot(f"wine-{dpi}dpi.png")
                finally:
                    program.stop()
                self.assertEqual((shot.width, shot.height),
                                 tuple(scaled(n, scale) for n in self.layout.client_size),
                                 "client area")
                for name, place, colour in self.layout.frames:
                    self.assertEqual(frame_gaps(shot, place, scale, colour), {},
                                     f"{name}'s frame at {dpi} dpi (see artifacts/wine-{dpi}dpi.png)")
                for name, _, origin, size in self.layout.pictures:
                    plain, double = pictures[name]
                    # The left part of the picture, where the words and the edge's detail are.
                    area = (size[0] // 8, size[1] // 6, size[0] * 3 // 8, size[1] * 2 // 3)
                    from_double = picture_difference(shot, scale, origin, size, double, area)
                    from_plain = picture_difference(shot, scale, origin, size, plain, area)
                    self.assertLess(from_double, self.PICTURE_TOLERANCE, f"{name} at {dpi} dpi against its "
                                    f"@2x art (against the plain art: {from_plain:.1f})")
                    self.assertGreater(from_plain, 2 * from_double,
                                       f"{name} at {dpi} dpi: as close to the plain art as to the @2x")


class LocaleTest(WineTest):
    """Under a Chinese locale Wine is a Chinese Windows, which names its fonts in Chinese: the window is
    drawn as it is under C.UTF-8, to the pixel."""

    def test_window_the_same_under_zh_CN(self):
        shots = {}
        for name in ("C.UTF-8", "zh_CN.UTF-8"):
            env = in_locale(LOCALE_FOLDER, {"LANG": name})
            self.assertEqual(taken_character_map(dict(self.desktop.env, **env)), "UTF-8", f"{name} is taken")
            # Every Wine process, its desktop and services too, starts again in the locale.
            self.prefix.kill()
            self.addCleanup(self.prefix.kill)
            if name.startswith("zh_CN"):
                answer = self.prefix.wine("reg", "query", r"HKCU\Control Panel\International", "/v",
                                          "LocaleName", env=env, errors="replace")
                self.assertIn("zh-CN", answer.stdout, "Wine under zh_CN.UTF-8 is a Simplified Chinese Windows")
            program = self.session.windows_program(env=env)
            try:
                wait_until_painted(program, self.layout)
                self.desktop.x_server.move_pointer_away()
                shots[name] = self.pictures_of(program, name)
            finally:
                program.stop()
        chinese, plain = shots["zh_CN.UTF-8"], shots["C.UTF-8"]
        self.assertEqual(len(chinese), len(plain), "pictures the window shows: the caret on and off")
        for phase, (shown, expected) in enumerate(zip(chinese, plain)):
            self.assertEqual((shown.width, shown.height), (expected.width, expected.height))
            differing = differing_pixels(shown, expected)
            self.assertEqual(len(differing), 0, f"pixels unlike under C.UTF-8, the first at {differing[:5]} "
                             f"(see artifacts/wine-*.UTF-8-{phase}.png)")

    @staticmethod
    def pictures_of(program, name):
        """The window's pictures once painted: with the caret blinking in the focused field (every 500 ms;
        Wine 8 ignores Windows' CursorBlinkRate), one with it and one without, in the same order for every
        run (the darker first)."""
        program.settled_screenshot()
        pictures = {}
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            shot = program.screenshot()
            pictures.setdefault(shot.pixels, shot)
            time.sleep(0.05)
        ordered = sorted(pictures.values(), key=lambda shot: sum(shot.pixels))
        for phase, shot in enumerate(ordered):
            shot.save(os.path.join(ARTIFACTS, f"wine-{name}-{phase}.png"))
        return ordered


class PopupTest(WineTest):
    """The choosers' drop-down lists and the edit fields' context menus, which Qt's platform style draws,
    under Windows 10 and Windows 11: the style Qt picks for each, and each popup wholly on the screen, also
    where the window has been moved against the screen's bottom-right corner, opened, used and closed with
    real input."""

    # Wine's Windows versions, the builds they report, and the style Qt picks there: windows11 from build
    # 22000 on (the build Qt reads with RtlGetVersion), windowsvista below. windows11 draws its popups
    # rounded, on a see-through window, so that at a popup's top-left corner the screen shows what lay there
    # before (the bottom-right corner lies in the popup's shadow); windowsvista draws a square frame there.
    STYLES = [
        ("win10", range(10240, 22000), "windowsvista", False),
        ("win11", range(22000, 100000), "windows11", True),
    ]
    # Where the popup's control lies: where the window opens, or moved with the control's bottom-right corner
    # this far from the screen's, where a list or a menu has no room to open below it or to its right.
    CORNER_GAP = 24
    # The chooser, whether the window is moved to the corner first, how its list is opened, and the row of
    # the list picked (none is chosen before, so no row is marked when the list opens). In this order, in one
    # run of the program: the window opens where it places itself, and then it is moved.
    LIST_CASES = [
        ("FlatComboBox1", False, "a click on the arrow box", 2),
        ("FlatComboBox2", True, "Alt+Down in the field", 5),
    ]
    # The edit field, and whether the window is moved to the corner first; in this order, as above.
    MENU_CASES = [("FlatEdit1", False), ("FlatEdit2", True)]

    def windows_program_on(self, version, builds):
        """Has the shared prefix report the Windows version (back to Windows 10 after the test) and starts
        the program there."""
        self.prefix.set_windows_version(version)
        self.addCleanup(self.prefix.set_windows_version, "win10")
        reported = self.prefix.wine("cmd", "/c", "ver").stdout
        build = re.search(r"Microsoft Windows \[?(?:Version )?10\.0\.(\d+)", reported)
        self.assertIsNotNone(build, f"Wine's {version} reports: {reported!r}")
        self.assertIn(int(build[1]), builds, f"the build Wine's {version} reports")
        program = self.session.windows_program()
        wait_until_painted(program, self.layout)
        return program

    @staticmethod
    def on_screen(program, place):
        """A control's place (a Rect in the window) on the screen, as (x, y, width, height)."""
        return program.origin[0] + place.x, program.origin[1] + place.y, place.width, place.height

    def move_near_corner(self, program, place):
        """Moves the window so that the control at place lies CORNER_GAP from the screen's bottom-right
        corner; the window reaches past the screen's edges then."""
        screen_width, screen_height = self.desktop.x_server.size
        program.move_to(screen_width - self.CORNER_GAP - place.x - place.width,
                        screen_height - self.CORNER_GAP - place.y - place.height)
        wait_for("the window where it was moved", lambda: program.origin[0] + place.x + place.width
                 == screen_width - self.CORNER_GAP)

    def open_popup(self, program, what, act):
        """Acts (real input), waits for the one popup that opens, checks that it lies wholly on the screen and
        returns where it is and its picture once painted."""
        self.assertEqual(program.popups(), [], f"before {what}: a popup left open")
        act()
        popups = wait_for(what, program.popups)
        self.assertEqual(len(popups), 1, f"{what}: popups on the screen")
        popup, screen = popups[0], (0, 0, *self.desktop.x_server.size)
        if not lies_inside(popup, screen):
            program.press("Escape")  # closed, for the cases after
            self.fail(f"{what} at {popup} reaches off the screen {screen}")
        return popup, self.desktop.x_server.settled_grab(popup[:2], popup[2:], what)

    def assert_style(self, what, popup, shot, before, style, see_through):
        """The corner of a popup opened over the window, against what lay there: before is where the window
        was and its picture before the popup opened."""
        x, y, width, height = popup
        (window_x, window_y), window_before = before
        corner, under = shot.pixel(0, 0), window_before.pixel(x - window_x, y - window_y)
        shows_through = corner == under
        square = corner == shot.pixel(width // 2, 0) == shot.pixel(0, height // 2) != under
        self.assertEqual((shows_through, square), (see_through, not see_through),
                         f"{what} in {style}: its top-left corner {corner}, what lay there {under}, "
                         f"the middle of its top and left edges {shot.pixel(width // 2, 0)} "
                         f"{shot.pixel(0, height // 2)}")

    def test_drop_down_list_on_the_screen_and_a_row_picked_with_the_mouse(self):
        for version, builds, style, see_through in self.STYLES:
            program = self.windows_program_on(version, builds)
            try:
                for name, moved, how, row in self.LIST_CASES:
                    with self.subTest(version=version, chooser=name, moved=moved):
                        self.assert_list(program, name, moved, how, row, style, see_through)
            finally:
                program.stop()

    @staticmethod
    def open_list(program, place, how):
        """Opens the drop-down list of the chooser at place: with a click on its arrow box, or from the
        keyboard in its field, which a click gives the focus."""
        if how == "a click on the arrow box":
            program.click_at(place.x + place.width - 8, place.y + place.height // 2)
        else:
            program.click_at(place.x + place.width // 3, place.y + place.height // 2)
            program.press("alt+Down")

    def assert_list(self, program, name, moved, how, row, style, see_through):
        place, item_height = self.layout.places[name], self.layout.item_heights[name]
        if moved:
            self.move_near_corner(program, place)
        else:
            before = program.origin, program.screenshot()
        what = f"{name}'s list opened with {how}"
        popup, shot = self.open_popup(program, what, lambda: self.open_list(program, place, how))
        shot.save(os.path.join(ARTIFACTS, f"wine-{style}-{name}-list.png"))
        # Its rows, from the first line of text, left of the scroll bar and within the frame; one is picked,
        # and the list closes. What was seen is judged after, so that a fault leaves no list open.
        text_area = (2, 2, popup[2] - 32, popup[3] - 4)
        first = min(y for _, y in fill_ink(shot, text_area))
        rows = [(2, 2 + first + index * item_height - 1, popup[2] - 32, item_height)
                for index in range((popup[3] - 4 - first + 1) // item_height)]
        self.assertGreater(len(rows), row, f"{what}: rows seen")
        program.click_at(popup[0] - program.origin[0] + popup[2] // 3,
                         popup[1] - program.origin[1] + rows[row][1] + item_height // 2)
        wait_for(f"{what} to close once a row is picked", lambda: not program.popups())
        field = self.on_screen(program, place)
        text = (field[0] + 2, field[1] + 2, field[2] - 20, field[3] - 4)
        shown = text_ink(self.desktop.x_server.grab(text[:2], text[2:]), (0, 0, *text[2:]))

        if not moved:
            self.assert_style(what, popup, shot, before, style, see_through)
        # Against the chooser: from its left edge, below it, or above it where the screen has no room below.
        self.assertLessEqual(abs(popup[0] - field[0]), 2, f"{what} at {popup}: not from the left edge of the "
                             f"chooser at {field}")
        if moved:
            self.assertLessEqual(abs(popup[1] + popup[3] - field[1]), 2, f"{what} at {popup}: not just above "
                                 f"the chooser at {field}")
        else:
            self.assertLessEqual(abs(popup[1] - (field[1] + field[3])), 2, f"{what} at {popup}: not just "
                                 f"below the chooser at {field}")
        # The chooser's field shows the row's text, and no other row's.
        scores = [likeness(shown, text_ink(shot, area)) for area in rows]
        self.assertEqual(max(range(len(scores)), key=scores.__getitem__), row,
                         f"{name}: the row its field shows, likeness to each row: {scores}")
        self.assertGreater(scores[row], 0.9, f"{name}: the picked row's text as its field shows it")

    def test_context_menu_on_the_screen_and_closed_with_escape(self):
        for version, builds, style, see_through in self.STYLES:
            program = self.windows_program_on(version, builds)
            try:
                for name, moved in self.MENU_CASES:
                    with self.subTest(version=version, field=name, moved=moved):
                        self.assert_menu(program, name, moved, style, see_through)
            finally:
                program.stop()

    def assert_menu(self, program, name, moved, style, see_through):
        place = self.layout.places[name]
        if moved:
            self.move_near_corner(program, place)
        else:
            before = program.origin, program.screenshot()
        middle = (place.x + place.width // 2, place.y + place.height // 2)
        what = f"{name}'s context menu"
        popup, shot = self.open_popup(program, what, lambda: program.click_at(*middle, button=3))
        shot.save(os.path.join(ARTIFACTS, f"wine-{style}-{name}-menu.png"))
        program.press("Escape")
        wait_for(f"{what} to close on Escape", lambda: not program.popups())
        # What was seen is judged now that the menu has closed, so that a fault leaves no menu open.
        self.assertGreater(len(fill_ink(shot, (4, 4, popup[2] - 8, popup[3] - 8))), 200,
                           f"{what}: no entries drawn")
        if not moved:
            self.assert_style(what, popup, shot, before, style, see_through)
        # By the pointer: the menu opens from where it was clicked, or reaches back to there from the edge.
        pointer = (program.origin[0] + middle[0], program.origin[1] + middle[1])
        around = (popup[0] - 4, popup[1] - 4, popup[2] + 8, popup[3] + 8)
        self.assertTrue(lies_inside((*pointer, 1, 1), around), f"{what} at {popup}, away from the click at "
                        f"{pointer}")


if __name__ == "__main__":
    options = runner.options(__doc__, ["dist", "linux-program", "print-pairing", "site-host", "form"])
    runner.run_tests("Wine tests", Session(**vars(options)))
