"""What the package tests share: running a command for its output, and the size of a PNG file."""

import subprocess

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
