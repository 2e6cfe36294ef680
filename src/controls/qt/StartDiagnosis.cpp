/*
 * Holds back Qt's messages while the program starts. A fatal one ends the process with a single
 * line on stderr that names the display tried and the first message held, while End puts the
 * previous handler back and replays them. The handler is a plain function that finds its object
 * through FCurrent, so one diagnosis can be active at a time. Destruction without End drops the
 * held messages.
 */
#include "StartDiagnosis.h"

#include <cstdio>
#include <cstdlib>

#include "StartEnvironment.h"
#include "Text.h"
#include "controls/core/ApplicationRules.h"

namespace controls {
namespace {

// The display the toolkit tried to use, as the user set it.
std::string DisplayTried() {
  const std::string platform = EnvironmentVariable("QT_QPA_PLATFORM");
  const std::string x11 = EnvironmentVariable("DISPLAY");
  const std::string wayland = EnvironmentVariable("WAYLAND_DISPLAY");
  std::string where;
  // With only WAYLAND_DISPLAY=wayland-1 set, this gives "on the Wayland display
  // WAYLAND_DISPLAY=wayland-1"; with DISPLAY=:0 set as well, it gives "on DISPLAY=:0".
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

}  // namespace

TStartDiagnosis* TStartDiagnosis::FCurrent = nullptr;

TStartDiagnosis::TStartDiagnosis(std::string programName, TStartEnvironment& environment)
    : FProgramName(std::move(programName)), FEnvironment(&environment) {
  FCurrent = this;
  FHolding = true;
  FPrevious = qInstallMessageHandler(Handler);
}

TStartDiagnosis::~TStartDiagnosis() { Restore(); }

void TStartDiagnosis::Restore() {
  if (!FHolding) return;
  FHolding = false;
  qInstallMessageHandler(FPrevious);
  FCurrent = nullptr;
}

void TStartDiagnosis::End() {
  // The previous handler has to be back first, or the replayed messages would be added to FHeld
  // while the loop walks it.
  Restore();
  for (const auto& [type, message] : FHeld) {
    if (type == QtDebugMsg)
      qDebug("%s", qUtf8Printable(message));
    else if (type == QtInfoMsg)
      qInfo("%s", qUtf8Printable(message));
    else
      qWarning("%s", qUtf8Printable(message));
  }
  FHeld.clear();
}

void TStartDiagnosis::Handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  TStartDiagnosis* self = FCurrent;
  if (!self) return;
  if (type != QtFatalMsg) {
    self->FHeld.emplace_back(type, message);
    return;
  }
  // The earliest held message is reported in place of the fatal one, which serves only when
  // nothing came before it.
  QString first = self->FHeld.empty() ? message : self->FHeld.front().second;
  first = first.section(QLatin1Char('\n'), 0, 0).trimmed();
  std::fprintf(stderr, "%s: cannot open a window %s: %s\n", self->FProgramName.c_str(), DisplayTried().c_str(),
               text::EscapeForTerminal(first.toStdString()).c_str());
  std::fflush(stderr);
  // The process ends here without unwinding, so nothing else would remove a runtime folder made
  // for the start.
  self->FEnvironment->RemoveTemporaryRuntime();
  std::_Exit(ExitStartFailed);
}

}  // namespace controls
