// Fuzz target of the value reader. Every input is a text for ParseFlagValue, which is checked
// against two readings of the value rules that live only here and are written differently from
// the reader on purpose: one builds the number digit by digit in 64 bits and then checks the
// range, the other decides validity by comparing digit strings without any arithmetic. On top
// of that it checks what callers rely on: a valid value formats and reads back to itself,
// removable characters around a text never matter, code 127 and the two Latin-1 blanks around a
// text always make it invalid, and ExplainFlagValue agrees with the result.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Flags.h"

namespace {

// Stops the run with a message that names the property and the text, so that a crash report
// says what went wrong without a debugger.
[[noreturn]] void Fail(const char* what, std::string_view text, long long got, long long expected) {
  std::fprintf(stderr, "parseflag_fuzz: %s\n  text (%zu bytes):", what, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02x", c);
  std::fprintf(stderr, "\n  got %lld, expected %lld\n", got, expected);
  std::abort();
}

void Check(bool ok, const char* what, std::string_view text, long long got, long long expected) {
  if (!ok) Fail(what, text, got, expected);
}

// What the first reading finds in a text: the integer it reads, or the reason it reads none.
struct Reading {
  std::optional<std::int64_t> Integer;                             // empty when the text fails
  flags::FlagValueProblem WhyNot = flags::FlagValueProblem::None;  // when Integer is empty
};

std::string_view StripRemovable(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

int DigitIn(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'z')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

// First reading: every digit in turn, in 64 bits that cannot overflow because the magnitude is
// capped once it is out of reach; the range is checked once, at the end. Failing the reader's
// "already above 214748364 before another digit" rule is the same as a final magnitude above
// 2147483649, and the final range check refuses all of those anyway; likewise eight
// significant hexadecimal digits are exactly the magnitudes up to FFFFFFFF.
Reading ReadByDigits(std::string_view raw) {
  const std::string_view text = StripRemovable(raw);
  if (text.empty()) return {std::nullopt, flags::FlagValueProblem::Empty};

  int base = 10;
  bool negative = false;
  std::size_t start = 0;
  if (text[0] == '-') {
    negative = true;
    start = 1;
  } else if (text[0] == '+') {
    start = 1;
  } else if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
    base = 16;
    start = 1;
  } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    start = 2;
  }

  const std::int64_t cap = std::int64_t{1} << 40;
  std::int64_t magnitude = 0;
  bool overflowed = false;
  if (start == text.size()) return {std::nullopt, flags::FlagValueProblem::NotANumber};
  for (std::size_t i = start; i < text.size(); ++i) {
    const int digit = DigitIn(text[i], base);
    if (digit < 0) return {std::nullopt, flags::FlagValueProblem::NotANumber};
    magnitude = magnitude * base + digit;
    if (magnitude > cap) {
      overflowed = true;
      magnitude = cap;
    }
  }

  if (base == 16) {
    if (overflowed || magnitude > 0xFFFFFFFFLL) return {std::nullopt, flags::FlagValueProblem::OutOfRange};
    return {magnitude >= 0x80000000LL ? magnitude - 0x100000000LL : magnitude, {}};
  }
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  if (overflowed || magnitude > limit) return {std::nullopt, flags::FlagValueProblem::OutOfRange};
  return {negative ? -magnitude : magnitude, {}};
}

bool AllOf(std::string_view text, std::string_view allowed) {
  return text.find_first_not_of(allowed) == std::string_view::npos;
}

// A digit string, leading zeros dropped, is at most the bound when it is shorter, or as long
// and not greater character by character.
bool DigitsAtMost(std::string_view digits, std::string_view bound) {
  const std::size_t significant = digits.find_first_not_of('0');
  const std::string_view rest = significant == std::string_view::npos ? std::string_view() : digits.substr(significant);
  if (rest.size() != bound.size()) return rest.size() < bound.size();
  return rest <= bound;
}

// Second reading: the list of texts that give a valid flag value, checked by their shape alone.
bool IsAcceptedByShape(std::string_view raw) {
  const std::string_view text = StripRemovable(raw);
  constexpr std::string_view decimal = "0123456789";
  constexpr std::string_view hex = "0123456789abcdefABCDEF";
  auto decimalValue = [&](std::string_view digits) {
    return !digits.empty() && AllOf(digits, decimal) && DigitsAtMost(digits, "2147483647");
  };
  auto hexValue = [&](std::string_view digits) {
    if (digits.empty() || !AllOf(digits, hex)) return false;
    const std::size_t significant = digits.find_first_not_of('0');
    if (significant == std::string_view::npos) return true;
    const std::string_view rest = digits.substr(significant);
    // At most eight significant digits, and with eight the top one below 8 keeps the sign
    // bit clear.
    return rest.size() < 8 || (rest.size() == 8 && rest[0] >= '1' && rest[0] <= '7');
  };
  if (text.empty()) return false;
  if (text[0] == '-') return text.size() > 1 && AllOf(text.substr(1), "0");
  if (text[0] == '+') return decimalValue(text.substr(1));
  if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') return hexValue(text.substr(1));
  if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return hexValue(text.substr(2));
  return decimalValue(text);
}

// Removable characters for the padding, taken from the input itself so that the fuzzer can
// steer them: each byte folded into the codes 0 to 32.
std::string PaddingFrom(std::string_view source, std::size_t count) {
  std::string padding;
  for (std::size_t i = 0; i < count && i < source.size(); ++i) {
    padding += static_cast<char>(static_cast<unsigned char>(source[i]) % 33);
  }
  return padding;
}

void CheckText(std::string_view text) {
  const std::int32_t result = flags::ParseFlagValue(text);
  const Reading reading = ReadByDigits(text);

  const long long expected = reading.Integer ? *reading.Integer : -1;
  Check(result == expected, "ParseFlagValue differs from the digit-by-digit reading", text, result, expected);
  Check((result >= 0) == IsAcceptedByShape(text), "validity differs from the shape of the accepted texts", text, result,
        IsAcceptedByShape(text));

  const flags::FlagValueProblem problem = flags::ExplainFlagValue(text);
  Check((problem == flags::FlagValueProblem::None) == (result >= 0), "ExplainFlagValue says None exactly for valid",
        text, static_cast<long long>(problem), result);
  if (result < 0) {
    const flags::FlagValueProblem expectedProblem =
        reading.Integer ? flags::FlagValueProblem::Negative : reading.WhyNot;
    Check(problem == expectedProblem, "ExplainFlagValue gives the wrong reason", text, static_cast<long long>(problem),
          static_cast<long long>(expectedProblem));
    Check(!flags::DescribeProblem(problem).empty(), "a refused text has a reason to show", text, 0, 1);
  }

  if (result >= 0) {
    const std::string formatted = flags::FormatFlagValue(result);
    Check(!formatted.empty() && formatted.size() <= 10 && AllOf(formatted, "0123456789") &&
              (formatted == "0" || formatted[0] != '0'),
          "a valid value formats as plain decimal digits", formatted, result, result);
    Check(flags::ParseFlagValue(formatted) == result, "a valid value reads back from its text", formatted,
          flags::ParseFlagValue(formatted), result);
    Check(flags::MakeCommandText(result) == std::string(flags::CommandPrefix) + formatted,
          "the command text is the prefix and the value", text, result, result);
    const std::int32_t encoded = flags::EncodeFlags(flags::DecodeFlags(result));
    Check(encoded == (result & flags::AllFlagsValue), "decoding and encoding keep only the table bits", text, encoded,
          result & flags::AllFlagsValue);
  }

  const std::string front = PaddingFrom(text, 4);
  const std::string back = PaddingFrom(std::string(text.rbegin(), text.rend()), 4);
  for (const std::string& padded :
       {front + std::string(text), std::string(text) + back, front + std::string(text) + back,
        std::string(" \t\r\n") + std::string(text), std::string(text) + std::string("\0\x1f ", 3)}) {
    Check(flags::ParseFlagValue(padded) == result, "removable characters around the text change nothing", padded,
          flags::ParseFlagValue(padded), result);
  }

  // Code 127, and the next-line and no-break blanks both as Latin-1 bytes and as UTF-8, are
  // ordinary characters: next to any text, removable padding or not, they make it invalid.
  for (std::string_view stranger : {std::string_view("\x7f"), std::string_view("\x85"), std::string_view("\xa0"),
                                    std::string_view("\xc2\x85"), std::string_view("\xc2\xa0")}) {
    for (const std::string& spoiled :
         {std::string(stranger) + std::string(text), std::string(text) + std::string(stranger),
          front + std::string(stranger) + std::string(text) + back,
          front + std::string(text) + std::string(stranger) + back}) {
      Check(flags::ParseFlagValue(spoiled) == -1, "code 127 or a Latin-1 blank around a text makes it invalid", spoiled,
            flags::ParseFlagValue(spoiled), -1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
