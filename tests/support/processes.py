"""Starting processes for the tests and benchmarks, and ending every one of them, however detached (a URL
opener the program starts, the accessibility registry, Wine's server), pass or fail."""

import atexit
import ctypes
import errno
import os
import signal
import subprocess
import time

import psutil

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


# ---- Finding processes (psutil) ----

def descendants(root=None):
    """Process ids of root's descendants (default: this process's), zombies included."""
    try:
        return [child.pid for child in psutil.Process(root).children(recursive=True)]
    except psutil.NoSuchProcess:
        return []


def _processes_whose(attribute, wanted):
    """Live descendants of this process (not zombies, which have neither environment nor command line left)
    whose psutil attribute ("environ", "cmdline") satisfies wanted. take_charge() makes every process
    started from here, however detached, a descendant; asking only those is quicker than asking all."""
    found = []
    for process in psutil.Process().children(recursive=True):
        try:
            value = getattr(process, attribute)()
        except psutil.Error:
            continue
        if value and wanted(value):
            found.append(process.pid)
    return found


def running_with_environment(entry):
    """Live processes started from here with the `NAME=value` entry in their environment."""
    name, _, value = entry.partition("=")
    return _processes_whose("environ", lambda environment: environment.get(name) == value)


def running_with(text):
    """Live processes started from here whose command line mentions text."""
    return _processes_whose("cmdline", lambda command_line: text in "\0".join(command_line))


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
    for child in psutil.Process().children():
        try:
            if child.status() == psutil.STATUS_ZOMBIE and child.pid not in _started:
                reap_children([child.pid])
        except psutil.NoSuchProcess:
            continue


def end_processes(find):
    """Ends the processes find() lists, politely first, until it lists none, and collects those that are our
    children. Returns the ids it could not end."""
    found = set(find())
    if not found:
        return []
    for signal_number in (signal.SIGTERM, signal.SIGKILL):
        deadline = time.monotonic() + 5
        sent = set()
        while True:
            for pid in found - sent:
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
                sent.add(pid)
            reap_children(sent)
            found = set(find())
            if not found:
                return []
            if time.monotonic() > deadline:
                break
            time.sleep(0.05)
    return sorted(found)
