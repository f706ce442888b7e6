"""Locales the machine need not have, made with localedef into a folder of ours: a program started with
LOCPATH set to that folder and LANG naming one of them runs in it, and the system's own locales stay as
they are (no root needed). The end-to-end tests and the start-up benchmark run the program this way in its
users' locales.

    env = dict(env, **in_locale(folder, {"LANG": "zh_CN.UTF-8"}))

Needs localedef and the locale sources (Debian's locales package; scripts/deps installs it).
"""

import os
import shutil
import subprocess
import tempfile


def generate_locales(folder, names):
    """Makes each locale named as `language_TERRITORY.CHARACTER-MAP` (zh_CN.UTF-8, zh_CN.GB18030) in folder,
    once: a folder kept from an earlier run is used as it is. Returns folder, for LOCPATH."""
    for name in names:
        if os.path.isdir(os.path.join(folder, name)):
            continue
        source, _, character_map = name.partition(".")
        os.makedirs(folder, exist_ok=True)
        # Made aside and renamed, so that a run killed halfway leaves no half-made locale behind.
        unfinished = tempfile.mkdtemp(dir=folder, prefix=".unfinished-")
        try:
            # Exit status 1 means warnings about the locale's sources, with the locale written.
            made = subprocess.run(["localedef", "-i", source, "-f", character_map,
                                   os.path.join(unfinished, name)], capture_output=True, text=True)
            if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(unfinished, name)):
                raise RuntimeError(f"localedef could not make {name}:\n{made.stdout}{made.stderr}")
            os.rename(os.path.join(unfinished, name), os.path.join(folder, name))
        finally:
            shutil.rmtree(unfinished, ignore_errors=True)
    return folder


def in_locale(folder, variables):
    """The variables that select a locale (LANG, and LC_ALL if set), with LOCPATH=folder unless the locale
    is the C library's own C or POSIX; the locale is generated there first."""
    name = variables.get("LC_ALL", variables["LANG"])
    if name.partition(".")[0] in ("C", "POSIX"):
        return dict(variables)
    return dict(variables, LOCPATH=generate_locales(folder, [name]))


def taken_character_map(env):
    """The character map the C library uses in the environment env, or None if it cannot set the locale
    (it then falls back to C without failing, which a test must not mistake for the locale it asked for)."""
    answer = subprocess.run(["locale", "charmap"], env=env, capture_output=True, text=True)
    return None if answer.returncode != 0 or answer.stderr else answer.stdout.strip()


if __name__ == "__main__":
    # For CTest, which makes the locales before the tests that run in them: locales.py FOLDER NAME...
    import sys
    if len(sys.argv) < 3:
        sys.exit("usage: locales.py FOLDER NAME...")
    generate_locales(sys.argv[1], sys.argv[2:])
