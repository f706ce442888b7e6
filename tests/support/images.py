"""Pictures as pixels: a window's screenshot to compare and save, the program's art read back from its PNG
files, a Wayland window's buffer from a PPM file. Pillow reads and writes the files; an Image is RGB, or
RGBA where the file has an alpha channel, which is all the program's art and our screenshots use."""

import os

from PIL import Image as Pillow


def _rgb_or_rgba(picture):
    """The picture in RGB, or in RGBA where it has an alpha channel or a transparent colour."""
    if picture.mode in ("RGB", "RGBA"):
        return picture
    return picture.convert("RGBA" if "A" in picture.getbands() or "transparency" in picture.info else "RGB")


class Image:
    """A Pillow picture, RGB or RGBA, with what the tests ask of it: width, height, `channels`, each pixel as
    a tuple of its channels, and all of them as bytes (red, green, blue and, with 4, alpha; row by row)."""

    def __init__(self, picture):
        self.picture = picture = _rgb_or_rgba(picture)
        self.width, self.height = picture.size
        self.channels = len(picture.mode)
        self._access = picture.load()
        self._pixels = None

    @classmethod
    def from_x_server(cls, size, data):
        """A picture from an X server's 24-bit little-endian image: 4 bytes a pixel, blue, green, red and one
        unused."""
        return cls(Pillow.frombytes("RGB", size, data, "raw", "BGRX"))

    def pixel(self, x, y):
        return self._access[x, y]

    @property
    def pixels(self):
        if self._pixels is None:
            self._pixels = self.picture.tobytes()
        return self._pixels

    def crop(self, x, y, width, height):
        """The part of the picture at x, y of width x height, as an Image."""
        return Image(self.picture.crop((x, y, x + width, y + height)))

    def save(self, path):
        """Writes the picture as a PNG file."""
        self.picture.save(path, "PNG")


def read_png(path):
    """A PNG file as an Image."""
    with Pillow.open(path) as picture:
        if picture.format != "PNG":
            raise ValueError(f"{path} is no PNG")
        picture.load()  # before the file closes
        return Image(picture)


def read_ppm(path):
    """A binary PPM file (P6, 8 bits a channel) as an RGB Image; None if it is empty."""
    if os.path.getsize(path) == 0:
        return None
    with Pillow.open(path) as picture:
        if picture.format != "PPM" or picture.mode != "RGB":
            raise ValueError(f"{path} is no 8-bit binary PPM")
        picture.load()
        return Image(picture)


def wrong_colours(spots):
    """For the waits (waiting.picture_when): a function that lists the spots, each (what, (x, y), colour),
    that a picture does not show in their colour, with the colour it shows instead."""
    def wrong(shot):
        return [f"{what} at {x},{y} is {shot.pixel(x, y)}, not {colour}" for what, (x, y), colour in spots
                if shot.pixel(x, y) != colour]
    return wrong


def differing_pixels(first, second):
    """The places (x, y) where two pictures of the same size and channels differ, row by row."""
    if (first.width, first.height, first.channels) != (second.width, second.height, second.channels):
        raise ValueError(f"a {first.width}x{first.height} picture against a {second.width}x{second.height}")
    if first.pixels == second.pixels:
        return []
    size, width = first.channels, first.width
    return [divmod(start // size, width)[::-1] for start in range(0, len(first.pixels), size)
            if first.pixels[start:start + size] != second.pixels[start:start + size]]
