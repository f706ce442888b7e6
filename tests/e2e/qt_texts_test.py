#!/usr/bin/python3
"""End-to-end test of 星座配对's texts that Qt draws rather than the program: the edit menus of the name
fields and the choosers (Undo, Copy, Paste, ...) read in Simplified Chinese under any locale, and the
program still runs, with those menus in English, where Qt's translations are missing.

Usage: qt_texts_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       --qtpaths QTPATHS [unittest options] (see e2e_harness.py)
QTPATHS is Qt's qtpaths tool, which tells where the Qt the program runs on keeps its plugins. Needs what
window_test.py needs.
"""

import os
import shutil
import subprocess
import time

import pyatspi
from e2e_harness import PLACES, YOUR_NAME, YOUR_SIGN, SessionTest, run_tests
from gi.repository import Atspi, GLib
from support.waiting import DEADLINE, wait_until_equal

CHINESE_MENU = ["撤消(U)", "重做(R)", "剪切(T)", "复制(C)", "粘贴(P)", "删除", "全选"]
ENGLISH_MENU = ["Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"]



def edit_menu(program, field):
    """The items of the menu a right click on the field opens, as a screen reader reads them. Qt leaves
    popup menus out of the program's accessible tree, so the menu is found by the event it sends when it
    shows."""
    shown = []

    def on_showing(event):
        if event.detail1 and event.source is not None and event.source.getRole() == Atspi.Role.POPUP_MENU:
            shown.append(event.source)

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    try:
        x, y, _, height = PLACES[field]
        program.click_at(x + 40, y + height // 2, button=3)
        deadline = time.monotonic() + DEADLINE
        while not shown and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.02)
    finally:
        pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
    if not shown:
        raise AssertionError(f"no menu showed on a right click on {field}")
    # Each item's name is its text, then a tab and its shortcut.
    items = [item.name.split("\t")[0] for item in shown[-1]
             if item is not None and item.getRole() == Atspi.Role.MENU_ITEM]
    program.press("Escape")
    return items


class QtTextsTest(SessionTest):
    def test_edit_menus_read_in_chinese(self):
        program = self.session.program()  # under LANG=C.UTF-8, a locale that asks for no language
        self.addCleanup(program.stop)
        program.wait_until_shown()
        for field in (YOUR_NAME, YOUR_SIGN):
            with self.subTest(field=field):
                self.assertEqual(edit_menu(program, field), CHINESE_MENU)

    def test_runs_with_english_menus_where_qt_translations_are_missing(self):
        # A copy of the program beside a qt.conf that points Qt to an empty folder for its translations.
        folder = os.path.join(self.session.desktop.folder, "no-translations")
        os.makedirs(os.path.join(folder, "translations"))
        copy = os.path.join(folder, os.path.basename(self.session.program_path))
        shutil.copy2(self.session.program_path, copy)
        plugins = subprocess.run([self.session.qtpaths, "--query", "QT_INSTALL_PLUGINS"], check=True,
                                 capture_output=True, text=True).stdout.strip()
        with open(os.path.join(folder, "qt.conf"), "w") as settings:
            settings.write(f"[Paths]\nPlugins={plugins}\nTranslations={folder}/translations\n")

        program = self.session.program(program=copy, output="no-translations")
        self.addCleanup(program.stop)
        program.wait_until_shown()
        wait_until_equal("welcome rows", program.result_texts, self.session.print_pairing())
        self.assertEqual(edit_menu(program, YOUR_NAME), ENGLISH_MENU)


if __name__ == "__main__":
    run_tests(__doc__, own=["qtpaths"])
