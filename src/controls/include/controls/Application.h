#pragma once
// The application object: the process's one TApplication. It owns the forms, runs the event
// loop until the main form closes, protects every call into a handler, and is where every error
// that escapes a handler ends up: in its error box, captioned with its title.

#include <functional>
#include <new>
#include <string>

#include "controls/core/Component.h"
#include "controls/core/Events.h"
#include "controls/core/Exceptions.h"
#include "controls/core/Links.h"

struct TNativeApplication;
class TForm;

// The launcher's show requests that the application honours.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWDEFAULT = 10;

// It protects the handler calls (TEventDispatcher), hears from the forms (TFormLink) and gives
// the message boxes their caption (TDialogLink).
class TApplication : public TComponent, public TEventDispatcher, public TFormLink, public TDialogLink {
 public:
  // The backend's host must have started the toolkit. commandLine is the process's command line as
  // one text, from which ParamCount and ParamStr split the arguments.
  explicit TApplication(std::string commandLine);
  ~TApplication() override;

  void Initialize() {}
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title);
  TForm* MainForm() const { return FMainForm; }
  const std::string& CommandLine() const { return FCommandLine; }
  // Argument 0 of the command line: the program's name, which opens its messages.
  std::string ProgramName() const;

  // Allocates the form and stores it in reference before its constructor runs; the first form
  // created becomes the main form. If the constructor fails, reference is null again. T is a
  // form class, so T* converts to TForm* where the caller instantiates this.
  template <class T>
  void CreateForm(T*& reference) {
    void* memory = ::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    try {
      new (memory) T(this);
    } catch (...) {
      reference = nullptr;
      ::operator delete(memory);
      throw;
    }
    FormCreated(reference);
  }

  // Shows the main form as the show request asks and takes events until Terminate.
  void Run(int showCommand = SW_SHOWDEFAULT);
  void Terminate();
  // True once the main form has been made visible: start-up got as far as a window.
  bool MainFormShown() const { return FMainFormShown; }

  // Runs call; an error that escapes it is handled here. False when call did not complete.
  bool Protect(const std::function<void()>& call) override;
  // Handles the error being caught: call it only from inside a catch block.
  void HandleException(TObject* sender);
  // Shows the error box for E, with a full stop added after a message that lacks one.
  void ShowException(const Exception* E);
  // The text that the error box shows for a message (controls::ErrorBoxText).
  static std::string ErrorBoxText(const std::string& message);

  // The main form made visible means start-up got as far as a window; the main form closed
  // ends the event loop.
  void FormMadeVisible(TComponent* form) override;
  void FormClosed(TComponent* form) override;
  // The message boxes are captioned with the title.
  std::string DialogCaption() const override { return FTitle; }

 private:
  void FormCreated(TForm* form);
  void ShowErrorBox(const std::string& message);
  // The backend lets go of a mouse grab, so that the error box can take the pointer.
  void ReleasePointer();

  TNativeApplication* FNative;  // the backend's part: watches of the desktop, its style
  TApplication* FPrevious;      // the application object that this one stands in for, if any
  TEventDispatcher* FPreviousDispatcher;
  TFormLink* FPreviousFormLink;
  TDialogLink* FPreviousDialogLink;
  std::string FCommandLine;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FMainFormShown = false;
};

extern TApplication* Application;
