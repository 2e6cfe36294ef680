/*
 * Passes form events and requests for the dialog caption to the link installed at the moment, and
 * does without when there is none. The links are not owned, so one has to be uninstalled before it
 * is destroyed.
 */
#include "controls/core/Links.h"

namespace {
TFormLink* CurrentFormLink = nullptr;
TDialogLink* CurrentDialogLink = nullptr;
}  // namespace

// Returns the previous link so that the caller can put it back; null uninstalls.
TFormLink* SetFormLink(TFormLink* link) {
  TFormLink* previous = CurrentFormLink;
  CurrentFormLink = link;
  return previous;
}

void NotifyFormMadeVisible(TComponent* form) {
  if (CurrentFormLink) CurrentFormLink->FormMadeVisible(form);
}

void NotifyFormClosed(TComponent* form) {
  if (CurrentFormLink) CurrentFormLink->FormClosed(form);
}

TDialogLink* SetDialogLink(TDialogLink* link) {
  TDialogLink* previous = CurrentDialogLink;
  CurrentDialogLink = link;
  return previous;
}

std::string DialogCaption() { return CurrentDialogLink ? CurrentDialogLink->DialogCaption() : std::string(); }
