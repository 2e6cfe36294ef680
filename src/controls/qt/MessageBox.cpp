#include "MessageBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <optional>

#include "WindowFrame.h"

namespace controls {

void TScreenCentredMessageBox::showEvent(QShowEvent* event) {
  // The box fits itself to its text and buttons here, so its size is known only now; it is
  // not mapped yet.
  QMessageBox::showEvent(event);
  if (event->spontaneous()) return;
  FExpectedFrame = ExpectedFrameMargins(this);
  FChecked = false;
  Centre(FExpectedFrame);
  if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
}

bool TScreenCentredMessageBox::eventFilter(QObject* watched, QEvent* event) {
  // The first exposure comes once the window manager has framed and mapped the box.
  if (!FChecked && watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    FChecked = true;
    const std::optional<QMargins> actual = ActualFrameMargins(this);
    if (actual && *actual != FExpectedFrame) {
      FExpectedFrame = *actual;
      Centre(*actual);
    }
  }
  return QMessageBox::eventFilter(watched, event);
}

void TScreenCentredMessageBox::Centre(const QMargins& frame) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  PlaceFrame(this, CentredIn(screen->geometry(), size().grownBy(frame)));
}

void RunMessageBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text,
                   const char* objectName) {
  TScreenCentredMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text));
  box.setObjectName(objectName);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace controls
