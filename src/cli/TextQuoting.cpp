#include "TextQuoting.h"

#include <cstdint>

namespace cli {
namespace {

// The length of the well-formed UTF-8 character at the start of text, or 0 if there is none.
// Overlong forms, surrogates and code points above U+10FFFF are not well formed.
std::size_t Utf8Length(std::string_view text) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  auto isTail = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0u) == 0x80u; };
  const unsigned char lead = byte(0);
  if (lead < 0x80u) return 1;
  if (lead >= 0xC2u && lead <= 0xDFu) return isTail(1) ? 2 : 0;
  if (lead >= 0xE0u && lead <= 0xEFu) {
    if (!isTail(1) || !isTail(2)) return 0;
    if (lead == 0xE0u && byte(1) < 0xA0u) return 0;
    if (lead == 0xEDu && byte(1) >= 0xA0u) return 0;
    return 3;
  }
  if (lead >= 0xF0u && lead <= 0xF4u) {
    if (!isTail(1) || !isTail(2) || !isTail(3)) return 0;
    if (lead == 0xF0u && byte(1) < 0x90u) return 0;
    if (lead == 0xF4u && byte(1) >= 0x90u) return 0;
    return 4;
  }
  return 0;
}

// The code point of a well-formed UTF-8 character of the given length.
char32_t DecodeUtf8(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  char32_t point = lead & (0x7Fu >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i) {
    point = (point << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  }
  return point;
}

struct CodeRange {
  char32_t First;
  char32_t Last;
};

// Characters that a terminal shows as nothing, as an ordinary blank, or not at all as what
// they are: the C1 controls, the blanks other than U+0020, the format characters (zero-width
// characters, direction marks and overrides, the byte-order mark, invisible operators, tags),
// fillers, variation selectors, the private-use areas and the noncharacters. In a refused
// value each of them is the likely reason that a text which looks like a number is none.
constexpr CodeRange UnusualRanges[] = {
    {0x0080, 0x00A0},    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x1680, 0x1680},    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F},    {0x3000, 0x3000},   {0x3164, 0x3164},   {0xE000, 0xF8FF},   {0xFDD0, 0xFDEF},
    {0xFE00, 0xFE0F},    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD},  {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    {0xF0000, 0x10FFFF},
};

bool IsUnusual(char32_t point) {
  // U+FFFE and U+FFFF and their counterparts in every plane are noncharacters.
  if ((point & 0xFFFEu) == 0xFFFEu) return true;
  for (const CodeRange& range : UnusualRanges) {
    if (point >= range.First && point <= range.Last) return true;
  }
  return false;
}

constexpr char HexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += HexDigits[byte >> 4];
  out += HexDigits[byte & 0x0Fu];
}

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
    const std::size_t length = Utf8Length(text.substr(i));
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
    } else if (const char32_t point = DecodeUtf8(text.substr(i, length)); length > 1 && IsUnusual(point)) {
      AppendCodePoint(out, point);
    } else {
      out.append(text.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
}

}  // namespace

std::string QuoteForMessage(std::string_view text) {
  std::string out = "'";
  AppendEscaped(out, text, true);
  out += '\'';
  return out;
}

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  AppendEscaped(out, text, false);
  return out;
}

}  // namespace cli
