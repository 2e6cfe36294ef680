"""The running program as a screen reader sees it, and its fields as assistive technology
writes them, through the accessibility bus.

    accessibility_check.py PID

PID is the program's process: its application is found among the desktop's by it. Every wait is
bounded; the first failed check ends the run with exit code 1 and says what was seen.
"""

import sys
import warnings

import pyatspi
from gi.repository import Atspi

from atspi_support import attributes_of, descendants, expect, fail, find_application, fresh, pump, text_of


def main():
    pid = int(sys.argv[1])
    app = find_application(pid)
    window = app[0]
    expect("the window's role", window.getRole(), pyatspi.ROLE_FRAME)
    expect("the window's name", window.name, "Varnok dmflags")

    everything = descendants(window)
    frames = [f"{a.name!r} ({a.getRoleName()})" for a in everything if a.getRole() == pyatspi.ROLE_FRAME]
    expect("frames inside the window", frames, [])
    lists = [a for a in everything if a.getRole() == pyatspi.ROLE_LIST]
    expect("the lists' names", [a.name for a in lists], ["Flags"])
    fields = {a.name: a for a in everything if a.getRole() == pyatspi.ROLE_TEXT}
    value, command = fields.get("DM Flags"), fields.get("Command line")
    if value is None or command is None:
        fail(f"the two fields are not both there: {sorted(fields)}")
    group = value.parent
    expect("the value field's frame", (group.name, group.getRole()), ("DM Flags", pyatspi.ROLE_PANEL))
    expect("the strip holding it", group.parent.getRole(), pyatspi.ROLE_PANEL)

    # The value field takes an assistive write as a paste: the ten-character limit refuses one
    # it would cut, whole, and a write that fits is the user's edit that the command follows.
    expect("the value field's interfaces include EditableText", "EditableText" in value.get_interfaces(), True)
    Atspi.EditableText.set_text_contents(value, "12345678901")
    expect("the value after writing 11 characters", text_of(value), "0")
    expect("the command after that", text_of(command), "")
    Atspi.EditableText.set_text_contents(value, "1234567890")
    expect("the value after writing 10 characters", text_of(value), "1234567890")
    expect("the command after that", text_of(command), "set dmflags 1441810")
    Atspi.EditableText.insert_text(value, 10, "1", 1)
    expect("the value after inserting an eleventh character", text_of(value), "1234567890")
    # What a screen reader asks when the caret stands after the last digit. The toolkit's bridge
    # answers only the older form of the question.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        word = Atspi.Text.get_text_at_offset(value, 10, Atspi.TextBoundaryType.WORD_START)
    expect("the word at the end of the value", (word.content, word.start_offset, word.end_offset), ("", 10, 10))

    # The command field is read-only: it offers nothing to edit, and a write sent anyway (the
    # bridge then writes the accessible value) changes nothing.
    expect("the command field's interfaces include EditableText", "EditableText" in command.get_interfaces(), False)
    states = fresh(command).getState()
    expect("the command field is read-only", states.contains(pyatspi.STATE_READ_ONLY), True)
    expect("the command field is editable", states.contains(pyatspi.STATE_EDITABLE), False)
    for write in (
        lambda: Atspi.EditableText.set_text_contents(command, "hello"),
        lambda: Atspi.EditableText.insert_text(command, 0, "hello", 5),
        lambda: Atspi.EditableText.delete_text(command, 0, 4),
    ):
        write()
        expect("the command after a write to it", text_of(command), "set dmflags 1441810")

    # An invalid value marks the field as an invalid entry, in the description a screen reader
    # speaks with it and in the text attributes, and the description's change is announced. (The
    # toolkit has no invalid-entry state that its bridge would pass on as AT-SPI's, so the mark
    # travels in these two.)
    changes = []

    def on_description(event):
        if event.source == value:
            changes.append(event.source.description)

    pyatspi.Registry.registerEventListener(on_description, "object:property-change:accessible-description")
    # The program learns of the new listener through the registry, in its own time: the write is
    # repeated, a bounded number of times, until an announcement arrives.
    for _ in range(10):
        Atspi.EditableText.set_text_contents(value, "12abc")
        pump(0.5)
        if changes:
            break
        Atspi.EditableText.set_text_contents(value, "7")
        pump(0.2)
    pyatspi.Registry.deregisterEventListener(on_description, "object:property-change:accessible-description")
    expect("the value after writing an invalid one", text_of(value), "12abc")
    expect("the command after that", text_of(command), "set dmflags 0")
    expect("the description of an invalid entry", fresh(value).description, "Invalid entry. Enter flag value")
    expect("its text attributes", attributes_of(value, 0), {"invalid": "true"})
    expect("the announcement was made", bool(changes), True)

    Atspi.EditableText.set_text_contents(value, "7")
    expect("the value after a valid one", text_of(value), "7")
    expect("the command after that", text_of(command), "set dmflags 7")
    expect("the description of a valid entry", fresh(value).description, "Enter flag value")
    expect("its text attributes", attributes_of(value, 0), {})

    # A toggle writes the value back, which is valid again.
    Atspi.EditableText.set_text_contents(value, "-1")
    expect("the description after -1", fresh(value).description, "Invalid entry. Enter flag value")
    item = lists[0][3]
    action = item.queryAction()
    action.doAction([action.getName(i) for i in range(action.nActions)].index("Toggle"))
    expect("the value after a toggle", text_of(value), "8")
    expect("the description after the write-back", fresh(value).description, "Enter flag value")

    # A screen reader hears of a write that changed the text, and of none that was refused whole
    # or left the text as it was. The listener is known to the program once the first
    # announcement arrives.
    announced = []

    def on_text_changed(event):
        if event.source == value:
            announced.append((event.type, event.detail1, event.any_data))

    pyatspi.Registry.registerEventListener(on_text_changed, "object:text-changed")
    for _ in range(10):
        Atspi.EditableText.set_text_contents(value, "123456789")
        pump(0.5)
        if announced:
            break
        Atspi.EditableText.set_text_contents(value, "8")
        pump(0.2)
    expect("a write that changed the text was announced", bool(announced), True)
    announced.clear()
    answers = [
        Atspi.EditableText.insert_text(value, 9, "01", 2),
        Atspi.EditableText.set_text_contents(value, "12345678901"),
        Atspi.EditableText.set_text_contents(value, "123456789"),
        Atspi.EditableText.delete_text(value, 4, 4),
    ]
    pump(0.5)
    pyatspi.Registry.deregisterEventListener(on_text_changed, "object:text-changed")
    expect("the value after refused writes", text_of(value), "123456789")
    expect("what was announced of refused writes", announced, [])
    # The toolkit's bridge answers every editable-text call as done, refused or not.
    print(f"the bridge's answers to the refused writes: {answers}")
    print("all checks passed")


if __name__ == "__main__":
    main()
