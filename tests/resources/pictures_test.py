#!/usr/bin/python3
"""Redraws the pictures with the drawing program and checks the committed files against what it draws: the
same pixels in every picture, theme icon and size of the Windows icon, so that a change to the drawing (or a
picture edited by hand) is seen; and the pictures the program decodes at every start stored with every row
unfiltered, which the drawing program writes itself for that reason (they decode in half the time of rows
that libpng filtered, and Qt's PNG writer cannot leave the filters out).

Usage: pictures_test.py DRAW_PICTURES RESOURCES_FOLDER [unittest options]
Needs Pillow (python3-pil) and the drawing program's font, Noto Sans CJK SC Bold (fonts-noto-cjk).
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

from PIL import Image

# What the program compiles in and decodes at start-up.
PROGRAM_PICTURES = ("pictures/icon.png", "pictures/icon@2x.png", "pictures/banner.png",
                    "pictures/banner@2x.png", "pictures/button.png", "pictures/button@2x.png")
THEME_ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
THEME_ICONS = tuple(f"icons/{size}x{size}.png" for size in THEME_ICON_SIZES)
WINDOWS_ICON = "windows/xingzuo-peidui.ico"
WINDOWS_ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def pixel_difference(name, committed, drawn):
    """None where the two images have the same size and RGBA pixels, else what differs."""
    (width, height), drawn_size = committed.size, drawn.size
    if drawn_size != (width, height):
        return f"{name}: {width}x{height} committed, drawn {drawn_size[0]}x{drawn_size[1]}"
    pairs = zip(committed.convert("RGBA").getdata(), drawn.convert("RGBA").getdata())
    differing = [(index, old, new) for index, (old, new) in enumerate(pairs) if old != new]
    if not differing:
        return None
    index, old, new = differing[0]
    return (f"{name}: {len(differing)} of {width * height} pixels differ, the first at "
            f"{index % width},{index // width}: RGBA {old} committed, {new} drawn")


def row_filters(path):
    """The filter type of each row of an 8-bit RGBA PNG file that is not interlaced."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != PNG_SIGNATURE:
        raise AssertionError(f"{path} is not a PNG file")
    position, header, compressed = 8, None, b""
    while position < len(data):
        length, kind = struct.unpack_from(">I4s", data, position)
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise AssertionError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}, "
                             "not 8-bit RGBA without interlacing")
    rows = zlib.decompress(compressed)
    stride = 1 + 4 * width
    if len(rows) != stride * height:
        raise AssertionError(f"{path}: {len(rows)} bytes of rows, not {height} rows of {stride}")
    return rows[::stride]


class PicturesTest(unittest.TestCase):
    draw_pictures = resources = None  # from the command line
    drawn_folder = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="xingzuo-peidui-pictures-")
        cls.drawn_folder = cls.scratch.name
        done = subprocess.run([cls.draw_pictures, cls.drawn_folder], capture_output=True, text=True,
                              env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})
        if done.returncode != 0:
            raise AssertionError(f"draw_pictures exited with {done.returncode}:\n{done.stdout}{done.stderr}")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def drawn(self, name):
        return os.path.join(self.drawn_folder, name)

    def committed(self, name):
        return os.path.join(self.resources, name)

    def test_draws_every_picture_and_theme_icon(self):
        drawn = sorted(os.path.join(folder, name) for folder in os.listdir(self.drawn_folder)
                       for name in os.listdir(self.drawn(folder)))
        self.assertEqual(drawn, sorted(PROGRAM_PICTURES + THEME_ICONS))

    def test_committed_pictures_have_the_drawn_pixels(self):
        for name in PROGRAM_PICTURES + THEME_ICONS:
            with self.subTest(name), Image.open(self.committed(name)) as committed, \
                    Image.open(self.drawn(name)) as drawn:
                difference = pixel_difference(name, committed, drawn)
                if difference:
                    self.fail(difference)

    def test_windows_icon_holds_each_size_as_drawn(self):
        with Image.open(self.committed(WINDOWS_ICON)) as icon:
            self.assertEqual(sorted(icon.ico.sizes()), [(size, size) for size in WINDOWS_ICON_SIZES])
            for size in WINDOWS_ICON_SIZES:
                with self.subTest(size=size), Image.open(self.drawn(f"icons/{size}x{size}.png")) as drawn:
                    image = icon.ico.getimage((size, size))
                    # Stored as PNG, as Windows reads the icon's sizes since Vista.
                    self.assertEqual(image.format, "PNG", f"the {size}x{size} image")
                    difference = pixel_difference(f"{WINDOWS_ICON} at {size}x{size}", image, drawn)
                    if difference:
                        self.fail(difference)

    def test_pictures_read_at_start_are_stored_unfiltered(self):
        for where, path in (("committed", self.committed), ("drawn", self.drawn)):
            for name in PROGRAM_PICTURES:
                with self.subTest(f"{where} {name}"):
                    filters = row_filters(path(name))
                    filtered = [row for row, kind in enumerate(filters) if kind != 0]
                    if filtered:
                        self.fail(f"{where} {name}: {len(filtered)} of {len(filters)} rows stored filtered, "
                                  f"the first row {filtered[0]}")


if __name__ == "__main__":
    PicturesTest.draw_pictures, PicturesTest.resources = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
