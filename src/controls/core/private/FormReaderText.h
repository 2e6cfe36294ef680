#pragma once
// How the form-description reader shows pieces of a description in its messages, and how it
// raises a fault at a position. Shared by the parser, the checker and the builder; not part of
// the control layer's public face.

#include <string>
#include <string_view>
#include <vector>

#include "Text.h"
#include "controls/core/Exceptions.h"

namespace formreader {

// Tokens from the text go into messages cut to this many bytes, so that one runaway string
// cannot bury the message.
inline constexpr std::size_t MaxShownBytes = 40;

// A piece of the description as a message shows it: bytes outside printable ASCII escaped as
// \xNN, and cut with "..." after MaxShownBytes bytes.
inline std::string Shown(std::string_view text) {
  std::string out;
  std::size_t count = 0;
  for (unsigned char c : text) {
    if (count++ == MaxShownBytes) {
      out += "...";
      break;
    }
    if (c < 0x20 || c >= 0x7F) {
      text::AppendHexByte(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string Quoted(std::string_view text) { return "'" + Shown(text) + "'"; }

inline std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += Shown(n);
  }
  return out;
}

// "; <intro> a, b, c", or "; <none>" when there is nothing to choose from.
inline std::string Choices(const std::string& intro, const std::vector<std::string>& names, const std::string& none) {
  return names.empty() ? "; " + none : "; " + intro + " " + Join(names);
}

inline std::string At(int line, int column) { return std::to_string(line) + ":" + std::to_string(column); }

[[noreturn]] inline void Fail(std::string_view file, int line, int column, const std::string& message) {
  throw EReadError(std::string(file) + ":" + At(line, column) + ": " + message, line, column);
}

}  // namespace formreader
