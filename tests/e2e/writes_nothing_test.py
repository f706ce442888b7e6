#!/usr/bin/python3
"""End-to-end test of 星座配对: a reading and a close leave nothing on disk and never touch the network.
The program runs under strace with a home and XDG folders of its own; every file it creates, writes,
renames or removes is a fault, except in the toolkit's own folders (allowed_folders), and so is every
Internet socket it opens (its X server, session bus and accessibility bus are local sockets).

Usage: writes_nothing_test.py --program PROGRAM --print-pairing PRINT_PAIRING --site-host HOST --form FORM
       [unittest options] (see e2e_harness.py)
The trace goes to ./artifacts/writes-nothing.strace. Needs what window_test.py needs, and strace.
"""

import os
import re
import shutil
import subprocess

from e2e_harness import START, SessionTest, run_tests
from support.processes import running_with
from support.waiting import poll, wait_until_equal

# Everything that can create, change or remove a file, and the calls that tell which process is which.
TRACED = ("%file,%process,write,writev,pwrite64,pwritev,pwritev2,sendfile,copy_file_range,splice,"
          "ftruncate,fallocate,fchmod,fchown,fsetxattr,fremovexattr,bind,socket,connect")
OPEN_CALLS = {"open", "openat", "openat2", "creat"}
WRITING_OPEN_FLAGS = {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_TMPFILE"}
# Calls that change the file system by name; symlink's first argument is only the link's text.
NAMED_CHANGES = {"mkdir", "mkdirat", "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir",
                 "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat", "truncate", "chmod",
                 "fchmodat", "chown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat",
                 "setxattr", "lsetxattr", "removexattr", "lremovexattr"}
# Calls that write through a file descriptor, and which argument is the one written to.
DESCRIPTOR_WRITES = {"write": 0, "writev": 0, "pwrite64": 0, "pwritev": 0, "pwritev2": 0, "sendfile": 0,
                     "ftruncate": 0, "fallocate": 0, "fchmod": 0, "fchown": 0, "fsetxattr": 0,
                     "fremovexattr": 0, "copy_file_range": 2, "splice": 2}
STANDARD_STREAMS = {"1", "2"}  # whatever they are, they are the caller's, not files the program chose
CLONE_CALLS = {"clone", "clone3", "fork", "vfork"}
INTERNET = re.compile(r"\bAF_INET6?\b")  # a socket's family, as socket() and connect() print it

LINE = re.compile(r"^(\d+) +(.*)$")
CALL = re.compile(r"^([a-z0-9_]+)\((.*)\) += (.*)$", re.S)
UNFINISHED = " <unfinished ...>"
RESUMED = re.compile(r"^<\.\.\. ([a-z0-9_]+) resumed>(.*)$", re.S)
DESCRIPTOR = re.compile(r"^(?:-?\d+|AT_FDCWD)<(.*)>$", re.S)
STRING = re.compile(r'"((?:[^"\\]|\\.)*)"')  # used with match(), so anchored where it starts
SOCKET_PATH = re.compile(r'sun_path="((?:[^"\\]|\\.)*)"')


def allowed_folders(env):
    """The toolkit's own folders, where it may keep what it needs: the runtime folder, which Qt creates
    when it is missing, and fontconfig's cache, which fontconfig refreshes when the system's cache is
    out of date (it is current on our machines, so nothing is written there)."""
    return [env["XDG_RUNTIME_DIR"], os.path.join(env["XDG_CACHE_HOME"], "fontconfig")]


def split_arguments(text):
    """The top-level arguments of a traced call, as strace prints them."""
    arguments, depth, start, index = [], 0, 0, 0
    while index < len(text):
        character = text[index]
        if character == '"':
            string = STRING.match(text, index)
            index = string.end() if string else index + 1
            continue
        if character in "([{":
            depth += 1
        elif character in ")]}":
            depth -= 1
        elif character == "," and depth == 0:
            arguments.append(text[start:index].strip())
            start = index + 1
        index += 1
    arguments.append(text[start:].strip())
    return arguments


def unquote(text):
    match = STRING.match(text)
    if not match:
        return None
    raw = match.group(1).encode("latin-1", "backslashreplace")
    return raw.decode("unicode_escape").encode("latin-1").decode("utf-8", "replace")


def descriptor_path(text):
    """The path strace -y shows for a file descriptor argument or result, or None."""
    match = DESCRIPTOR.match(text.strip())
    return match.group(1) if match else None


def is_file(path):
    """Whether a path names a file on disk, rather than a device, a kernel interface, a pipe, a socket or
    a memory file."""
    if not path or not path.startswith("/") or path.startswith("/memfd:"):
        return False
    return not (path.startswith(("/proc/", "/sys/")) or (path.startswith("/dev/") and
                                                          not path.startswith("/dev/shm/")))


def read_calls(trace):
    """The calls of a `strace -f -y` log, as (pid, name, arguments, result), with split calls joined."""
    pending, calls = {}, []
    for line in trace.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        pid, rest = int(match.group(1)), match.group(2)
        if rest.endswith(UNFINISHED):
            pending[pid] = (len(calls), rest[:-len(UNFINISHED)])
            calls.append(None)  # keeps the call's place in the order of events
            continue
        resumed = RESUMED.match(rest)
        if resumed:
            if pid not in pending:
                continue
            place, start = pending.pop(pid)
            rest = start + resumed.group(2)
        else:
            place = None
        call = CALL.match(rest)
        if call:
            entry = (pid, call.group(1), split_arguments(call.group(2)), call.group(3))
            if place is None:
                calls.append(entry)
            else:
                calls[place] = entry
    return [call for call in calls if call]


def calls_by_whom(calls, program):
    """The calls that succeeded, as (theirs, pid, name, arguments): theirs is true for the calls of the
    programs it started (the opener), false for the program's own."""
    started_other = {}  # pid: it has replaced itself with another program
    for pid, name, arguments, result in calls:
        failed = result.startswith("-1") or result.startswith("?")
        if name == "execve" and not failed:
            path = unquote(arguments[0])
            started_other[pid] = os.path.realpath(path) != os.path.realpath(program)
        if name in CLONE_CALLS and not failed:
            child = int(result.split()[0])
            started_other[child] = started_other.get(pid, False)
        if not failed:
            yield started_other.get(pid, False), pid, name, arguments, result


def internet_calls(calls, program):
    """The program's own calls that made or reached an Internet (IPv4 or IPv6) socket."""
    found = []
    for theirs, pid, name, arguments, _ in calls_by_whom(calls, program):
        family = {"socket": 0, "connect": 1}.get(name)  # the argument that names the family
        if not theirs and family is not None and INTERNET.search(arguments[family]):
            found.append(f"{pid} {name}({', '.join(arguments)})")
    return found


def written_files(calls, program, working_folder):
    """Files the program (not what it starts) created, wrote, changed or removed, as (path, call) pairs;
    and those written by programs it started."""
    ours, theirs = [], []
    for started_other, pid, name, arguments, result in calls_by_whom(calls, program):
        paths = []
        if name in OPEN_CALLS:
            flags = set(re.findall(r"O_[A-Z]+", " ".join(arguments)))
            if name == "creat" or flags & WRITING_OPEN_FLAGS:
                paths.append(descriptor_path(result) or resolve(arguments, 0, working_folder))
        elif name in NAMED_CHANGES:
            named = [index for index, argument in enumerate(arguments) if argument.startswith('"')]
            if name.startswith("symlink"):
                named = named[-1:]
            paths += [resolve(arguments, index, working_folder) for index in named]
            if not named:  # utimensat and the like on a descriptor
                paths.append(descriptor_path(arguments[0]))
        elif name in DESCRIPTOR_WRITES:
            target = arguments[DESCRIPTOR_WRITES[name]]
            if target.split("<", 1)[0] not in STANDARD_STREAMS:
                paths.append(descriptor_path(target))
        elif name == "bind":
            socket = SOCKET_PATH.search(arguments[1])
            if socket:  # a named socket is a file too; abstract ones print as sun_path=@"..."
                paths.append(unquote('"' + socket.group(1) + '"'))

        whose = theirs if started_other else ours
        whose += [(path, f"{pid} {name}({', '.join(arguments)})") for path in paths if is_file(path)]
    return ours, theirs


def resolve(arguments, index, working_folder):
    """The absolute path of a path argument, against the directory descriptor before it (the *at calls)."""
    path = unquote(arguments[index])
    if path is None or path.startswith("/"):
        return path
    folder = descriptor_path(arguments[index - 1]) if index > 0 else None
    return os.path.normpath(os.path.join(folder or working_folder, path))


def inside(path, folder):
    return os.path.commonpath([os.path.realpath(path), os.path.realpath(folder)]) == os.path.realpath(folder)



class WritesNothingTest(SessionTest):
    def test_a_reading_and_a_close_write_no_file(self):
        if not shutil.which("strace"):
            self.fail("strace is missing (scripts/deps test installs it)")
        # qemu-user, which runs another architecture's programs (an emulated arm64 root), has no ptrace.
        probe = subprocess.run(["strace", "-qq", "-o", os.devnull, "true"], capture_output=True, text=True)
        if probe.returncode != 0 and "Function not implemented" in probe.stderr:
            self.skipTest("strace cannot trace here, ptrace is not implemented: "
                          + probe.stderr.splitlines()[0])
        names = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "TMPDIR")
        folders = {name: os.path.join(self.session.desktop.folder, "own", name.lower()) for name in names}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700)
        trace = os.path.join(self.session.desktop.logs, "writes-nothing.strace")
        program = self.session.program(env=folders, output="writes-nothing",
                          wrapper=["strace", "-f", "-qq", "-yy", "-s", "4096", "-e", f"trace={TRACED}", "-o",
                                   trace, "--"])
        self.addCleanup(program.stop)

        program.wait_until_shown()
        program.click(START)
        wait_until_equal("result rows after a click on the start button", program.result_texts,
                         self.session.print_pairing(-1, -1))
        exit_code, _ = program.wait_for_exit(program.send_close_request())
        self.assertEqual(exit_code, 0, "exit code")
        poll(lambda: program.opened_urls() and not running_with(program.opener))
        self.assertEqual(program.opened_urls(), [[self.session.close_page_url()]],
                         "calls of the stand-in xdg-open")

        with open(trace, encoding="utf-8", errors="replace") as log:
            calls = read_calls(log.read())
        ours, theirs = written_files(calls, self.session.program_path, os.getcwd())
        self.assertEqual(internet_calls(calls, self.session.program_path), [],
                         f"Internet sockets the program opened (see {trace})")
        allowed = allowed_folders(program.env)
        self.assertEqual([(path, call) for path, call in ours
                          if not any(inside(path, folder) for folder in allowed)], [],
                         f"files the program wrote outside {allowed} (see {trace})")
        # The stand-in opener appends to its record: proof that the trace sees writes and tells whose.
        self.assertEqual({path for path, _ in theirs}, {program.record}, "files the stand-in xdg-open wrote")
        # Also without the trace: the program's own folders hold nothing but the toolkit's.
        left = [os.path.join(place, name) for folder in folders.values()
                for place, subfolders, files in os.walk(folder) for name in subfolders + files
                if not any(inside(os.path.join(place, name), kept) for kept in allowed)]
        self.assertEqual(left, [], "files in the home and XDG folders after the run")


if __name__ == "__main__":
    run_tests(__doc__)
