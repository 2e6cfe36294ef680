#pragma once
// Writing JSON text straight into a string, member by member, for everything dmflags prints
// with --json. Nothing is built as a tree first: a batch of a million values writes a million
// objects, and each costs only the bytes it appends. The writer keeps no structure, so members
// come out in the order they are added and the caller closes what it opens.
//
// Strings are written so that the text is safe to show as it is on a terminal: control
// characters and every character that a terminal shows as nothing or as a blank (the C1
// controls, zero-width characters, direction marks and overrides, the byte-order mark...) are
// \u escapes, and bytes that are not well-formed UTF-8 become U+FFFD.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The small members are defined here, so that a member with a name known when compiled costs
// a few stores: a batch writes a dozen of them per line.
class JsonText {
 public:
  JsonText& BeginObject() { return Open('{'); }
  JsonText& EndObject() { return Close('}'); }
  JsonText& BeginArray() { return Open('['); }
  JsonText& EndArray() { return Close(']'); }

  // The name of the next member of an object, a plain ASCII word that is written as it is.
  JsonText& Key(std::string_view name) {
    char* at = Grow(name.size() + 4);
    if (FNeedComma) {
      *at++ = ',';
    } else {
      --FSize;
    }
    *at++ = '"';
    std::memcpy(at, name.data(), name.size());
    at += name.size();
    *at++ = '"';
    *at = ':';
    FNeedComma = false;
    return *this;
  }

  JsonText& String(std::string_view text);
  JsonText& Int(std::int64_t value) {
    char digits[24];
    char* start = digits;
    if (FNeedComma) *start++ = ',';
    const char* end = std::to_chars(start, digits + sizeof digits, value).ptr;
    return Value(std::string_view(digits, static_cast<std::size_t>(end - digits)), false);
  }
  JsonText& Bool(bool value) { return Value(value ? "true" : "false", true); }
  JsonText& Null() { return Value("null", true); }
  // A value that is already JSON text.
  JsonText& Raw(std::string_view json) { return Value(json, true); }

  // One member: Key(name) and the value; an empty optional writes null.
  JsonText& Add(std::string_view name, std::string_view text) { return Key(name).String(text); }
  JsonText& Add(std::string_view name, const char* text) { return Key(name).String(text); }
  JsonText& Add(std::string_view name, const std::string& text) { return Key(name).String(text); }
  JsonText& Add(std::string_view name, std::int64_t value) { return Key(name).Int(value); }
  JsonText& Add(std::string_view name, std::int32_t value) { return Key(name).Int(value); }
  JsonText& Add(std::string_view name, bool value) { return Key(name).Bool(value); }
  JsonText& Add(std::string_view name, std::nullptr_t) { return Key(name).Null(); }
  JsonText& Add(std::string_view name, const std::optional<std::string_view>& text);
  JsonText& Add(std::string_view name, const std::optional<std::string>& text);
  JsonText& Add(std::string_view name, const std::optional<std::int32_t>& value);

  // Ends a line after a whole value, for text that holds one JSON value per line.
  JsonText& EndLine() {
    Put('\n');
    FNeedComma = false;
    return *this;
  }

  bool Empty() const { return FSize == 0; }
  std::string_view Text() const { return {FText.data(), FSize}; }
  // Starts again with no text, keeping the memory for the next object.
  void Clear() {
    FSize = 0;
    FNeedComma = false;
  }

 private:
  // Room for `count` more bytes, given back as where they go; the text grows by them.
  char* Grow(std::size_t count) {
    if (FSize + count > FText.size()) Enlarge(count);
    char* at = FText.data() + FSize;
    FSize += count;
    return at;
  }
  void Enlarge(std::size_t count);
  void Put(std::string_view bytes) { std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size()); }
  void Put(char c) { *Grow(1) = c; }
  void Separate() {
    if (FNeedComma) Put(',');
  }
  JsonText& Open(char bracket) {
    Separate();
    Put(bracket);
    FNeedComma = false;
    return *this;
  }
  JsonText& Close(char bracket) {
    Put(bracket);
    FNeedComma = true;
    return *this;
  }
  // A whole value, with the comma before it when `separate` and one is due.
  JsonText& Value(std::string_view json, bool separate) {
    if (separate) Separate();
    Put(json);
    FNeedComma = true;
    return *this;
  }
  void PutString(std::string_view text);

  // The text is FText's first FSize bytes: the string is kept at least that long, so that a
  // value costs one bounds check and a copy instead of an append per byte.
  std::string FText;
  std::size_t FSize = 0;
  // Whether the next value or member needs a comma before it: something precedes it inside the
  // innermost open object or array.
  bool FNeedComma = false;
};

}  // namespace cli
