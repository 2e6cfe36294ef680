#pragma once
// The layer's message boxes, ShowMessage's and the application's error box: both are built by
// RunMessageBox and centred on the primary screen by the frame they really get.

#include <QMargins>
#include <QMessageBox>
#include <string>

class QShowEvent;

namespace controls {

// A message box whose frame is centred on the primary screen, as the box will really be framed
// there: its size is the box's own after it has fitted itself to its text and buttons, plus
// the frame that the window manager says it will draw. Should the frame turn out otherwise
// once the box is mapped, the box is centred again by the frame it really has.
class TScreenCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Centre(const QMargins& frame);

  QMargins FExpectedFrame;
  bool FChecked = false;
};

// Shows a box with icon, caption and text (shown as plain text) and one OK button, which Enter
// and Escape press, modal to the whole application, and returns when it is closed. objectName
// names the box, so that it can be told from other windows.
void RunMessageBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text, const char* objectName);

}  // namespace controls
