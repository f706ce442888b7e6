#!/usr/bin/python3
"""End-to-end test of 星座配对 in hostile surroundings: no URL opener at all, one that never returns, a
close request sent twice, a close before any click. In each the program must end promptly and cleanly
when the window is closed, and hand its page to the desktop at most once.

Usage: hostile_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options] (see e2e_harness.py)
Program output goes to ./artifacts/hostile-*.log. Needs what window_test.py needs.
"""

import os

from e2e_harness import START, SessionTest, run_tests
from support.desktop import HANGING_OPENER, RECORDING_OPENER
from support.processes import running_with
from support.waiting import poll, wait_for, wait_until_equal

# A user who closes the window expects it gone at once; a second is generous even on a busy machine.
EXIT_DEADLINE = 1.0

NOTHING_ON_PATH, TOOLS_ON_PATH = "only an empty folder", "the usual tools"

# What surrounds the program, and what the user does before closing the window.
CASES = [
    # what, stand-in URL opener, PATH, close requests, a reading before the close
    ("no URL opener or browser anywhere", None, NOTHING_ON_PATH, 1, True),
    ("a URL opener that never returns", HANGING_OPENER, TOOLS_ON_PATH, 1, True),
    ("the close request sent twice", RECORDING_OPENER, TOOLS_ON_PATH, 2, True),
    ("closed before any click", RECORDING_OPENER, TOOLS_ON_PATH, 1, False),
]



class HostileTest(SessionTest):
    def test_close_ends_the_program_at_once_and_requests_the_page_at_most_once(self):
        for number, case in enumerate(CASES, 1):
            what, opener, path, _, _ = case
            with self.subTest(case=what):
                folders = None
                if path == NOTHING_ON_PATH:
                    folders = [os.path.join(self.session.desktop.folder, f"empty-bin{number}")]
                    os.makedirs(folders[0])
                program = self.session.program(opener=opener, path=folders, output=f"hostile-{number}")
                try:
                    self.check_close(program, *case)
                finally:
                    program.stop()

    def check_close(self, program, what, opener, _path, close_requests, read_first):
        url = self.session.close_page_url()
        if read_first:
            program.wait_until_shown()
            program.click(START)
            wait_until_equal(f"{what}: result rows after a click on the start button",
                             program.result_texts, self.session.print_pairing(-1, -1))
        else:
            program.wait_until_mapped()

        sent = program.send_close_request(times=close_requests)
        exit_code, seconds = program.wait_for_exit(sent)
        self.assertIsNotNone(exit_code, f"{what}: the program still runs {seconds:.0f} s after the close")
        print(f"  {what}: exited {seconds:.3f} s after the close request", flush=True)
        self.assertEqual(exit_code, 0, f"{what}: exit code")
        self.assertLessEqual(seconds, EXIT_DEADLINE,
                             f"{what}: seconds from the close request to the program's exit")

        if opener:
            # Any opener was started before the program exited; wait until it has written its record.
            poll(lambda: program.opened_urls() and not running_with(program.opener))
            self.assertEqual(program.opened_urls(), [[url]], f"{what}: calls of the stand-in xdg-open")
        if opener is HANGING_OPENER:
            wait_for(f"{what}: the stand-in xdg-open, still running after the program exited",
                     program.leftovers)
        # With no opener the toolkit says on stderr that it found no browser, naming the page.
        unopened = [line for line in program.output().splitlines() if url in line]
        self.assertLessEqual(len(unopened), 0 if opener else 1,
                             f"{what}: requests for the page that reached no opener: {unopened}")


if __name__ == "__main__":
    run_tests(__doc__)
