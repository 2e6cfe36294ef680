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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// Appends text as a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

class JsonText {
 public:
  JsonText& BeginObject();
  JsonText& EndObject();
  JsonText& BeginArray();
  JsonText& EndArray();
  // The name of the next member of an object.
  JsonText& Key(std::string_view name);

  JsonText& String(std::string_view text);
  JsonText& Int(std::int64_t value);
  JsonText& Bool(bool value);
  JsonText& Null();
  // A value that is already JSON text.
  JsonText& Raw(std::string_view json);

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

  bool Empty() const { return FText.empty(); }
  const std::string& Text() const { return FText; }
  // Starts again with no text, keeping the memory for the next object.
  void Clear();

 private:
  void Separate();

  std::string FText;
  // Whether the next value or member needs a comma before it: something precedes it inside the
  // innermost open object or array.
  bool FNeedComma = false;
};

}  // namespace cli
