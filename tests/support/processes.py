"""Starting processes for the tests and benchmarks, and ending every one of them, however detached (a URL
opener the program starts, the accessibility registry, Wine's server), pass or fail."""

import atexit
import ctypes
import errno
import os
import signal
import subprocess
import time

_started = set()  # ids of the processes start() started; their Popen objects collect them
_clean_ups = []  # what end_all() runs after the processes have ended


def take_charge():
    """Call once, first, in the main of a test or benchmark. Orphans become our children instead of init's,
    so the clean-up finds them, and so does CTest when it kills the tree; a SIGTERM or SIGHUP, like the
    normal exit, ends every process started from here and runs the on_exit() clean-ups."""
    PR_SET_CHILD_SUBREAPER = 36
    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        error = ctypes.get_errno()
        unknown = " is not offered here (qemu-user 7.2 lacks it); the tests need it to end what they start"
        raise OSError(error, "prctl(PR_SET_CHILD_SUBREAPER)" + (unknown if error == errno.EINVAL else ""))
    for signal_number in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signal_number, _end_on_signal)
    atexit.register(end_all)


def on_exit(clean_up):
    """Has end_all() call clean_up (removing a temporary folder, say) once the processes have ended."""
    _clean_ups.append(clean_up)


def end_all():
    """Ends every process this process started, politely first, then runs the clean-ups. Safe to call more
    than once."""
    end_processes(descendants)
    for clean_up in _clean_ups:
        clean_up()


def _end_on_signal(signal_number, _frame):
    end_all()
    os._exit(128 + signal_number)


def start(command, log=None, **options):
    """Starts a process in a session of its own, stdin from /dev/null, stdout and stderr appended to the file
    log (None: this process's own); returns its Popen."""
    output = open(log, "ab") if log else None
    try:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=output, stderr=output,
                                   start_new_session=True, **options)
    finally:
        if output:
            output.close()
    _started.add(process.pid)
    return process


# ---- Finding processes ----

def process_ids():
    return [int(entry) for entry in os.listdir("/proc") if entry.isdigit()]


def _state_and_parent(pid):
    with open(f"/proc/{pid}/stat") as process_status:
        state, parent = process_status.read().rsplit(")", 1)[1].split()[:2]
    return state, int(parent)


def descendants(root=None):
    """Process ids of root's descendants (default: this process's), zombies included."""
    children = {}
    for pid in process_ids():
        try:
            children.setdefault(_state_and_parent(pid)[1], []).append(pid)
        except (OSError, IndexError, ValueError):
            continue
    found, todo = [], [os.getpid() if root is None else root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _processes_whose(part, wanted):
    """Live processes (not zombies, whose files read empty) with wanted in /proc/PID/part."""
    found = []
    for pid in process_ids():
        try:
            with open(f"/proc/{pid}/{part}", "rb") as contents:
                if wanted(contents.read()):
                    found.append(pid)
        except OSError:
            pass
    return found


def running_with_environment(entry):
    """Live processes started with the `NAME=value` entry in their environment."""
    return _processes_whose("environ", lambda environment: entry.encode() in environment.split(b"\0"))


def running_with(text):
    """Live processes whose command line mentions text."""
    return _processes_whose("cmdline", lambda command_line: text.encode() in command_line)


# ---- Ending them ----

def reap_children(pids):
    for pid in pids:
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass  # not our child (its parent reaps it) or reaped already


def reap_orphans():
    """Collects the processes that ended after becoming our children when their parent ended: nobody else
    waits for them. Those start() started are left to their Popen objects."""
    for pid in process_ids():
        try:
            state, parent = _state_and_parent(pid)
        except (OSError, IndexError, ValueError):
            continue
        if state == "Z" and parent == os.getpid() and pid not in _started:
            reap_children([pid])


def end_processes(find):
    """Ends the processes find() lists, politely first, until it lists none, and collects those that are our
    children. Returns the ids it could not end."""
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        deadline = time.monotonic() + 5
        sent = set()
        while True:
            for pid in set(find()) - sent:
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
                sent.add(pid)
            reap_children(sent)
            if not find():
                return []
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
    return find()
