#pragma once
// Small rules about text that the flag model, the form-description reader and the programs'
// messages share, so that each is written once: the value of a hexadecimal digit, the length
// of a well-formed UTF-8 character, and how a text from outside is shown in a message.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// The value of the hexadecimal digit c, "0" to "9", "A" to "F" or "a" to "f"; -1 for any other
// character.
int HexDigitValue(char c);

// The length in bytes of the well-formed UTF-8 character at text[at], or 0 when there is none
// there: a lone continuation byte, a cut sequence, an overlong form, a surrogate or a code point
// above U+10FFFF are not well formed.
std::size_t Utf8Length(std::string_view text, std::size_t at = 0);

// The code point of the well-formed UTF-8 character that character holds whole.
char32_t DecodeUtf8(std::string_view character);

// Whether a terminal shows the character as nothing, as an ordinary blank, or not at all as
// what it is: the C1 controls, the blanks other than U+0020, the format characters (zero-width
// characters, direction marks and overrides, the byte-order mark...), fillers, variation
// selectors, the private-use areas and the noncharacters.
bool IsUnusualCharacter(char32_t point);

// Appends byte as \xNN, with two capital hexadecimal digits.
void AppendHexByte(std::string& out, unsigned char byte);

// A text from outside (a value the user typed, a server's name, the toolkit's message) as it
// can be shown on a terminal: a backslash and, when escapeQuote, a single quote are escaped;
// tab, carriage return and line feed show as \t, \r and \n; other control bytes and every byte
// that is not part of a well-formed UTF-8 character as \xNN; and a character that a terminal
// shows as nothing or as a blank (a no-break space, a zero-width space, a byte-order mark, a
// direction override...) as \u{XXXX}. The result stays one readable line.
std::string EscapeForTerminal(std::string_view text, bool escapeQuote = false);

}  // namespace text
