#pragma once
// The application object: the process's one TApplication. It owns the forms, runs the event
// loop until the main form closes, protects every call into a handler, and is where every error
// that escapes a handler ends up: in its error box, captioned with its title.

#include <functional>
#include <new>
#include <string>

#include "Events.h"
#include "Exceptions.h"
#include "Form.h"

class QObject;

// The launcher's show requests that the application honours.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWDEFAULT = 10;

class TApplication : public TComponent, public TEventDispatcher {
 public:
  // The toolkit's application object must exist. commandLine is the process's command line as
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
  // created becomes the main form. If the constructor fails, reference is null again.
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
  // The text that the error box shows for a message.
  static std::string ErrorBoxText(const std::string& message);

 private:
  friend class TForm;
  void FormCreated(TForm* form);
  void MainFormMadeVisible() { FMainFormShown = true; }
  void ShowErrorBox(const std::string& message);

  QObject* FPaletteWatch;   // tells the forms of a new desktop palette
  TApplication* FPrevious;  // the application object that this one stands in for, if any
  TEventDispatcher* FPreviousDispatcher;
  std::string FCommandLine;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FMainFormShown = false;
};

extern TApplication* Application;
