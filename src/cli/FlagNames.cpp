#include "FlagNames.h"

#include "Flags.h"

namespace cli {
namespace {

char Fold(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c == ' ' || c == '_') return '-';
  return c;
}

bool SameName(std::string_view typed, std::string_view label) {
  if (typed.size() != label.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (Fold(typed[i]) != Fold(label[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<int> FindFlag(std::string_view name) {
  for (int i = 0; i < flags::FlagCount; ++i) {
    if (SameName(name, flags::FlagLabels[i])) return i;
  }
  return std::nullopt;
}

std::string ScriptName(std::string_view label) {
  std::string name;
  for (char c : label) name += Fold(c);
  return name;
}

}  // namespace cli
