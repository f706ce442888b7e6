"""The core's texts, from print_pairing (tests/e2e/print_pairing.cpp), so that no reading is copied into a
test: the rows the window's result list shows, and the page the window hands to the desktop on close."""

import subprocess

PRINT_PAIRING = None  # the print_pairing program; the test's main sets it from its command line


def print_pairing(*arguments):
    """The rows the core composes: the welcome without signs, else the result for the two signs."""
    output = subprocess.run([PRINT_PAIRING, *map(str, arguments)], check=True, capture_output=True).stdout
    return output.decode("utf-8").split("\n")[:-1]


def close_page_url():
    """The page the window hands to the desktop when it closes, as the build configured it."""
    [url] = print_pairing("--close-page-url")
    return url
