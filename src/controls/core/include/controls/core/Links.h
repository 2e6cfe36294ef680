#pragma once
// The narrow faces of the application object that forms and dialogs talk to, so that neither
// needs the application's own header: a form tells that it was made visible or closed, and a
// dialog asks for the caption of its box. They work as the event dispatcher does: the
// application object is the link while it exists, and without one a form's news goes nowhere
// and a box has no caption.

#include <string>

class TComponent;

class TFormLink {
 public:
  virtual ~TFormLink() = default;
  // The form was made visible (for the first time or again).
  virtual void FormMadeVisible(TComponent* form) = 0;
  // The user or the program closed the form.
  virtual void FormClosed(TComponent* form) = 0;
};

// Makes link the one that hears from the forms (nullptr: none), and gives back the one before.
TFormLink* SetFormLink(TFormLink* link);
void NotifyFormMadeVisible(TComponent* form);
void NotifyFormClosed(TComponent* form);

class TDialogLink {
 public:
  virtual ~TDialogLink() = default;
  // The caption of the program's message boxes: the application's title.
  virtual std::string DialogCaption() const = 0;
};

TDialogLink* SetDialogLink(TDialogLink* link);
// The caption for a message box now; empty without a link.
std::string DialogCaption();
