#include "TextQuoting.h"

#include "Text.h"

namespace cli {

std::string QuoteForMessage(std::string_view text) { return "'" + text::EscapeForTerminal(text, true) + "'"; }

}  // namespace cli
