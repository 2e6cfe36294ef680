#pragma once
// The toolkit's application object as the control layer runs it.

#include <QApplication>

namespace controls {

// Every event the toolkit delivers passes here, so an error escaping any handler that the
// toolkit calls is handled by Application before it can unwind through the event loop.
class TQtApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace controls
