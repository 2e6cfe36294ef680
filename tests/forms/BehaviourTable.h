#pragma once
// The main window's behaviour as one table of user actions, for every desktop the window runs on:
// each desktop's test drives its own window with its own driver through the same scripts and
// expects the same results. A script is a list of steps separated by ", ", each named as a user
// would do it; a step's text after the colon is taken as written, blanks and tabs included, and
// positions in the value field count code points. Texts are UTF-8.
//   In the value field: type:64, type-with-alt:1, pre-edit:q, commit:5, press:Ctrl+A,
//     caret:2 (the caret before code point 2), select:1..3 (code points 1 to 3),
//     paste:12 (Ctrl+V over the selection or at the caret), paste-over-all:12abc,
//     paste-nothing-over-all, shift-insert-over-all:$1F, cut (Ctrl+X of the selection),
//     backspace-at-end, backspace-at:2, delete-at:2.
//   In the list: click-check:0, double-click-check:3, click-text:2, space-in-list, list-key:Home.
//   The context menu: choose:Select All (by its access key), dismiss-menu (with Escape).
//   In the command field: type-in-command:5, commit-in-command:5, paste-in-command:5,
//     cut-in-command, delete-in-command, backspace-in-command.
// The random run of user actions (stress_qtest.cpp) logs in these steps, so that the script of a
// failing run pastes in here as a row.

#include <cstdint>

namespace behaviour {

struct TResult {
  const char* Text;  // the value field's text
  bool Red;          // its colour: red, or the window-text colour
  std::int32_t Marks;
  const char* Command;
};

struct TRow {
  const char* Name;
  const char* Script;
  TResult After;
};

// The sequence of user actions from start-up: each step starts from what the one before left.
inline constexpr TRow Sequence[] = {
    {"1", "choose:Deselect All", {"0", false, 0, ""}},
    {"2", "backspace-at-end", {"", true, 0, "set dmflags 0"}},
    {"3", "type:6", {"6", false, 6, "set dmflags 6"}},
    {"4", "type:4", {"64", false, 0, "set dmflags 0"}},
    {"5", "type:q", {"64", false, 0, "set dmflags 0"}},
    {"6", "click-check:0", {"1", false, 1, "set dmflags 1"}},
    {"7", "paste-over-all:12abc", {"12abc", true, 0, "set dmflags 0"}},
    {"8", "choose:Select All", {"1984575", false, 1984575, "set dmflags 1984575"}},
    {"9", "choose:Deselect All", {"0", false, 0, "set dmflags 0"}},
};

// Scripts that each start from a new window.
inline constexpr TRow UserActions[] = {
    {"start-up", "", {"0", false, 0, ""}},
    {"deselect at start leaves the command empty", "choose:Deselect All", {"0", false, 0, ""}},
    {"cancel changes nothing", "choose:Cancel", {"0", false, 0, ""}},
    {"empty is invalid", "backspace-at-end", {"", true, 0, "set dmflags 0"}},
    {"typed 007 keeps its form", "backspace-at-end, type:007", {"007", false, 7, "set dmflags 7"}},
    {"bits outside the table drop out", "backspace-at-end, type:64", {"64", false, 0, "set dmflags 0"}},
    {"4095 ticks seven", "backspace-at-end, type:4095", {"4095", false, 2111, "set dmflags 2111"}},
    {"largest value", "backspace-at-end, type:2147483647", {"2147483647", false, 1984575, "set dmflags 1984575"}},
    {"one past the largest", "backspace-at-end, type:2147483648", {"2147483648", true, 0, "set dmflags 0"}},
    {"pasted negative", "paste-over-all:-5", {"-5", true, 0, "set dmflags 0"}},
    {"pasted minus zero", "paste-over-all:-0", {"-0", false, 0, "set dmflags 0"}},
    {"pasted hex", "paste-over-all:$1F", {"$1F", false, 31, "set dmflags 31"}},
    {"pasted with blanks and a tab", "paste-over-all:  42\t", {"  42\t", false, 42, "set dmflags 42"}},
    {"pasted no-break space", "paste-over-all:42\u00a0", {"42\u00a0", true, 0, "set dmflags 0"}},
    {"overlong paste is refused whole", "paste-over-all:0000000000000000042", {"0", false, 0, ""}},
    {"overlong paste after blanks is refused", "paste-over-all:   2147483647", {"0", false, 0, ""}},
    {"select all replaces a typed 2147483647",
     "backspace-at-end, type:2147483647, choose:Select All",
     {"1984575", false, 1984575, "set dmflags 1984575"}},
    {"select all twice", "choose:Select All, choose:Select All", {"1984575", false, 1984575, "set dmflags 1984575"}},
    {"deselect after red", "paste-over-all:abc, choose:Deselect All", {"0", false, 0, "set dmflags 0"}},
    {"toggle after red writes back", "paste-over-all:abc, click-check:2", {"4", false, 4, "set dmflags 4"}},
    {"toggle replaces a typed 64", "backspace-at-end, type:64, click-check:0", {"1", false, 1, "set dmflags 1"}},
    {"text click only selects", "click-text:3", {"0", false, 0, ""}},
    {"double click toggles twice", "double-click-check:3", {"0", false, 0, "set dmflags 0"}},
    {"space toggles the selected item", "click-text:2, space-in-list", {"4", false, 4, "set dmflags 4"}},
    {"space without a selection does nothing", "space-in-list", {"0", false, 0, ""}},
    {"Home then space ticks the first item", "list-key:Home, space-in-list", {"1", false, 1, "set dmflags 1"}},
    {"Up then space ticks the first item", "list-key:Up, space-in-list", {"1", false, 1, "set dmflags 1"}},
    {"filter refuses letters signs and others",
     "type:a, type:-, type:+, type:$, type: , type:\u00e9, type:\u0131, type:\u0664, press:Return",
     {"0", false, 0, ""}},
    {"backspace works", "type:12, backspace-at-end", {"01", false, 1, "set dmflags 1"}},
    {"typing stops at ten characters", "type:1234567890123", {"0123456789", false, 1722389, "set dmflags 1722389"}},
    {"Alt with a digit, a sign or a letter types nothing",
     "backspace-at-end, type:14, type-with-alt:1, type-with-alt:-, type-with-alt:a, type-with-alt:+",
     {"14", false, 14, "set dmflags 14"}},
    {"pre-edit over a selection changes nothing",
     "backspace-at-end, type:14, press:Ctrl+A, pre-edit:q",
     {"14", false, 14, "set dmflags 14"}},
    {"a refused commit after pre-edit keeps the value",
     "backspace-at-end, type:14, press:Ctrl+A, pre-edit:q, commit:q",
     {"14", false, 14, "set dmflags 14"}},
    {"a committed digit replaces the selection",
     "backspace-at-end, type:14, press:Ctrl+A, pre-edit:5, commit:5",
     {"5", false, 5, "set dmflags 5"}},
    // Edits at a place in the value field, as the random run of user actions makes them.
    {"typed at the caret", "paste-over-all:1234, caret:2, type:9", {"12934", false, 6, "set dmflags 6"}},
    {"the caret counts code points",
     "paste-over-all:1\U0001d7ce2, caret:2, type:5",
     {"1\U0001d7ce52", true, 0, "set dmflags 0"}},
    {"a paste replaces the selection",
     "paste-over-all:12345, select:1..3, paste:9",
     {"1945", false, 25, "set dmflags 25"}},
    {"a paste at the caret", "paste-over-all:12, caret:1, paste:34", {"1342", false, 62, "set dmflags 62"}},
    {"a paste over a selection counts what it replaces",
     "paste-over-all:1234567890, select:2..8, paste:5555",
     {"12555590", false, 1966086, "set dmflags 1966086"}},
    {"a paste over a selection is refused whole past the limit",
     "paste-over-all:12345, select:1..2, paste:1234567",
     {"12345", false, 57, "set dmflags 57"}},
    {"backspace at a place", "paste-over-all:12345, backspace-at:2", {"1345", false, 1, "set dmflags 1"}},
    {"backspace at the start does nothing",
     "paste-over-all:12345, backspace-at:0",
     {"12345", false, 57, "set dmflags 57"}},
    {"delete at a place", "paste-over-all:12345, delete-at:2", {"1245", false, 29, "set dmflags 29"}},
    {"delete at the end does nothing", "paste-over-all:12345, delete-at:5", {"12345", false, 57, "set dmflags 57"}},
    {"cut takes the selection", "paste-over-all:12345, select:1..3, cut", {"145", false, 17, "set dmflags 17"}},
    {"cut without a selection does nothing",
     "paste-over-all:12345, caret:2, cut",
     {"12345", false, 57, "set dmflags 57"}},
    {"the cut text pastes back",
     "paste-over-all:12345, select:1..3, cut, caret:3, press:Ctrl+V",
     {"14523", false, 2107, "set dmflags 2107"}},
    {"Escape closes the menu and changes nothing",
     "type:5, dismiss-menu, type:1",
     {"051", false, 51, "set dmflags 51"}},
};

// What the window review asked for on every desktop: a commit keeps no control character, a
// paste of no text changes nothing, Shift+Insert takes the paste's one way, and the keys that go
// to the first item select it at start.
inline constexpr TRow WindowReviewActions[] = {
    {"a commit keeps no control character", "backspace-at-end, commit:4\t2", {"42", false, 42, "set dmflags 42"}},
    {"a paste of no text changes nothing", "type:7, paste-nothing-over-all", {"07", false, 7, "set dmflags 7"}},
    {"a paste of an empty text changes nothing", "type:7, paste-over-all:", {"07", false, 7, "set dmflags 7"}},
    {"shift insert pastes the same way", "shift-insert-over-all:$1F", {"$1F", false, 31, "set dmflags 31"}},
    {"shift insert refuses an overlong paste whole", "shift-insert-over-all:12345678901", {"0", false, 0, ""}},
    {"Ctrl+Home at start selects the first item",
     "list-key:Ctrl+Home, space-in-list",
     {"1", false, 1, "set dmflags 1"}},
    {"PageUp at start selects the first item", "list-key:PageUp, space-in-list", {"1", false, 1, "set dmflags 1"}},
    {"Down at start selects the second item", "list-key:Down, space-in-list", {"2", false, 2, "set dmflags 2"}},
    {"End selects the last item", "list-key:End, space-in-list", {"1048576", false, 1048576, "set dmflags 1048576"}},
};

// The command field takes nothing from the user: typed, composed, pasted, cut or deleted.
inline constexpr const char* CommandFieldScripts[] = {
    "type-in-command:5", "commit-in-command:5", "paste-in-command:5",
    "cut-in-command",    "delete-in-command",   "backspace-in-command",
};

}  // namespace behaviour
