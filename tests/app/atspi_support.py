"""What the accessibility checks of the running program share: waiting on the bus with a bound,
reading objects as the program shows them now, walking the tree, finding the program's own
application by its process, and reporting each check as "ok" or as the one failure that ends the
run with exit code 1.
"""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

WAIT_SECONDS = 10


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def pump(seconds):
    """Lets the bus deliver what it has (events among it) for about this long."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(what, probe, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f"{what} within {seconds} s")
        pump(0.05)


def fresh(accessible):
    """The object as the program shows it now, not as the client library cached it."""
    accessible.clear_cache()
    return accessible


def descendants(root):
    found = []
    for child in fresh(root):
        if child is not None:
            found.append(child)
            found.extend(descendants(child))
    return found


def text_of(field):
    return Atspi.Text.get_text(fresh(field), 0, -1)


def attributes_of(field, offset):
    attributes, _start, _end = Atspi.Text.get_attribute_run(fresh(field), offset, False)
    return attributes


def expect(what, seen, wanted):
    if seen != wanted:
        fail(f"{what}: {seen!r}, not {wanted!r}")
    print(f"ok: {what}: {seen!r}")


def find_application(pid):
    def probe():
        desktop = fresh(pyatspi.Registry.getDesktop(0))
        for app in desktop:
            if app is not None and app.get_process_id() == pid and fresh(app).childCount > 0:
                return app
        return None

    return wait_for(f"no application of process {pid} on the accessibility bus", probe)
