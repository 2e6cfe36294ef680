/*
 * Runs event handlers through the installed dispatcher, or directly while there is none.
 */
#include "controls/core/Events.h"

namespace {

TEventDispatcher* Dispatcher = nullptr;

}  // namespace

TEventDispatcher* SetEventDispatcher(TEventDispatcher* dispatcher) {
  TEventDispatcher* previous = Dispatcher;
  Dispatcher = dispatcher;
  return previous;
}

bool ProtectedCall(const std::function<void()>& call) {
  if (Dispatcher) return Dispatcher->Protect(call);
  call();
  return true;
}

void CallEvent(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  // The copy stays valid if the handler reassigns or destroys its own event.
  const TNotifyEvent call = handler;
  ProtectedCall([&] { call(sender); });
}
