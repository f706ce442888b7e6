#!/usr/bin/python3
"""End-to-end tests of 星座配对 as a desktop program: the X11 window its menu entry promises, the program
running natively on Wayland under a headless Weston, its texts under any locale and its window the same to
the pixel in its users' locales, and the window at twice the scale.

Usage: desktop_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       --desktop-file DESKTOP_FILE --weston-module WESTON_MODULE [unittest options] (see e2e_harness.py)
DESKTOP_FILE is the menu entry (resources/*.desktop); WESTON_MODULE the built weston_toplevels.so, through
which the test lists Weston's windows and has Weston send a close request (empty where it was not built).
Needs what window_test.py needs, plus weston and localedef (scripts/deps test installs them). Weston's log
and the screenshots go to ./artifacts/; the generated locales stay in ./locales/ for the next run.
"""

import configparser
import os
import shutil
import time

import pyatspi
from gi.repository import Atspi
from e2e_harness import (CLIENT_POSITION, CONTROLS, PLACES, RESULT, START, TA_SIGN, TITLE, YOUR_SIGN,
                         SessionTest, run_tests)
from support.images import differing_pixels, read_png, read_ppm, wrong_colours
from support.locales import in_locale, taken_character_map
from support.processes import running_with
from support.waiting import DEADLINE, SETTLE, START_DEADLINE, picture_when, poll, wait_for, wait_until_equal

PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "pictures")

# The group boxes besides the controls the harness knows: x, y, width, height in window-client coordinates.
FRAMES = [
    ("left group box", (8, 32, 217, 185)),
    ("right group box", (232, 32, 217, 185)),
    *[(name, place) for name, _, place in CONTROLS],
]

# Pictures drawn at a fixed place: the art's file name, where its top-left corner lands (window-client
# coordinates at scale 1), and the part of the window it may show in. The start button (201x49) centres
# its glyph (235x46), 16 px left of its own edge and 2 px below, and clips what sticks out.
PICTURE_PLACES = [
    ("banner", (120, 0), (120, 0, 217, 33)),
    ("button", (120 - 16, 392 + 2), PLACES[START]),
]

# Locales to run the program under, with the character set the C library then uses and the variables
# that select it; texts must read the same in each. The first is the one the other tests run under; the
# users' own is zh_CN.UTF-8. The system need not have those but C's: they are generated into a folder of
# ours (LOCPATH), the system left alone.
LOCALES = [
    ("C.UTF-8", "UTF-8", {"LANG": "C.UTF-8"}),
    ("C", "ANSI_X3.4-1968", {"LANG": "C", "LC_ALL": "C"}),
    ("zh_CN.UTF-8", "UTF-8", {"LANG": "zh_CN.UTF-8"}),
    ("zh_CN.GB18030", "GB18030", {"LANG": "zh_CN.GB18030", "LC_ALL": "zh_CN.GB18030"}),
]
# The locales users run the program in, Chinese and English: the window must be the same to the pixel in
# each as in the first, whatever language the fonts' names come in (fontconfig names them in the locale's).
WINDOW_LOCALES = ["C.UTF-8", "zh_CN.UTF-8", "zh_TW.UTF-8", "zh_HK.UTF-8", "en_US.UTF-8"]
LOCALE_FOLDER = os.path.join(os.getcwd(), "locales")

# The reading the locale test asks for: Aquarius for yourself, Leo for TA.
READING_SIGNS = (0, 6)



def read_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    if not entry.read(path, encoding="utf-8"):
        raise RuntimeError(f"no menu entry at --desktop-file={path!r}")
    return os.path.basename(path).removesuffix(".desktop"), entry["Desktop Entry"]


def picture_differences(shot, art, origin, clip):
    """Opaque pixels of the art (RGBA) that the screenshot does not show exactly, at origin and inside clip
    (x, y, width, height), all in screenshot pixels. Returns (pixels compared, list of differences)."""
    left, top, clip_width, clip_height = clip
    compared, differences = 0, []
    for y in range(art.height):
        for x in range(art.width):
            at = (origin[0] + x, origin[1] + y)
            if not (left <= at[0] < left + clip_width and top <= at[1] < top + clip_height):
                continue
            red, green, blue, alpha = art.pixel(x, y)
            if alpha != 255:
                continue  # blended with what lies below
            compared += 1
            if shot.pixel(*at) != (red, green, blue):
                differences.append((at, (red, green, blue), shot.pixel(*at)))
    return compared, differences


def outline(place):
    """The pixels on the rectangle's edge and just outside it."""
    x, y, width, height = place
    for grow in (0, 1):
        left, top, right, bottom = x - grow, y - grow, x + width - 1 + grow, y + height - 1 + grow
        for across in range(left, right + 1):
            yield across, top
            yield across, bottom
        for down in range(top + 1, bottom):
            yield left, down
            yield right, down


class X11MenuEntryTest(SessionTest):
    def test_window_belongs_to_its_menu_entry(self):
        _, entry = read_desktop_entry(self.session.desktop_file)
        program = self.session.program()
        self.addCleanup(program.stop)
        program.wait_until_shown()
        # Docks and task bars on X11 match a window to its menu entry (and so its icon) by WM_CLASS.
        instance, window_class = program.window.get_wm_class()
        self.assertIn(entry["StartupWMClass"], (instance, window_class), "WM_CLASS against StartupWMClass")
        self.assertEqual(entry["Exec"].split()[0], os.path.basename(self.session.program_path),
                         "the menu entry starts this program")


class AnyLocaleTest(SessionTest):
    def test_texts_read_the_same_under_every_locale(self):
        first = None
        for name, character_map, variables in LOCALES:
            with self.subTest(locale=name):
                env = in_locale(LOCALE_FOLDER, variables)
                self.assertEqual(taken_character_map(dict(self.session.desktop.env, **env)), character_map,
                                 "the C library takes the locale")
                texts = self.read_texts(name, env)
                if first is None:
                    first = texts
                else:
                    self.assertEqual(texts, first, f"texts under {name} against {LOCALES[0][0]}")

    def read_texts(self, name, env):
        program = self.session.program(env=env, output=f"locale-{name}")
        try:
            program.wait_until_shown()
            welcome = program.result_texts()
            self.assertEqual(welcome, self.session.print_pairing(), "welcome rows")
            entries = {chooser: program.chooser_entries(chooser) for chooser in (YOUR_SIGN, TA_SIGN)}
            self.assertEqual(len(entries[YOUR_SIGN]), 12, "twelve signs to choose from")
            self.assertEqual(entries[TA_SIGN], entries[YOUR_SIGN], "both choosers list the same signs")
            for chooser, sign in zip((YOUR_SIGN, TA_SIGN), READING_SIGNS):
                program.click(chooser, x_offset=40)
                program.press(*["Down"] * (sign + 1))
                edit = program.chooser_edit(chooser)
                wait_until_equal(f"{chooser} after choosing entry {sign}",
                                 lambda: program.text_of(edit), entries[chooser][sign])
            program.click(START)
            wait_until_equal("the reading", program.result_texts, self.session.print_pairing(*READING_SIGNS))
            return {"welcome": welcome, "entries": entries[YOUR_SIGN], "reading": program.result_texts()}
        finally:
            program.stop()

    def test_window_is_the_same_to_the_pixel_under_every_locale(self):
        self.session.desktop.x_server.move_pointer_away()
        first = None
        for name in WINDOW_LOCALES:
            with self.subTest(locale=name):
                env = in_locale(LOCALE_FOLDER, {"LANG": name})
                self.assertEqual(taken_character_map(dict(self.session.desktop.env, **env)), "UTF-8",
                                 "the C library takes the locale")
                program = self.session.program(env=env, output=f"pixels-{name}")
                try:
                    program.wait_until_shown()
                    shot = settled_screenshot(program, f"locale-{name}.png")
                finally:
                    program.stop()
                if first is None:
                    first = shot
                    continue
                differing = differing_pixels(shot, first)
                self.assertEqual(len(differing), 0, f"pixels unlike under {WINDOW_LOCALES[0]} (the first at "
                                 f"{differing[:5]}; see artifacts/locale-*.png)")


def settled_screenshot(program, file_name):
    """The window's picture once it is painted (the result list's fill shows below the welcome) and done
    painting."""
    return program.screenshot_when("the window's first paint, and its end", wrong_colours(
        [("the result list below its rows", (228, 354), (192, 220, 192))]), file_name, settle=SETTLE)


def check_pictures(take, art, scale, file_name, logs):
    """Pictures of the window taken with take() until they show the pictures exactly as drawn in art (the
    window is painted by then); fails naming the pixels that differ if they never do. Returns the last
    picture, which is saved as file_name in the folder logs."""
    def wrong(shot):
        found = {}
        for name, origin, clip in PICTURE_PLACES:
            compared, differing = picture_differences(shot, art[name], tuple(scale * n for n in origin),
                                                      tuple(scale * n for n in clip))
            if compared <= 1000:
                raise AssertionError(f"{name}: only {compared} opaque pixels in view at scale {scale}")
            if differing:
                found[name] = (len(differing), compared, differing[:3])
        return found

    return picture_when(take, f"the pictures at scale {scale} as drawn in their art (for each, how many "
                        "pixels differ, of how many compared, the first as place, art, screen; see "
                        f"artifacts/{file_name})", wrong,
                        keep=lambda shot: shot.save(os.path.join(logs, file_name)))


def read_art(suffix):
    return {name: read_png(os.path.join(PICTURES, f"{name}{suffix}.png")) for name, _, _ in PICTURE_PLACES}


class DoubleScaleTest(SessionTest):
    """QT_SCALE_FACTOR=2 on an X server big enough for the doubled window."""

    def test_window_controls_and_pictures_at_twice_the_size(self):
        plain_art, double_art = read_art(""), read_art("@2x")
        client_size = self.session.form.client_size

        # The window at scale 1 on the shared server, to compare the controls' edges with.
        self.session.desktop.x_server.move_pointer_away()
        plain = self.session.program(output="scale-1")
        self.addCleanup(plain.stop)
        plain.wait_until_shown()
        plain_shot = check_pictures(plain.screenshot, plain_art, 1, "scale-1.png", self.session.desktop.logs)
        plain.stop()

        x_server = self.session.desktop.start_x_server((2048, 1536), "xvfb-scale-2")
        x_server.move_pointer_away()
        program = self.session.program(x_server=x_server, env={"QT_SCALE_FACTOR": "2"}, output="scale-2")
        self.addCleanup(program.stop)
        program.wait_until_mapped()
        self.assertEqual(program.size, tuple(2 * n for n in client_size), "client area")
        self.assertEqual(program.origin, tuple(2 * n for n in CLIENT_POSITION), "window position")

        shot = check_pictures(program.screenshot, double_art, 2, "scale-2.png", self.session.desktop.logs)
        # Each pixel on a control's edge, and just outside it, becomes a 2x2 block of the same colour.
        for name, place in FRAMES:
            wrong = []
            for x, y in outline(place):
                if not (0 <= x < client_size[0] and 0 <= y < client_size[1]):
                    continue
                block = {shot.pixel(2 * x + dx, 2 * y + dy) for dx in (0, 1) for dy in (0, 1)}
                if block != {plain_shot.pixel(x, y)}:
                    wrong.append(((x, y), plain_shot.pixel(x, y), block))
            self.assertEqual(wrong[:5], [], f"{name}: its edge at scale 2 against scale 1 (pixel at scale 1, "
                             "its colour, the colours of its block at scale 2; see artifacts/scale-*.png)")



class WaylandTest(SessionTest):
    """The program on a headless Weston, with no X server in reach. Weston's shells offer no way to close a
    window without a keyboard, which the headless back end lacks, so our module weston_toplevels.so sends
    the xdg_toplevel close request, as a desktop's close button does."""

    def test_window_opens_and_closes_on_wayland(self):
        app_id, _ = read_desktop_entry(self.session.desktop_file)
        weston = Weston(self.session)
        weston.start()
        program = self.session.program(platform="wayland", env={"WAYLAND_DISPLAY": weston.socket},
                                       unset=("DISPLAY",),
                          output="wayland")
        self.addCleanup(program.stop)

        def our_window():
            if program.process.poll() is not None:
                raise AssertionError(f"the program exited with {program.process.returncode}; "
                                     "see artifacts/wayland.log")
            return [window for window in weston.windows() or [] if window["pid"] == program.pid]

        [window] = wait_for("the program's window in Weston", our_window, START_DEADLINE)
        self.assertEqual((window["app id"], window["title"]), (app_id, TITLE),
                         "app id (the menu entry's name) and title")
        # Qt draws the window's frame itself on Wayland, around the client area.
        self.assertGreaterEqual(window["width"], self.session.form.client_size[0], "window width")
        self.assertGreaterEqual(window["height"], self.session.form.client_size[1], "window height")
        wait_until_equal("welcome rows, read through AT-SPI", lambda: self.welcome(program),
                         self.session.print_pairing(), START_DEADLINE)
        self.assertEqual(program.opened_urls(), [], "URLs opened before the close")

        since = time.monotonic()
        closed = weston.close(app_id)
        self.assertEqual([entry["pid"] for entry in closed], [program.pid],
                         "the windows Weston sent the close to")
        exit_code, _ = program.wait_for_exit(since)
        self.assertEqual(exit_code, 0, f"exit code {DEADLINE:.0f} s after the close request")
        poll(lambda: program.opened_urls() and not running_with(program.folder))
        self.assertEqual(program.opened_urls(), [[self.session.close_page_url()]], "calls of xdg-open")

    def test_pictures_from_the_double_art_on_a_scale_2_output(self):
        """A laptop's 2x screen as Wayland reports it: the output's scale, which reaches the window as its
        pixel ratio (with Qt 6.6 and later, possibly only after it is shown, and with no change of screen)."""
        app_id, _ = read_desktop_entry(self.session.desktop_file)
        weston = Weston(self.session, scale=2)
        weston.start()
        # Without the frame Qt draws around the window on Wayland, the window's picture is its client area.
        program = self.session.program(platform="wayland", unset=("DISPLAY",), output="wayland-scale-2",
                          env={"WAYLAND_DISPLAY": weston.socket, "QT_WAYLAND_DISABLE_WINDOWDECORATION": "1"})
        self.addCleanup(program.stop)

        def take():
            return wait_for("the window's picture from Weston", lambda: weston.shot(app_id), START_DEADLINE)

        shot = check_pictures(take, read_art("@2x"), 2, "scale-2-wayland.png", self.session.desktop.logs)
        self.assertEqual((shot.width, shot.height), tuple(2 * n for n in self.session.form.client_size),
                         "client area in pixels")

    @staticmethod
    def welcome(program):
        """The result list's rows; the harness finds the list by its place on X11, which Wayland hides."""
        frame = program.find_frame()
        rows = frame and pyatspi.findDescendant(
            frame, lambda node: node is not None and node.getRole() == Atspi.Role.LIST and node.name == RESULT)
        return rows and [row.name for row in rows if row is not None and row.getRole() == Atspi.Role.LIST_ITEM]


class Weston:
    """A headless Weston on the desktop, with weston_toplevels.so to list and close windows."""

    runs = 0

    def __init__(self, session, scale=1):
        self.session = session
        self.scale = scale
        Weston.runs += 1
        self.socket = f"xzpd-wayland-{Weston.runs}"
        self.folder = os.path.join(self.session.desktop.folder, self.socket)
        os.makedirs(self.folder)
        self.requests = os.path.join(self.folder, "requests")
        os.mkfifo(self.requests, 0o600)
        self.replies = 0

    def start(self):
        module = self.session.weston_module
        if not os.path.isfile(module):
            raise RuntimeError(f"no Weston module at --weston-module={module!r} (libweston's headers were "
                               "missing when the build was configured; scripts/deps test installs them)")
        if not shutil.which("weston"):
            raise RuntimeError("weston is missing (scripts/deps test installs it)")
        # The pixman renderer keeps the windows' pixels for shot(); --use-pixman names it in every Weston
        # from 10 to 14.
        process = self.session.desktop.spawn(["weston", "--backend=headless-backend.so", "--use-pixman",
                                 f"--scale={self.scale}", f"--socket={self.socket}",
                                 "--no-config", "--idle-time=0", f"--modules={module}",
                                 f"--toplevel-requests={self.requests}"], f"weston-{self.socket}")

        def answers():
            if process.poll() is not None:
                raise AssertionError(f"weston exited with {process.returncode}; "
                                     f"see artifacts/weston-{self.socket}.log")
            return self.windows() is not None

        # The first answer also says that Weston runs, with its socket up and the module loaded.
        wait_for("Weston with its window module", answers, START_DEADLINE)

    def request(self, *words, read=None):
        """Sends a request and returns the windows in the answer (or with `read`, what read(path of the
        answer) makes of it); None if Weston does not read requests (yet), or does not answer in time."""
        self.replies += 1
        reply = os.path.join(self.folder, f"reply-{self.replies}")
        # Opened without blocking: with no Weston reading, this fails at once instead of hanging.
        try:
            fifo = os.open(self.requests, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return None
        try:
            os.write(fifo, (" ".join([words[0], reply, *words[1:]]) + "\n").encode())
        finally:
            os.close(fifo)
        answered, _ = poll(lambda: os.path.exists(reply))
        if not answered:
            return None
        if read:
            return read(reply)
        with open(reply, encoding="utf-8") as answer:
            lines = answer.read().splitlines()
        keys = ("pid", "app id", "title", "width", "height")
        return [{key: int(value) if key in ("pid", "width", "height") else value
                 for key, value in zip(keys, line.split("\t"))} for line in lines]

    def windows(self):
        return self.request("list")

    def shot(self, app_id):
        """The content of the window with app_id, in the pixels of its buffer; None until it has one."""
        return self.request("shot", app_id, read=read_ppm)

    def close(self, app_id):
        closed = self.request("close", app_id)
        if closed is None:
            raise AssertionError("Weston did not answer the close request; "
                                 f"see artifacts/weston-{self.socket}.log")
        return closed


if __name__ == "__main__":
    run_tests(__doc__, own=["desktop-file", "weston-module"])
