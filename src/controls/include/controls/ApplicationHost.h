#pragma once
// The process's frame around the application object: the toolkit's start on the desktop, what
// the program says when no window can be opened, and its end.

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
