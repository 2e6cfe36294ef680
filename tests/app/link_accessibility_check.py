"""The author credit of the running program as a screen reader meets it, through the accessibility
bus: a link whose one action does what a click does, on a desktop without a mail program, so
that the action brings up the box that says the mail program could not be opened.

    link_accessibility_check.py PID

PID is the program's process. Every wait is bounded; the first failed check ends the run with
exit code 1 and says what was seen.
"""

import subprocess
import sys

import pyatspi

from atspi_support import descendants, expect, fail, find_application, wait_for


def windows_named(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True, timeout=10, check=False)
    return found.stdout.split()


def main():
    pid = int(sys.argv[1])
    app = find_application(pid)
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
    messages = [a.name for a in descendants(find_application(pid)) if a.name == "Error: Can't open mail program"]
    expect("the box's text", messages, ["Error: Can't open mail program"])
    subprocess.run(["xdotool", "key", "--window", shown[0], "Return"], timeout=10, check=False)
    wait_for("the box still up after Enter", lambda: not box())


if __name__ == "__main__":
    main()
