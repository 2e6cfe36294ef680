#pragma once
// The form-description reader: turns the text of a form description into a tree, checks the
// whole tree against a form class and its class registry, and only then builds the components
// into the form. It reads and builds; it never shows anything, and it reports every fault as an
// EReadError naming the file, line and column. The format is written down in FormDescription.md.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "controls/core/ClassInfo.h"
#include "controls/core/Component.h"
#include "controls/core/Exceptions.h"

// Descriptions nest at most this many objects deep, the form included, and hold at most this
// many bytes, so that no input can exhaust the stack or the memory of the reader.
inline constexpr int MaxFormNesting = 64;
inline constexpr std::size_t MaxFormTextSize = std::size_t{1} << 20;

// Line and Column of a property are those of its name; the value keeps its own position.
struct TPropertyNode {
  std::string Name;
  TPropertyValue Value;
  int Line = 0;
  int Column = 0;
};

// Line and Column of an object are those of its component name.
struct TObjectNode {
  std::string Name;
  std::string ClassName;
  int Line = 0;
  int Column = 0;
  std::vector<TPropertyNode> Properties;
  std::vector<TObjectNode> Children;
};

// Reads the text into a tree; raises EReadError naming the file, line and column.
TObjectNode ParseFormDescription(std::string_view text, std::string_view fileName);

// Checks a tree against the form class and its registry, whole, before anything is built.
void CheckFormDescription(const TObjectNode& root, const TFormClassInfo& formClass, std::string_view fileName);

// Builds the components of a checked tree into form: parse + check must have passed. The form
// is Loading for the whole build, Loaded() calls included, and stops Loading on every way out.
// An exception from a property's setter goes on to the caller as it is.
void BuildForm(TComponent& form, const TFormClassInfo& formClass, const TObjectNode& root);

// Parse, check, build.
void ReadForm(TComponent& form, const TFormClassInfo& formClass, std::string_view text, std::string_view fileName);
