/*
 * Asks Qt for the program's own path, which needs the application object.
 */
#include <QCoreApplication>

#include "Native.h"

std::string ProgramFilePath() { return QCoreApplication::applicationFilePath().toStdString(); }
