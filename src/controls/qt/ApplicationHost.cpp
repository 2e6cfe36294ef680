#include "controls/ApplicationHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Text.h"
#include "controls/Application.h"
#include "controls/Shell.h"
#include "controls/core/ApplicationRules.h"
#include "controls/core/CommandLine.h"
#include "controls/core/ExitDeadline.h"

namespace {

// Every event the toolkit delivers passes here, so an error escaping any handler that the
// toolkit calls is handled before it can unwind through the event loop.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      if (Application) Application->HandleException(nullptr);
      return true;
    }
  }
};

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A folder that the freedesktop rules accept as a user's runtime folder: a real directory, not
// a link, owned by this user and open to nobody else.
bool IsRuntimeFolder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 07777) == 0700;
}

// The environment the toolkit starts in. Left to itself, it settles two things with side
// effects: without XDG_RUNTIME_DIR (su, ssh -X) it warns and makes a runtime folder of its own
// under the temporary folder, and without a session bus address D-Bus starts a bus daemon
// (dbus-launch) that writes under the home folder and outlives the program. The program keeps
// no files and starts no lasting process, so both are settled here first.
class TStartEnvironment {
 public:
  TStartEnvironment() {
    if (Variable("XDG_RUNTIME_DIR").empty()) {
      // The login's runtime folder, when the session has one, is the right answer; otherwise
      // the toolkit only asks whether the folder holds a sandbox's marker, and a private,
      // empty folder that is gone again once the toolkit has started answers that.
      const std::string login = "/run/user/" + std::to_string(geteuid());
      if (IsRuntimeFolder(login)) {
        setenv("XDG_RUNTIME_DIR", login.c_str(), 1);
      } else {
        std::string pattern = Variable("TMPDIR");
        if (pattern.empty() || pattern.front() != '/') pattern = "/tmp";
        pattern += "/.varnok-runtime-XXXXXX";
        if (mkdtemp(pattern.data())) {
          FTemporaryRuntime = pattern;
          setenv("XDG_RUNTIME_DIR", FTemporaryRuntime.c_str(), 1);
        }
      }
    }
    if (Variable("DBUS_SESSION_BUS_ADDRESS").empty()) {
      // An unset address means there is no session bus: the standard socket of the runtime
      // folder when there is one, and else an address that no bus can answer, never a bus
      // launched for the program. Programs started from the window get the environment the
      // user gave, without this.
      const std::string runtime = FTemporaryRuntime.empty() ? Variable("XDG_RUNTIME_DIR") : "";
      const std::string address = runtime.empty() ? "unix:path=/dev/null" : "unix:path=" + runtime + "/bus";
      setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
      ShellKeepFromChildren("DBUS_SESSION_BUS_ADDRESS");
    }
  }

  // The toolkit has started, or its start has failed: a runtime folder made for the start goes
  // again.
  void RemoveTemporaryRuntime() {
    if (FTemporaryRuntime.empty()) return;
    unsetenv("XDG_RUNTIME_DIR");
    rmdir(FTemporaryRuntime.c_str());
    FTemporaryRuntime.clear();
  }

  ~TStartEnvironment() { RemoveTemporaryRuntime(); }
  TStartEnvironment(const TStartEnvironment&) = delete;
  TStartEnvironment& operator=(const TStartEnvironment&) = delete;

 private:
  std::string FTemporaryRuntime;
};

// What the toolkit says while it connects, held back until it is known whether it succeeded,
// and the start's environment, which must be put right before a failed start ends the process.
struct TStartMessages {
  std::string ProgramName;
  TStartEnvironment* Environment = nullptr;
  std::vector<std::pair<QtMsgType, QString>> Held;
  QtMessageHandler Previous = nullptr;
};
TStartMessages* StartMessages = nullptr;

// The display the toolkit tried to use, as the user set it.
std::string DisplayTried() {
  const std::string platform = Variable("QT_QPA_PLATFORM");
  const std::string x11 = Variable("DISPLAY");
  const std::string wayland = Variable("WAYLAND_DISPLAY");
  std::string where;
  if (platform.rfind("wayland", 0) == 0 || (platform.empty() && x11.empty() && !wayland.empty()))
    where = wayland.empty() ? "on the Wayland display wayland-0 (WAYLAND_DISPLAY is not set)"
                            : "on the Wayland display WAYLAND_DISPLAY=" + wayland;
  else if (x11.empty() && wayland.empty())
    where = "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
  else
    where = x11.empty() ? "(DISPLAY is not set)" : "on DISPLAY=" + x11;
  if (!platform.empty()) where += " with QT_QPA_PLATFORM=" + platform;
  // Escaped, so that the one-line message stays one line and shows what is really there.
  return text::EscapeForTerminal(where);
}

// While the toolkit connects to the display, a failure is fatal to it; the program then says
// in one line what it tried and what the toolkit answered first, and ends with exit code 1
// instead of aborting.
void StartMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (!StartMessages) return;
  if (type != QtFatalMsg) {
    StartMessages->Held.emplace_back(type, message);
    return;
  }
  QString first = StartMessages->Held.empty() ? message : StartMessages->Held.front().second;
  first = first.section(QLatin1Char('\n'), 0, 0).trimmed();
  std::fprintf(stderr, "%s: cannot open a window %s: %s\n", StartMessages->ProgramName.c_str(), DisplayTried().c_str(),
               text::EscapeForTerminal(first.toStdString()).c_str());
  std::fflush(stderr);
  // The process ends here without unwinding, so nothing else would remove a runtime folder made
  // for the start.
  if (StartMessages->Environment) StartMessages->Environment->RemoveTemporaryRuntime();
  std::_Exit(controls::ExitStartFailed);
}

}  // namespace

struct TApplicationHost::TImpl {
  std::string Name;
  int Argc = 1;
  char* Argv[2] = {nullptr, nullptr};
  std::unique_ptr<TQtApplication> Qt;
  std::unique_ptr<TApplication> App;
};

TApplicationHost::TApplicationHost(const TProgramInfo& program, int argc, char** argv) : FImpl(new TImpl) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const std::string commandLine = controls::BuildCommandLine(program.Name, arguments);

  // The toolkit sees the program's name and nothing else, so no argument reaches it.
  FImpl->Name = controls::SplitCommandLine(commandLine).front();
  FImpl->Argv[0] = FImpl->Name.data();

  TStartEnvironment environment;
  TStartMessages messages{FImpl->Name, &environment, {}, nullptr};
  StartMessages = &messages;
  messages.Previous = qInstallMessageHandler(StartMessageHandler);
  FImpl->Qt = std::make_unique<TQtApplication>(FImpl->Argc, FImpl->Argv);
  qInstallMessageHandler(messages.Previous);
  StartMessages = nullptr;
  environment.RemoveTemporaryRuntime();
  for (const auto& [type, message] : messages.Held) {
    if (type == QtDebugMsg)
      qDebug("%s", qUtf8Printable(message));
    else if (type == QtInfoMsg)
      qInfo("%s", qUtf8Printable(message));
    else
      qWarning("%s", qUtf8Printable(message));
  }
  // Before any window exists: on Wayland it is sent as the window's app id when the window is
  // made.
  if (program.DesktopId) QGuiApplication::setDesktopFileName(QString::fromUtf8(program.DesktopId));
  FImpl->App = std::make_unique<TApplication>(commandLine);
}

TApplicationHost::~TApplicationHost() {
  FImpl->App.reset();
  FImpl->Qt.reset();
  delete FImpl;
}

void TApplicationHost::Finish(int exitCode) {
  FImpl->App.reset();
  controls::RunOrExitAfter(std::chrono::seconds(1), exitCode, [this] { FImpl->Qt.reset(); });
}

int RunApplication(const TProgramInfo& program, int argc, char** argv, int (*winMain)()) {
  TApplicationHost host(program, argc, argv);
  const int exitCode = winMain();
  host.Finish(exitCode);
  return exitCode;
}
