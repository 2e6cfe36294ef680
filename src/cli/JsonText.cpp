/*
 * Writes text as quoted JSON strings and enlarges the buffer when an append needs more room. A
 * string is read from left to right: a stretch of plain bytes is copied in one go, then the
 * character that ended it is escaped, copied or replaced, and the loop goes on behind it.
 * Everything is appended through the header's small helpers, which share one buffer and one comma
 * flag.
 */
#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Text.h"

namespace cli {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Writes \uXXXX, one UTF-16 code unit, into six bytes.
void PutUnit(char* at, std::uint32_t unit) {
  at[0] = '\\';
  at[1] = 'u';
  at[2] = HexDigits[(unit >> 12) & 0xF];
  at[3] = HexDigits[(unit >> 8) & 0xF];
  at[4] = HexDigits[(unit >> 4) & 0xF];
  at[5] = HexDigits[unit & 0xF];
}

// Whether the byte may be copied as it is: printable ASCII other than the quote and the backslash.
bool IsPlain(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\'; }

}  // namespace

void JsonText::Enlarge(std::size_t count) {
  // FText.size() is the room and FSize the part in use. Doubling keeps reallocations rare; the
  // second term covers an empty buffer, where doubling gives 0, so a first request for 6 bytes
  // makes room for 262.
  FText.resize(std::max<std::size_t>(2 * FText.size(), FSize + count + 256));
}

void JsonText::PutString(std::string_view text) {
  Put('"');
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && IsPlain(static_cast<unsigned char>(text[run]))) ++run;
    Put(text.substr(i, run - i));
    i = run;
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"':
          Put("\\\"");
          break;
        case '\\':
          Put("\\\\");
          break;
        case '\b':
          Put("\\b");
          break;
        case '\f':
          Put("\\f");
          break;
        case '\n':
          Put("\\n");
          break;
        case '\r':
          Put("\\r");
          break;
        case '\t':
          Put("\\t");
          break;
        default:
          PutUnit(Grow(6), byte);
          break;
      }
      ++i;
      continue;
    }
    const std::size_t length = text::Utf8Length(text, i);
    if (length == 0) {
      // One byte is replaced at a time, so a well-formed character right behind a stray byte is
      // still read on its own.
      Put("\xEF\xBF\xBD");
      ++i;
      continue;
    }
    const char32_t point = text::DecodeUtf8(text.substr(i, length));
    if (!text::IsUnusualCharacter(point)) {
      Put(text.substr(i, length));
    } else if (point < 0x10000) {
      PutUnit(Grow(6), point);
    } else {
      const std::uint32_t rest = point - 0x10000;
      PutUnit(Grow(6), 0xD800 | (rest >> 10));
      PutUnit(Grow(6), 0xDC00 | (rest & 0x3FF));
    }
    i += length;
  }
  Put('"');
}

JsonText& JsonText::String(std::string_view text) {
  Separate();
  PutString(text);
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Add(std::string_view name, const std::optional<std::string_view>& text) {
  Key(name);
  return text ? String(*text) : Null();
}

JsonText& JsonText::Add(std::string_view name, const std::optional<std::string>& text) {
  Key(name);
  return text ? String(*text) : Null();
}

JsonText& JsonText::Add(std::string_view name, const std::optional<std::int32_t>& value) {
  Key(name);
  return value ? Int(*value) : Null();
}

}  // namespace cli
