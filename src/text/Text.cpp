#include "Text.h"

namespace text {
namespace {

struct CodeRange {
  char32_t First;
  char32_t Last;
};

// The characters of IsUnusualCharacter. In a refused value each of them is the likely reason
// that a text which looks like a number is none.
constexpr CodeRange UnusualRanges[] = {
    {0x0080, 0x00A0},    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x1680, 0x1680},    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F},    {0x3000, 0x3000},   {0x3164, 0x3164},   {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},
    {0xFE00, 0xFE0F},    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},  {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    {0xF0000, 0x10FFFF},
};

}  // namespace

bool IsUnusualCharacter(char32_t point) {
  // U+FFFE and U+FFFF and their counterparts in every plane are noncharacters.
  if ((point & 0xFFFEu) == 0xFFFEu) return true;
  for (const CodeRange& range : UnusualRanges) {
    if (point >= range.First && point <= range.Last) return true;
  }
  return false;
}

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendCodePoint(std::string& out, char32_t point) {
  out += "\\u{";
  int shift = 20;
  while (shift > 4 && (point >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += HexDigits[(point >> shift) & 0x0Fu];
  out += '}';
}

void AppendEscaped(std::string& out, std::string_view text, bool escapeQuote) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8Length(text, i);
    // The backslash is escaped whatever escapeQuote says; otherwise a typed \x41 would look like
    // an escape made here.
    if ((escapeQuote && byte == '\'') || byte == '\\') {
      out += '\\';
      out += text[i];
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20u || byte == 0x7Fu) {
      AppendHexByte(out, byte);
    } else if (length == 0) {
      AppendHexByte(out, byte);
    } else if (const char32_t point = DecodeUtf8(text.substr(i, length)); length > 1 && IsUnusualCharacter(point)) {
      AppendCodePoint(out, point);
    } else {
      out.append(text.substr(i, length));
    }
    // A bad byte moves on by one only, so the next byte is judged afresh: C3 41 shows as \xC3 and
    // then A.
    i += length == 0 ? 1 : length;
  }
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t Utf8Length(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 upwards
  // would pass U+10FFFF.
  const std::size_t n = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((byte(k) & 0xC0) != 0x80) return 0;
  // The second byte settles what the lead cannot: E0 80 80 is overlong, ED A0 80 is the surrogate
  // U+D800, and F4 90 80 80 is U+110000.
  if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) || (lead == 0xF0 && byte(1) < 0x90) ||
      (lead == 0xF4 && byte(1) >= 0x90))
    return 0;
  return n;
}

char32_t DecodeUtf8(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  // The mask keeps the lead's payload: 1F, 0F or 07 for two, three or four bytes. C2 A0 gives 2,
  // then 2 * 64 + 20 hexadecimal, which is A0.
  char32_t point = lead & (0x7Fu >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i)
    point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  return point;
}

void AppendHexByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += HexDigits[byte >> 4];
  out += HexDigits[byte & 0x0Fu];
}

std::string EscapeForTerminal(std::string_view text, bool escapeQuote) {
  std::string out;
  AppendEscaped(out, text, escapeQuote);
  return out;
}

}  // namespace text
