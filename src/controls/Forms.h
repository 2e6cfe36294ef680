#pragma once
// Forms and the application object.
//
// A TForm is a top-level window whose client area holds the form's controls; it is laid out by
// the control layer, scrolls when it is too low for its content, scales itself once when it is
// created, and raises OnShow when it is first made visible. TApplication is the process's one
// application object: it owns the forms, runs the event loop, and is where every error that
// escapes a handler ends up.

#include <functional>
#include <new>
#include <string>

#include "Controls.h"
#include "SysUtils.h"

class QObject;
class QScrollBar;
class TApplication;

enum class TPosition { poDesigned, poDefault, poDesktopCenter, poScreenCenter };
using enum TPosition;

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
using enum TWindowState;

// The launcher's show requests that the application honours.
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWDEFAULT = 10;

class TForm : public TWinControl {
 public:
  static constexpr const char* ClassName = "TForm";
  // The frame around the client area of the desktop that the stored layouts were made on:
  // a stored outer size less these is the client size that the form keeps on every desktop.
  static constexpr int DesignFrameWidth = 8;
  static constexpr int DesignFrameHeight = 34;

  explicit TForm(TComponent* owner);
  ~TForm() override;

  QWidget* ClientWidget() const override { return FClient; }
  int ClientWidth() const override { return FClientWidth; }
  int ClientHeight() const override { return FClientHeight; }
  void SetClientSize(int width, int height);
  // Left and Top place the frame; Width and Height are the outer size of the stored layout.
  void SetBounds(int left, int top, int width, int height) override;

  void SetText(const std::string& caption) override;

  TPosition Position = poDesigned;
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState state);
  int PixelsPerInch = 96;
  int TextHeight = 13;
  bool Scaled = true;
  bool AutoScroll = true;
  bool OldCreateOrder = false;

  // Makes the form visible. The first time, OnShow runs before anything is drawn; when the
  // form is minimised, at the first restore instead.
  void Show();
  void Close();
  bool Showing() const;
  // Whether OnShow is still owed: the form was made visible minimised and not yet restored.
  bool ShowPending() const { return FShowPending; }
  bool VertScrollBarVisible() const;
  QScrollBar* VertScrollBar() const { return FScrollBar; }

  TNotifyEvent OnShow;

  void Loaded() override;

  // The toolkit's window reports: its size changed, it was asked to close, its state changed,
  // it is about to be drawn.
  void WindowResized();
  void CloseRequested();
  void WindowStateChanged();
  void WindowExposed();
  void SystemColorsChanged();

 private:
  void DoShow();
  void PlaceOnDesktop();
  void LayoutClient();
  // Scrolls the client area so that a widget in it is shown, as far as the window's height allows.
  void ScrollIntoView(QWidget* widget);
  int ContentHeight() const;
  void ApplyTabOrder();
  void FocusFirstControl();
  void AdjustAll(TWinControl* control);
  void RecordAnchors(TWinControl* control);

  QWidget* FClient;
  QScrollBar* FScrollBar;
  int FClientWidth = 0;
  int FClientHeight = 0;
  TWindowState FWindowState = wsNormal;
  bool FShowPending = false;
  bool FPlaced = false;
  bool FInLayout = false;
};

class TApplication : public TComponent {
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
  bool Terminated() const { return FTerminated; }
  // True once the main form has been made visible: start-up got as far as a window.
  bool MainFormShown() const { return FMainFormShown; }
  void NoteMainFormShown() { FMainFormShown = true; }

  // Runs call; an error that escapes it is handled here. False when call did not complete.
  bool Protect(const std::function<void()>& call);
  // Handles the error being caught: call it only from inside a catch block.
  void HandleException(TObject* sender);
  // Shows the error box for E, with a full stop added after a message that lacks one.
  void ShowException(const Exception* E);
  // The text that the error box shows for a message.
  static std::string ErrorBoxText(const std::string& message);

 private:
  void FormCreated(TForm* form);
  void ShowErrorBox(const std::string& message);

  QObject* FPaletteWatch;   // tells the forms of a new desktop palette
  TApplication* FPrevious;  // the application object that this one stands in for, if any
  std::string FCommandLine;
  std::string FTitle;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  bool FMainFormShown = false;
};

extern TApplication* Application;

// The number of arguments after the program's name, and argument index (0: the program's file).
int ParamCount();
std::string ParamStr(int index);

// What the program tells the desktop of itself: its name, which stands as argument 0 of the
// command line and opens its messages, and the name of its desktop entry, by which docks and
// task bars find its icon (on Wayland it is the window's app id).
struct TProgramInfo {
  const char* Name;
  const char* DesktopId;
};

// The toolkit's application object and Application, for one process. The toolkit is built from
// the program's name alone, so that every argument the user gave is an ordinary argument: its
// own options (-platform, -style, -qwindowtitle...) are never read from the command line, and
// the platform is chosen the standard way, by environment (QT_QPA_PLATFORM). When no window can
// be opened it says what failed in one line on standard error and ends the process with exit
// code 1.
class TApplicationHost {
 public:
  TApplicationHost(const TProgramInfo& program, int argc, char** argv);
  ~TApplicationHost();
  TApplicationHost(const TApplicationHost&) = delete;
  TApplicationHost& operator=(const TApplicationHost&) = delete;

  // Destroys the application object, then takes the toolkit down; when that has not finished
  // within a second (a display connection that no longer answers), the process ends at once
  // with exitCode instead of waiting for it.
  void Finish(int exitCode);

 private:
  struct TImpl;
  TImpl* FImpl;
};

// Builds the host for argv, runs winMain and gives the process's exit code: winMain's result,
// or 1 when no window could be opened.
int RunApplication(const TProgramInfo& program, int argc, char** argv, int (*winMain)());
