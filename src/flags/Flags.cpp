#include "Flags.h"

#include <charconv>
#include <cstdint>

#include "Text.h"

namespace flags {
namespace {

// The integer read from a text together with the reason it is not a valid flag value.
// Value is what ParseFlagValue gives: the integer read, or -1 when the text does not read.
struct ReadOutcome {
  std::int32_t Value;
  FlagValueProblem Problem;
};

constexpr ReadOutcome Fails(FlagValueProblem problem) { return {-1, problem}; }

// The largest magnitudes of a 32-bit value: 2147483647, and 2147483648 with a minus.
constexpr std::uint64_t MaxPositiveMagnitude = 2147483647u;
constexpr std::uint64_t MaxNegativeMagnitude = 2147483648u;
// Past these, one more digit can only give a magnitude beyond 32 bits, so reading stops before
// the magnitude could grow without bound.
constexpr std::uint64_t MaxBeforeDecimalDigit = MaxNegativeMagnitude / 10;  // 214748364
constexpr std::uint64_t MaxBeforeHexDigit = 0xFFFFFFFFu / 16;               // 0x0FFFFFFF

std::string_view TrimText(std::string_view text) {
  while (!text.empty() && text::IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && text::IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

// The characters are checked before the magnitude is built, so "99999999999x" is refused as
// not a number rather than as too large: the first thing wrong with it is the letter.
ReadOutcome ReadDecimal(std::string_view digits, bool negative) {
  if (digits.empty()) return Fails(FlagValueProblem::NotANumber);
  for (char c : digits) {
    if (!text::IsDigit(c)) return Fails(FlagValueProblem::NotANumber);
  }
  std::uint64_t magnitude = 0;
  for (char c : digits) {
    if (magnitude > MaxBeforeDecimalDigit) return Fails(FlagValueProblem::OutOfRange);
    magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - '0');
  }
  if (negative) {
    if (magnitude > MaxNegativeMagnitude) return Fails(FlagValueProblem::OutOfRange);
    if (magnitude == 0) return {0, FlagValueProblem::None};
    // -2147483648 has no positive counterpart in 32 bits, so negate in 64 bits.
    return {static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude)), FlagValueProblem::Negative};
  }
  if (magnitude > MaxPositiveMagnitude) return Fails(FlagValueProblem::OutOfRange);
  return {static_cast<std::int32_t>(magnitude), FlagValueProblem::None};
}

ReadOutcome ReadHexadecimal(std::string_view digits) {
  if (digits.empty()) return Fails(FlagValueProblem::NotANumber);
  for (char c : digits) {
    if (text::HexDigitValue(c) < 0) return Fails(FlagValueProblem::NotANumber);
  }
  std::uint64_t magnitude = 0;
  for (char c : digits) {
    if (magnitude > MaxBeforeHexDigit) return Fails(FlagValueProblem::OutOfRange);
    magnitude = magnitude * 16u + static_cast<std::uint64_t>(text::HexDigitValue(c));
  }
  // Eight hexadecimal digits are the 32 bits of a two's-complement number, so 80000000 to
  // FFFFFFFF read as -2147483648 to -1.
  const auto bits = static_cast<std::uint32_t>(magnitude);
  const std::int32_t value = bits > 0x7FFFFFFFu
                                 ? static_cast<std::int32_t>(static_cast<std::int64_t>(bits) - 0x100000000LL)
                                 : static_cast<std::int32_t>(bits);
  return {value, value < 0 ? FlagValueProblem::Negative : FlagValueProblem::None};
}

ReadOutcome ReadFlagText(std::string_view text) {
  const std::string_view trimmed = TrimText(text);
  if (trimmed.empty()) return Fails(FlagValueProblem::Empty);
  const char first = trimmed.front();
  if (first == '-') return ReadDecimal(trimmed.substr(1), true);
  if (first == '+') return ReadDecimal(trimmed.substr(1), false);
  if (first == '$' || first == 'x' || first == 'X') return ReadHexadecimal(trimmed.substr(1));
  if (first == '0' && trimmed.size() >= 2 && (trimmed[1] == 'x' || trimmed[1] == 'X')) {
    return ReadHexadecimal(trimmed.substr(2));
  }
  return ReadDecimal(trimmed, false);
}

}  // namespace

FlagMarks DecodeFlags(std::int32_t value) {
  FlagMarks marks{};
  for (int i = 0; i < FlagCount; ++i) {
    marks[i] = ((value >> FlagBits[i]) & 1) != 0;
  }
  return marks;
}

std::int32_t EncodeFlags(const FlagMarks& marks) {
  std::uint32_t value = 0;
  for (int i = 0; i < FlagCount; ++i) {
    if (marks[i]) value |= std::uint32_t{1} << FlagBits[i];
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t ParseFlagValue(std::string_view text) { return ReadFlagText(text).Value; }

FlagValueProblem ExplainFlagValue(std::string_view text) { return ReadFlagText(text).Problem; }

std::string_view DescribeProblem(FlagValueProblem problem) {
  switch (problem) {
    case FlagValueProblem::None:
      return {};
    case FlagValueProblem::Empty:
      return "empty";
    case FlagValueProblem::NotANumber:
      return "not a number";
    case FlagValueProblem::Negative:
      return "negative";
    case FlagValueProblem::OutOfRange:
      return "out of range";
  }
  return {};
}

std::string FormatFlagValue(std::int32_t value) {
  // std::to_chars never consults the locale; eleven characters hold "-2147483648".
  char buffer[12];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string MakeCommandText(std::int32_t value) {
  std::string text(CommandPrefix);
  text += FormatFlagValue(value);
  return text;
}

}  // namespace flags
