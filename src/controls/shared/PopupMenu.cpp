// What menus do the same way on every desktop: choosing an item, and the access keys.

#include "controls/PopupMenu.h"

#include <cctype>
#include <set>

#include "Native.h"
#include "controls/core/Events.h"

void TMenuItem::Click() {
  if (!Loading()) CallEvent(OnClick, this);
}

std::vector<std::string> AccessKeyCaptions(const std::vector<std::string>& captions) {
  std::vector<std::string> result;
  std::set<char> used;
  for (const std::string& caption : captions) {
    if (caption == "-") {
      result.push_back(caption);
      continue;
    }
    std::string shown;
    bool marked = false;
    for (char c : caption) {
      // A caption's own "&" would be read as a marker: show it as a literal ampersand.
      if (c == '&') {
        shown += "&&";
        continue;
      }
      const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!marked && std::isalnum(static_cast<unsigned char>(c)) && !used.count(key)) {
        used.insert(key);
        shown += '&';
        marked = true;
      }
      shown += c;
    }
    result.push_back(shown);
  }
  return result;
}
