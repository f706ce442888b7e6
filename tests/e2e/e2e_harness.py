"""What the end-to-end tests of 星座配对 add to the shared support layer (tests/support, which this module
puts on sys.path): the session a test file runs in (what it was given, and the private desktop with the
accessibility bus that its tests share), and the program under test, read through AT-SPI the way a screen
reader reads it.

A test file is run as `TEST.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
[its own options] [unittest options]` and looks like this:

    from e2e_harness import SessionTest, run_tests

    class SomeTest(SessionTest):
        def test_something(self):
            program = self.session.program()    # started at once
            self.addCleanup(program.stop)       # ends it and everything it started
            program.wait_until_shown()
            ...

    if __name__ == "__main__":
        run_tests(__doc__)

Session(program, print_pairing, form, site_host=None, logs=None, **extra)
    What the file was given: program (the path), core (support.core_texts.CoreTexts of print_pairing),
    site_host, form (support.form.Form of the window's form), and the file's own options in `extra`
    (attributes of the session by their names); desktop, the private desktop (support.desktop.PrivateDesktop:
    Xvfb, session bus, accessibility bus), one for all tests of a file, its logs in ./artifacts/ unless
    `logs` names another folder. start() starts the desktop (once) and points pyatspi at it; stop() ends it.
    program(...) starts a run of the program on it; close_page_url() is the page it opens on close.
SessionTest
    A unittest.TestCase whose `session` run_tests gives; its setUp starts the desktop (needs_desktop).
Program(session, opener, env, unset, path, wrapper, platform="xcb", output=None, program=None, arguments=(),
        x_server=None)
    A run (support.program.Program) of the session's program, or of another copy `program`, with
    `arguments` as its command line, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and QT_QPA_PLATFORM=platform (None
    leaves it unset). With the window: wait_until_shown() waits for the X window and the accessible controls
    (CONTROLS); control(name), result_texts(), text_of(node), place(node), chooser_entries(name) and
    chooser_edit(name) read it the way a screen reader does; click(name) clicks a control as a user does.
run_tests(usage, own=())
    The main of a test file: the session from the command line (the options above, and the file's own
    named in `own`, such as "desktop-file", which the session then has as desktop_file), then the tests.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import pyatspi  # noqa: E402  # reaches the accessibility bus only when first asked for the desktop
from gi.repository import Atspi, GLib  # noqa: E402
from support import runner, waiting  # noqa: E402
from support.core_texts import CoreTexts, close_page_url  # noqa: E402
from support.desktop import RECORDING_OPENER, PrivateDesktop  # noqa: E402
from support.form import Form  # noqa: E402
from support.program import Program as ProgramRun  # noqa: E402
from support.waiting import START_DEADLINE, wait_for  # noqa: E402

TITLE = "星座配对"

YOUR_NAME, TA_NAME = "输入你的姓名", "输入TA的姓名"
YOUR_SIGN, TA_SIGN = "选择你的星座", "选择TA的星座"
START, RESULT = "马上开始配对", "配对结果"

# Accessible name, role, and place in the window (x, y, width, height in window-client coordinates). Roles
# are compared as AT-SPI's numbers: their names change between releases (at-spi2-core 2.56 names the push
# button "button"), the numbers, which screen readers go by, do not.
CONTROLS = [
    (YOUR_NAME, Atspi.Role.TEXT, (32, 96, 169, 19)),
    (TA_NAME, Atspi.Role.TEXT, (256, 96, 169, 19)),
    (YOUR_SIGN, Atspi.Role.COMBO_BOX, (32, 160, 169, 21)),
    (TA_SIGN, Atspi.Role.COMBO_BOX, (256, 160, 169, 21)),
    (START, Atspi.Role.PUSH_BUTTON, (120, 392, 201, 49)),
    (RESULT, Atspi.Role.LIST, (8, 224, 441, 156)),
]
PLACES = {name: place for name, _, place in CONTROLS}
# Where the window's client area lands on the desktop's 1024x768 screen: where the program moves it.
CLIENT_POSITION = (192, 114)

# An accessible object or application that has just gone away only means "not yet" to the waits; any other
# error of the accessibility bus is a failure, and says so.
GONE_AWAY = ("org.freedesktop.DBus.Error.UnknownObject", "org.freedesktop.DBus.Error.ServiceUnknown",
             "The application no longer exists")


def gone_away(error):
    return any(sign in str(error) for sign in GONE_AWAY)


class Session:
    """What an end-to-end test file was given, and the private desktop its tests share; see the module's
    description."""

    def __init__(self, program, print_pairing, form, site_host=None, logs=None, **extra):
        self.program_path = os.path.abspath(program)
        self.core = CoreTexts(os.path.abspath(print_pairing))
        self.site_host = site_host
        self.form = Form(form)
        for name, value in extra.items():
            setattr(self, name, value)
        self.desktop = PrivateDesktop("xzpd-e2e-", logs=logs or os.path.join(os.getcwd(), "artifacts"),
                                      accessibility=True)
        self.started = False
        waiting.count_as_not_yet(GLib.Error, gone_away)

    def start(self):
        """Starts the desktop, once, and points this process's AT-SPI and X clients at it."""
        if self.started:
            return
        self.desktop.start()
        self.desktop.use_in_this_process()  # for pyatspi and python-xlib
        # Ask the program every time, never a cache that may lag behind the window.
        pyatspi.Registry.getDesktop(0).set_cache_mask(Atspi.Cache.NONE)
        self.started = True

    def stop(self):
        self.desktop.stop()

    def program(self, **options):
        """Starts a run of the program on the desktop; see Program for the options."""
        return Program(self, **options)

    def print_pairing(self, *signs):
        """The rows the core composes: the welcome without signs, else the result for the two signs."""
        return self.core.rows(*signs)

    def close_page_url(self):
        return close_page_url(self.site_host)


class SessionTest(unittest.TestCase):
    """A test of the file's session (run_tests gives it); the desktop is started before the first test."""

    session = None
    needs_desktop = True
    maxDiff = None

    def setUp(self):
        if self.needs_desktop:
            self.session.start()


def run_tests(usage, own=()):
    options = runner.options(usage, ["program", "print-pairing", "site-host", "form", *own])
    runner.run_tests(f"end-to-end test {os.path.basename(sys.argv[0])}", Session(**vars(options)))


def tree_nodes(node):
    """The node and its descendants, breadth first, without what lies inside combo boxes (their lists of
    entries, which are no controls of the window)."""
    level = [node]
    while level:
        yield from level
        level = [child for parent in level if parent.getRole() != Atspi.Role.COMBO_BOX
                 for child in parent if child is not None]


def describe_tree(node):
    """The accessible tree below node as a screen reader has it, one line a node: role and name."""
    lines = []

    def walk(node, depth):
        try:
            lines.append(f"{'  ' * depth}{node.getRoleName()} ({node.getRole().value_nick}) {node.name!r}")
            children = [child for child in node if child is not None]
        except GLib.Error as error:
            lines.append(f"{'  ' * depth}(unreadable: {error})")
            return
        if node.getRole() == Atspi.Role.COMBO_BOX:
            lines.append(f"{'  ' * (depth + 1)}({len(children)} children not shown)")
            return
        for child in children:
            walk(child, depth + 1)

    walk(node, 0)
    return "\n".join(lines)


class Program(ProgramRun):
    """One run of the program on the session's desktop; see the module's description for the options."""

    def __init__(self, session, opener=RECORDING_OPENER, env=None, unset=(), path=None, wrapper=(),
                 platform="xcb", output=None, program=None, arguments=(), x_server=None):
        variables = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        if platform is not None:
            variables["QT_QPA_PLATFORM"] = platform
        super().__init__(session.desktop, [program or session.program_path, *arguments],
                         env=dict(variables, **(env or {})),
                         unset=unset, path=path, opener=opener, output=output, wrapper=wrapper,
                         x_server=x_server)

    def wait_until_shown(self):
        """Waits for the X window and for the controls in the accessible tree."""
        self.wait_until_mapped()
        self.frame = wait_for("the program's window in the accessible tree", self.find_frame, START_DEADLINE)
        wanted = ", ".join(f"{role.value_nick} {name!r}" for name, role, _ in CONTROLS)
        self.controls = wait_for(f"the controls ({wanted})", self.find_controls,
                                 seen=lambda: describe_tree(self.frame))

    def find_controls(self):
        """The window's controls by name, once every one is in the accessible tree; None until then."""
        found = {}
        for node in tree_nodes(self.frame):
            for name, role, place in CONTROLS:
                if name not in found and self.is_control(node, name, role, place):
                    found[name] = node
        return found if len(found) == len(CONTROLS) else None

    def is_control(self, node, name, role, place):
        if node.getRole() != role:
            return False
        if role == Atspi.Role.COMBO_BOX:
            # Qt on Linux names an editable combo box after its edit text whenever that is not empty,
            # so the choosers are told apart by their place; the window test checks their names.
            return self.place(node) == place
        return node.name == name

    def find_frame(self):
        for application in pyatspi.Registry.getDesktop(0):
            try:
                if application is None or application.get_process_id() != self.pid:
                    continue
            except GLib.Error:  # an application that has just gone away
                continue
            return next((child for child in application if child is not None and child.name == TITLE), None)
        return None

    # -- reading, as a screen reader does --

    def control(self, name):
        return self.controls[name]

    def place(self, node):
        """Where the node is, in window-client coordinates (x, y, width, height)."""
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        origin = self.origin
        return (box.x - origin[0], box.y - origin[1], box.width, box.height)

    @staticmethod
    def text_of(node):
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    def result_rows(self):
        return [row for row in self.control(RESULT) if row is not None and row.getRole() == Atspi.Role.LIST_ITEM]

    def result_texts(self):
        return [row.name for row in self.result_rows()]

    def chooser_entries(self, chooser):
        entries = pyatspi.findDescendant(self.control(chooser), lambda node: node.getRole() == Atspi.Role.LIST)
        return [entry.name for entry in entries if entry.getRole() == Atspi.Role.LIST_ITEM]

    def chooser_edit(self, chooser):
        edit = next((child for child in self.control(chooser) if child.getRole() == Atspi.Role.TEXT), None)
        if edit is None:
            raise AssertionError(f"the chooser {chooser} has no edit field")
        return edit

    # -- acting, as a user does --

    def click(self, name, x_offset=None):
        """Clicks the control at its vertical middle, x_offset pixels from its left edge (default: centre)."""
        x, y, width, height = PLACES[name]
        self.click_at(x + (width // 2 if x_offset is None else x_offset), y + height // 2)
