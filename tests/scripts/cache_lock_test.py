#!/usr/bin/python3
"""The cache folder's lock (lock_cache and unlock_cache in scripts/lib.sh), which every script that writes
into the folder takes first: while one shell holds it, the lock file is locked for every other process and
a second writer says that it waits, then goes on once the first ends; unlock_cache frees it at once, even
while a process the shell started, which shares the lock, still runs (scripts/in-debian gives it up so
before it runs commands that take it themselves).

Usage: cache_lock_test.py [unittest options]
"""

import os
import subprocess
import tempfile
import unittest

# The top of the tree the test is in.
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Seconds to wait for a shell that should answer at once; generous, as the machine may be busy.
DEADLINE = 60


class CacheLock(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.cache = os.path.join(folder.name, "cache")
        self.lock = os.path.join(self.cache, "lock")

    def shell(self, script):
        """A bash running script with scripts/lib.sh sourced, in the top of the tree, its stdin, stdout and
        stderr pipes to this test; it is ended, and its pipes closed, when the test ends."""
        env = dict(os.environ, XZPD_CACHE_DIR=self.cache)
        process = subprocess.Popen(["/bin/bash", "-euc", ". scripts/lib.sh\n" + script], cwd=SOURCE, env=env,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        self.addCleanup(self.end, process)
        return process

    @staticmethod
    def end(process):
        process.stdin.close()
        try:
            process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        process.stdout.close()
        process.stderr.close()

    def line(self, stream):
        """The next line of a shell's output (the shells here print a few short lines, then wait)."""
        return stream.readline().rstrip("\n")

    def locked_by_someone(self):
        """Whether another process holds the lock: flock fails to take it without waiting."""
        run = subprocess.run(["flock", "--nonblock", self.lock, "true"], timeout=DEADLINE)
        self.assertIn(run.returncode, (0, 1), "flock itself failed")
        return run.returncode == 1

    def test_a_second_writer_waits_for_the_first(self):
        first = self.shell('lock_cache; echo locked; read -r _ || true')
        self.assertEqual(self.line(first.stdout), "locked")
        self.assertTrue(self.locked_by_someone())

        second = self.shell('lock_cache; echo locked')
        self.assertEqual(self.line(second.stderr),
                         f"Waiting for another build to finish writing {self.cache}")
        self.assertIsNone(second.poll(), "the second writer went on while the first held the lock")
        first.stdin.close()  # the first ends
        self.assertEqual(first.wait(timeout=DEADLINE), 0)
        self.assertEqual(self.line(second.stdout), "locked")
        self.assertEqual(second.wait(timeout=DEADLINE), 0)
        self.assertFalse(self.locked_by_someone())

    def test_unlock_frees_it_though_a_started_process_shares_it(self):
        holder = self.shell('lock_cache; sleep 600 & child=$!\n'
                            'unlock_cache; echo "$child"; read -r _ || true; kill "$child"')
        child = int(self.line(holder.stdout))
        # The process started while the lock was held has the lock file open, as the shell had.
        open_files = {os.path.realpath(f"/proc/{child}/fd/{fd}") for fd in os.listdir(f"/proc/{child}/fd")}
        self.assertIn(os.path.realpath(self.lock), open_files)
        self.assertFalse(self.locked_by_someone())


if __name__ == "__main__":
    unittest.main(verbosity=2)
