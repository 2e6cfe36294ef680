#pragma once
// What the program says when the toolkit cannot open a window. While the toolkit connects to
// the display, a failure is fatal to it; the program then says in one line on standard error
// what it tried and what the toolkit answered first, and ends with exit code 1 instead of
// aborting.

#include <QString>
#include <QtGlobal>
#include <string>
#include <utility>
#include <vector>

namespace controls {

class TStartEnvironment;

// Holds back what the toolkit says while it connects, until it is known whether it succeeded.
// One at a time, for the toolkit's start only.
class TStartDiagnosis {
 public:
  // From now on the toolkit's messages are held; a fatal one is told as above, after the
  // start's environment has been put right, and ends the process.
  TStartDiagnosis(std::string programName, TStartEnvironment& environment);
  // Ends the holding if End was not called, without passing the held messages on.
  ~TStartDiagnosis();
  TStartDiagnosis(const TStartDiagnosis&) = delete;
  TStartDiagnosis& operator=(const TStartDiagnosis&) = delete;

  // The toolkit has started: its messages go where they went before, and the ones held are
  // passed on there, in their order.
  void End();

 private:
  void Restore();

  std::string FProgramName;
  TStartEnvironment* FEnvironment;
  std::vector<std::pair<QtMsgType, QString>> FHeld;
  QtMessageHandler FPrevious = nullptr;
  bool FHolding = false;

  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
  static TStartDiagnosis* FCurrent;
};

}  // namespace controls
