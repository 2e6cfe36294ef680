/*
 * Catches what event handlers throw before it unwinds into Qt's event loop, and hands it to
 * Application.
 */
#include "QtApplication.h"

#include "controls/Application.h"

namespace controls {

bool TQtApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (Application) Application->HandleException(nullptr);
    return true;
  }
}

}  // namespace controls
