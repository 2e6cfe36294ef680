#pragma once
// The protected dispatch. Every call from the control layer into a handler goes through it, so
// that an error in a handler reaches the application's error box and never unwinds through the
// toolkit's event loop. The application object is the dispatcher while it exists; before that
// (a component used on its own) a call runs as it is.

#include <functional>

#include "controls/core/Component.h"

class TEventDispatcher {
 public:
  virtual ~TEventDispatcher() = default;
  // Runs call; an error that escapes it is handled here. False when call did not complete.
  virtual bool Protect(const std::function<void()>& call) = 0;
};

// Makes dispatcher the one that protects handler calls (nullptr: none), and gives back the one
// that was before it.
TEventDispatcher* SetEventDispatcher(TEventDispatcher* dispatcher);

// Runs call through the dispatch; false when it raised an error (which was then handled).
bool ProtectedCall(const std::function<void()>& call);
// Calls handler(sender) through the dispatch; an empty slot calls nothing. The handler may
// detach or replace its own slot while it runs.
void CallEvent(const TNotifyEvent& handler, TObject* sender);
