#include "TextQuoting.h"

#include "Text.h"

namespace cli {

std::string QuoteForMessage(std::string_view text) {
  // Built by appending: GCC 12 warns wrongly (-Wrestrict) about "'" + std::string&&.
  std::string quoted(1, '\'');
  quoted += text::EscapeForTerminal(text, true);
  quoted += '\'';
  return quoted;
}

}  // namespace cli
