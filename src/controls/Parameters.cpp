/*
 * Reads program arguments from Application's command line, or none without an Application; index 0
 * gives the executable's path, cut to 260 bytes.
 */
#include "Parameters.h"

#include <QCoreApplication>

#include "Application.h"
#include "CommandLine.h"

int ParamCount() { return Application ? controls::ParamCountOf(Application->CommandLine()) : 0; }

std::string ParamStr(int index) {
  if (index == 0) return QCoreApplication::applicationFilePath().toStdString().substr(0, 260);
  return Application ? controls::ParamStrOf(Application->CommandLine(), index) : std::string();
}
