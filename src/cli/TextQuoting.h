#pragma once
// Showing a text that the user gave inside a message on the terminal. The text may hold any
// bytes, so control characters, a quote and a backslash are escaped, every byte that is not
// part of a well-formed UTF-8 character is written as \xNN, and a character that a terminal
// shows as nothing or as a blank (a no-break space, a zero-width space, a byte-order mark, a
// direction override, ...) is written as \u{XXXX}: the message stays one readable line, shows
// why a value that looks right was refused, and never passes raw control bytes, invisible
// characters or broken UTF-8 to the terminal.

#include <string>
#include <string_view>

namespace cli {

// The text between single quotes, escaped as above.
std::string QuoteForMessage(std::string_view text);

}  // namespace cli
