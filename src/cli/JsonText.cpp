#include "JsonText.h"

#include <charconv>

#include "Text.h"

namespace cli {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

void AppendUnit(std::string& out, std::uint32_t unit) {
  const char escape[6] = {'\\', 'u', HexDigits[(unit >> 12) & 0xF], HexDigits[(unit >> 8) & 0xF],
                          HexDigits[(unit >> 4) & 0xF], HexDigits[unit & 0xF]};
  out.append(escape, sizeof escape);
}

void AppendEscapedPoint(std::string& out, char32_t point) {
  if (point < 0x10000) {
    AppendUnit(out, point);
    return;
  }
  const std::uint32_t rest = point - 0x10000;
  AppendUnit(out, 0xD800 | (rest >> 10));
  AppendUnit(out, 0xDC00 | (rest & 0x3FF));
}

// Whether the byte may be copied as it is: printable ASCII other than the quote and the backslash.
bool IsPlain(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\'; }

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = i;
    while (run < text.size() && IsPlain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          AppendUnit(out, byte);
          break;
      }
      ++i;
      continue;
    }
    const std::size_t length = text::Utf8Length(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    const char32_t point = text::DecodeUtf8(text.substr(i, length));
    if (text::IsUnusualCharacter(point)) {
      AppendEscapedPoint(out, point);
    } else {
      out.append(text.data() + i, length);
    }
    i += length;
  }
  out += '"';
}

void JsonText::Separate() {
  if (FNeedComma) FText += ',';
}

JsonText& JsonText::BeginObject() {
  Separate();
  FText += '{';
  FNeedComma = false;
  return *this;
}

JsonText& JsonText::EndObject() {
  FText += '}';
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::BeginArray() {
  Separate();
  FText += '[';
  FNeedComma = false;
  return *this;
}

JsonText& JsonText::EndArray() {
  FText += ']';
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Key(std::string_view name) {
  Separate();
  AppendJsonString(FText, name);
  FText += ':';
  FNeedComma = false;
  return *this;
}

JsonText& JsonText::String(std::string_view text) {
  Separate();
  AppendJsonString(FText, text);
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Int(std::int64_t value) {
  Separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  FText.append(digits, static_cast<std::size_t>(end - digits));
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Bool(bool value) {
  Separate();
  FText += value ? "true" : "false";
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Null() {
  Separate();
  FText += "null";
  FNeedComma = true;
  return *this;
}

JsonText& JsonText::Raw(std::string_view json) {
  Separate();
  FText += json;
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

void JsonText::Clear() {
  FText.clear();
  FNeedComma = false;
}

}  // namespace cli
