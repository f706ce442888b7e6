"""The core's texts, from print_pairing (tests/e2e/print_pairing.cpp), for the tests that check the window
against the core: the rows the window's result list shows. And the page the window opens on close, which
the tests hold themselves: its host is a build setting, its scheme, path and query are facts."""

import subprocess


class CoreTexts:
    """The core's texts as the print_pairing program at the path given prints them."""

    def __init__(self, print_pairing):
        self.print_pairing = print_pairing

    def rows(self, *signs):
        """The rows the core composes: the welcome without signs, else the result for the two signs."""
        printed = subprocess.run([self.print_pairing, *map(str, signs)], check=True, capture_output=True)
        return printed.stdout.decode("utf-8").split("\n")[:-1]


def close_page_url(site_host):
    """The page the window hands to the desktop when it closes, on the maker's site at site_host."""
    return f"http://{site_host}/suanming/index.asp?xzpd"
