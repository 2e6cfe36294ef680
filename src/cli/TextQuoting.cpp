#include "TextQuoting.h"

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

void AppendHexByte(std::string& out, unsigned char byte) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += Digits[byte >> 4];
  out += Digits[byte & 0x0Fu];
}

void AppendEscaped(std::string& out, std::string_view text, bool escapeQuote) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((escapeQuote && byte == '\'') || byte == '\\') {
      out += '\\';
      out += text[i];
      ++i;
    } else if (byte == '\t') {
      out += "\\t";
      ++i;
    } else if (byte == '\r') {
      out += "\\r";
      ++i;
    } else if (byte == '\n') {
      out += "\\n";
      ++i;
    } else if (byte < 0x20u || byte == 0x7Fu) {
      AppendHexByte(out, byte);
      ++i;
    } else if (byte < 0x80u) {
      out += text[i];
      ++i;
    } else if (const std::size_t length = Utf8Length(text.substr(i));
               length > 0 && !(byte == 0xC2u && static_cast<unsigned char>(text[i + 1]) < 0xA0u)) {
      // Kept as it is, apart from the C1 control characters U+0080 to U+009F.
      out.append(text.substr(i, length));
      i += length;
    } else {
      const std::size_t length2 = Utf8Length(text.substr(i));
      const std::size_t count = length2 > 0 ? length2 : 1;
      for (std::size_t k = 0; k < count; ++k) AppendHexByte(out, static_cast<unsigned char>(text[i + k]));
      i += count;
    }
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
