"""What the end-to-end tests, the Windows tests under Wine, the benchmarks and scripts/screenshot share to
drive the program from outside, one module an idea:

    processes   starting processes, and ending every one of them, however detached, pass or fail
    waiting     polling until something holds (a window's picture, say), with a deadline
    images      pictures as RGB(A) pixels, read from and written to PNG files (Pillow)
    desktop     the private desktop: X servers, a session bus, the accessibility bus, stand-in URL openers
    program     one run of a program on the desktop: its X window and popups, clicks and keys, its picture,
                its move and close
    wine        a Wine prefix, and Windows programs run in it on the desktop
    form        the window's form (resources/Unit1.ui): its client size and where its controls are
    core_texts  the core's texts, from the print_pairing tool, and the page the window opens on close
    runner      the main of a test file: its settings from the command line, handed to its tests

Import them as `from support import desktop` with the tests folder on sys.path. They need Debian's Python
with python3-xlib, python3-pil and python3-psutil, Xvfb and dbus-daemon; xdotool for input, at-spi2-core for
the accessibility bus and Wine for the wine module (scripts/deps installs them all).
"""
