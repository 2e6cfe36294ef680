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

// A piece of the description as a message shows it: escaped as every text from outside is
// (text::EscapeForTerminal), a quote too when escapeQuote, and cut with "..." after at most
// MaxShownBytes bytes, before a character that the cut would split.
inline std::string Shown(std::string_view piece, bool escapeQuote = false) {
  const std::string_view kept = text::KeptStart(piece, MaxShownBytes);
  std::string out = text::EscapeForTerminal(kept, escapeQuote);
  if (kept.size() < piece.size()) out += "...";
  return out;
}

// The piece between single quotes. Built by appending: GCC 12 warns wrongly (-Wrestrict) about
// "'" + std::string&&.
inline std::string Quoted(std::string_view piece) {
  std::string quoted(1, '\'');
  quoted += Shown(piece, true);
  quoted += '\'';
  return quoted;
}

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
