"""The author credit of the running program as a screen reader meets it, through the accessibility
bus: a link whose one action does what a click does, on a desktop without a mail program, so
that the action brings up the box that says the mail program could not be opened.

    link_accessibility_check.py PID

PID is the program's process. Every wait is bounded; the first failed check ends the run with
exit code 1 and says what was seen.
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT_SECONDS = 10


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def pump(seconds):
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
    accessible.clear_cache()
    return accessible


def descendants(root):
    found = []
    for child in fresh(root):
        if child is not None:
            found.append(child)
            found.extend(descendants(child))
    return found


def expect(what, seen, wanted):
    if seen != wanted:
        fail(f"{what}: {seen!r}, not {wanted!r}")
    print(f"ok: {what}: {seen!r}")


def application(pid):
    def probe():
        for app in fresh(pyatspi.Registry.getDesktop(0)):
            if app is not None and app.get_process_id() == pid and fresh(app).childCount > 0:
                return app
        return None

    return wait_for(f"no application of process {pid} on the accessibility bus", probe)


def windows_named(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True, timeout=10, check=False)
    return found.stdout.split()


def main():
    pid = int(sys.argv[1])
    app = application(pid)
    window = app[0]
    everything = descendants(window)
    links = [a for a in everything if a.getRole() == pyatspi.ROLE_LINK]
    expect("the links' names", [a.name for a in links], ["[KZV]Pvt.Brindlecut"])
    statics = [a.name for a in everything if a.name == "Freeware by"]
    expect("the label above the link", statics, ["Freeware by"])
    link = links[0]
    expect("the link is focusable", link.getState().contains(pyatspi.STATE_FOCUSABLE), False)
    action = link.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not names or names[0].lower() != "press":
        fail(f"the link's actions are {names!r}, not press first")
    print(f"ok: the link's actions: {names!r}")

    # The action is the click: with no mail program, the message box comes up once.
    before = windows_named("Varnok dmflags")
    if not action.doAction(0):
        fail("the link's press action was refused")

    def box():
        return [w for w in windows_named("Varnok dmflags") if w not in before]

    shown = wait_for("no message box after the link's press action", box)
    expect("message boxes after the press", len(shown), 1)
    messages = [a.name for a in descendants(application(pid)) if a.name == "Error: Can't open mail program"]
    expect("the box's text", messages, ["Error: Can't open mail program"])
    subprocess.run(["xdotool", "key", "--window", shown[0], "Return"], timeout=10, check=False)
    wait_for("the box still up after Enter", lambda: not box())


if __name__ == "__main__":
    main()
