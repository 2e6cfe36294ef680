#pragma once
// The flag model: the twelve game rules of the server's dmflags value, which bit each one is,
// and how a value travels between text, check marks and the console command. It is pure data
// and pure functions over the standard library; it knows nothing of windows and never fails.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace flags {

inline constexpr int FlagCount = 12;

// Bit numbers in list order: index i is item i of the flag list.
inline constexpr std::array<std::uint8_t, FlagCount> FlagBits = {0, 1, 2, 3, 4, 5, 11, 14, 17, 18, 19, 20};

// The labels of the flags, in the same order as FlagBits.
inline constexpr std::array<std::string_view, FlagCount> FlagLabels = {
    "No Health", "No Powerups",   "Weapons Stay", "No Falling", "Instant Items",   "Same Level",
    "No Armor",  "Infinite Ammo", "No Footsteps", "Allow Lean", "Old Sniperrifle", "German Shotgun"};

// Every bit except the sign bit; decoding it ticks all twelve flags.
inline constexpr std::int32_t SelectAllValue = 2147483647;

// All twelve flag bits together: the largest value that EncodeFlags gives.
inline constexpr std::int32_t AllFlagsValue = 1984575;

inline constexpr std::string_view CommandPrefix = "set dmflags ";

using FlagMarks = std::array<bool, FlagCount>;

// Mark i is bit FlagBits[i] of the value; no other bit has any effect.
FlagMarks DecodeFlags(std::int32_t value);

// The OR of the bits of the ticked marks: always 0 to AllFlagsValue.
std::int32_t EncodeFlags(const FlagMarks& marks);

// Reads a value from text: codes 0 to 32 trimmed from both ends, then decimal (optional sign,
// any leading zeros) or hexadecimal after "$", "x", "X", "0x" or "0X" (at most eight
// significant digits, read as 32-bit two's complement). A text that does not read gives -1.
// A result below zero means invalid. The text is taken byte by byte, so every byte of a
// non-ASCII UTF-8 character is an ordinary character that no rule accepts.
std::int32_t ParseFlagValue(std::string_view text);

// Decimal digits of the value, "-" first only when negative; never locale-dependent.
std::string FormatFlagValue(std::int32_t value);

// CommandPrefix followed directly by FormatFlagValue(value).
std::string MakeCommandText(std::int32_t value);

// Why a text is not a valid flag value. ExplainFlagValue reads the text by the same rules as
// ParseFlagValue and gives None exactly when ParseFlagValue gives 0 or more, so a caller that
// has to tell the user why a value was refused never needs a second copy of those rules.
enum class FlagValueProblem {
  None,        // a valid flag value
  Empty,       // nothing left after trimming
  NotANumber,  // a character that no form of the number accepts, or no digits at all
  Negative,    // reads as a number below zero; hexadecimal 80000000 to FFFFFFFF among them
  OutOfRange,  // a number too large for 32 bits: above 2147483647, below -2147483648, or
               // more than eight significant hexadecimal digits
};

FlagValueProblem ExplainFlagValue(std::string_view text);

// A short English reason for messages ("not a number", "negative", ...); empty for None.
std::string_view DescribeProblem(FlagValueProblem problem);

}  // namespace flags
