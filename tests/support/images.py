"""Pictures as pixels: a window's screenshot to compare and save, the program's art read back from its PNG
files. 8-bit RGB or RGBA only, which is all the program's art and our screenshots use."""

import struct
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_COLOUR_TYPES = {3: 2, 4: 6}  # channels: PNG colour type (RGB, RGBA)


class Image:
    """width x height pixels of `channels` bytes each (red, green, blue and, with 4, alpha), row by row."""

    def __init__(self, width, height, pixels, channels=3):
        if len(pixels) != width * height * channels:
            raise ValueError(f"{len(pixels)} bytes for {width}x{height} pixels of {channels} bytes")
        self.width, self.height, self.pixels, self.channels = width, height, bytes(pixels), channels

    def pixel(self, x, y):
        start = (y * self.width + x) * self.channels
        return tuple(self.pixels[start:start + self.channels])

    def save(self, path):
        """Writes the picture as a PNG file."""
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        stride = self.width * self.channels
        rows = b"".join(b"\0" + self.pixels[y * stride:(y + 1) * stride] for y in range(self.height))
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, PNG_COLOUR_TYPES[self.channels], 0, 0, 0)
        with open(path, "wb") as png:
            png.write(PNG_SIGNATURE + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 6))
                      + chunk(b"IEND", b""))


def read_png(path):
    """An 8-bit RGB or RGBA PNG file without interlacing, as an Image."""
    with open(path, "rb") as png:
        data = png.read()
    if data[:8] != PNG_SIGNATURE:
        raise ValueError(f"{path} is no PNG")
    position, compressed, channels = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            channels = next((n for n, code in PNG_COLOUR_TYPES.items() if code == colour_type), None)
            if depth != 8 or channels is None or interlace != 0:
                raise ValueError(f"{path} is not 8-bit RGB or RGBA without interlacing")
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    raw, stride = zlib.decompress(compressed), width * channels
    pixels, previous = bytearray(), bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        method, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if method == 1:
                row[i] = (row[i] + left) & 0xFF
            elif method == 2:
                row[i] = (row[i] + up) & 0xFF
            elif method == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif method == 4:
                guess = left + up - up_left
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - up_left), 2, up_left))[2]
                row[i] = (row[i] + nearest) & 0xFF
        pixels += row
        previous = row
    return Image(width, height, pixels, channels)


def read_ppm(path):
    """A binary PPM file (P6, 8 bits a channel) as an RGB Image; None if it is empty."""
    with open(path, "rb") as ppm:
        data = ppm.read()
    if not data:
        return None
    fields, position = [], 0
    while len(fields) < 4:  # P6, width, height, maximum value, each after white space
        while data[position:position + 1].isspace():
            position += 1
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{path} is no 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[position + 1:position + 1 + width * height * 3])
