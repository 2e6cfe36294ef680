#include "FlagNames.h"

#include "Flags.h"

namespace cli {
namespace {

char Fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == ' ' || c == '_') return '-';
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return IsBlank(c) || c == '-' || c == '_'; }

// The typed name in the form ScriptName writes: blanks around it dropped, letters in lower
// case, and each run of blanks, hyphens and underscores inside it one hyphen.
std::string Normalised(std::string_view name) {
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (IsSeparator(name[i])) {
      while (i + 1 < name.size() && IsSeparator(name[i + 1])) ++i;
      out += '-';
    } else {
      out += Fold(name[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<int> FindFlag(std::string_view name) {
  const std::string typed = Normalised(name);
  for (int i = 0; i < flags::FlagCount; ++i) {
    if (typed == ScriptName(flags::FlagLabels[i])) return i;
  }
  return std::nullopt;
}

std::string ScriptName(std::string_view label) {
  std::string name;
  for (char c : label) name += Fold(c);
  return name;
}

}  // namespace cli
