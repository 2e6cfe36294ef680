// The program's arguments, split afresh on every call from the application's command line.

#include "controls/Parameters.h"

#include "Native.h"
#include "controls/Application.h"
#include "controls/core/ApplicationRules.h"
#include "controls/core/CommandLine.h"

int ParamCount() { return Application ? controls::ParamCountOf(Application->CommandLine()) : 0; }

std::string ParamStr(int index) {
  if (index == 0) return controls::ProgramPathParam(ProgramFilePath());
  return Application ? controls::ParamStrOf(Application->CommandLine(), index) : std::string();
}
