"""What the package tests share: running a command for its output, the size of a PNG file, a menu entry
as desktop-file-validate and a desktop read it, and the packages a relation field names."""

import configparser
import subprocess

from debian.deb822 import PkgRelation
from PIL import Image


def run(*command, env=None):
    """The command's standard output; an error naming the command and all it printed where it fails."""
    done = subprocess.run(command, capture_output=True, text=True, env=env)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def png_size(path):
    """The (width, height) of a PNG file, or None where the file is not a PNG."""
    with Image.open(path) as image:
        return image.size if image.format == "PNG" else None


def menu_entry(path):
    """desktop-file-validate's verdict on the menu entry at path, as (exit status, all it printed), and the
    entry's "Desktop Entry" group, its keys case-sensitive, as desktop files have them."""
    check = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return (check.returncode, check.stdout + check.stderr), entry["Desktop Entry"]


def named_packages(relations):
    """The packages a relation field (Depends, Recommends) names: the first of each set of alternatives."""
    return {alternatives[0]["name"] for alternatives in PkgRelation.parse_relations(relations)}
