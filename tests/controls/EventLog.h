#pragma once
// A handler object for the widget tests. Its member handlers are bound to a component's event
// slots like a form's own handlers, and record each call with what the component showed at
// that moment, so a test can tell how often an event came and in what state.

#include <functional>
#include <string>
#include <vector>

#include "controls/core/Component.h"

class TEventLog : public TObject {
 public:
  struct TCall {
    TObject* Sender;
    // What Peek returned while the handler ran, for instance the field's text.
    std::string Seen;
  };

  void Changed(TObject* sender) {
    Calls.push_back({sender, Peek ? Peek() : std::string()});
    if (Then) Then();
  }

  // Records each key; Refuse decides which ones are set to the null character, Replace may
  // put another character in their place.
  void KeyPress(TObject* sender, char32_t& key) {
    Keys.push_back(key);
    KeySeen.push_back(Peek ? Peek() : std::string());
    KeySenders.push_back(sender);
    if (Refuse && Refuse(key))
      key = 0;
    else if (Replace)
      key = Replace(key);
  }

  int Count() const { return static_cast<int>(Calls.size()); }

  std::vector<TCall> Calls;
  std::vector<char32_t> Keys;
  std::vector<std::string> KeySeen;
  std::vector<TObject*> KeySenders;
  std::function<std::string()> Peek;
  std::function<void()> Then;
  std::function<bool(char32_t)> Refuse;
  std::function<char32_t(char32_t)> Replace;
};
