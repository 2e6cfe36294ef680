/*
 * Turns a flag value into report text and JSON. The printed list and the JSON array both take
 * their flags from DecodeFlags and walk the table by index, so they agree in content and order.
 * The line for leftover bits works on raw bit numbers instead, and its caller must pass only bits
 * outside the table.
 */
#include "ValueReport.h"

#include "Flags.h"

namespace cli {

void WriteFlagsOn(std::ostream& out, std::int32_t value) {
  const flags::FlagMarks marks = flags::DecodeFlags(value);
  bool any = false;
  for (bool mark : marks) any = any || mark;
  if (!any) {
    out << "flags on: none\n";
    return;
  }
  out << "flags on:\n";
  for (int i = 0; i < flags::FlagCount; ++i) {
    if (!marks[i]) continue;
    const std::string flagValue = flags::FormatFlagValue(std::int32_t{1} << flags::FlagBits[i]);
    const std::string bit = flags::FormatFlagValue(flags::FlagBits[i]);
    // Pads to nine and two columns: 64 gets seven blanks, bit 6 gets one. The subtractions are
    // unsigned, so longer numbers would wrap.
    out << std::string(9 - flagValue.size(), ' ') << flagValue << "  bit " << std::string(2 - bit.size(), ' ') << bit
        << "  " << flags::FlagLabels[i] << '\n';
  }
}

void WriteBitsLine(std::ostream& out, std::string_view label, std::int32_t bits, std::string_view remark) {
  if (bits == 0) return;
  const std::vector<int> numbers = BitsOf(bits);
  out << label << ": " << flags::FormatFlagValue(bits) << (numbers.size() > 1 ? " (bits" : " (bit");
  for (std::size_t k = 0; k < numbers.size(); ++k) out << (k == 0 ? " " : ", ") << numbers[k];
  out << (numbers.size() > 1 ? " belong" : " belongs") << " to no flag" << remark << ")\n";
}

std::vector<int> BitsOf(std::int32_t value) {
  std::vector<int> bits;
  for (int bit = 0; bit < 32; ++bit) {
    // Unsigned, so a negative value's bit 31 is tested like the others; 5 gives 0 and 2.
    if ((static_cast<std::uint32_t>(value) >> bit) & 1u) bits.push_back(bit);
  }
  return bits;
}

Json FlagsJson(std::int32_t value) {
  Json on = Json::array();
  const flags::FlagMarks marks = flags::DecodeFlags(value);
  for (int i = 0; i < flags::FlagCount; ++i) {
    if (!marks[i]) continue;
    on.push_back(Json{
        {"name", flags::FlagLabels[i]}, {"bit", flags::FlagBits[i]}, {"value", std::int32_t{1} << flags::FlagBits[i]}});
  }
  return on;
}

// Indent -1 keeps the text on one line; false leaves non-ASCII characters unescaped.
std::string DumpJson(const Json& json) { return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

}  // namespace cli
