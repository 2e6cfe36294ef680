#pragma once
// The main window's behaviour as one table of user actions, for every desktop the window runs on:
// each desktop's test drives its own window with its own driver through the same scripts and
// expects the same results. A script is a list of steps separated by ", ", each named as a user
// would do it (type:64, paste-over-all:12abc, backspace-at-end, press:Ctrl+A, click-check:0,
// double-click-check:3, click-text:2, space-in-list, list-key:Home, choose:Select All,
// type-with-alt:1, pre-edit:q, commit:5); a step's text after the colon is taken as written, blanks and tabs
// included. Texts are UTF-8.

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
