#pragma once
// Shared ground for the widget tests: a main that runs one Qt Test class on the offscreen
// platform with the program's application object, and a watchdog for modal boxes, so that a
// box the test did not expect fails the test instead of hanging it.

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/Form.h"

namespace testsupport {

// What a modal box showed, read while it was up.
struct TBoxSeen {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  bool DefaultIsEscape = false;
  bool AppModal = false;
};

// Answers modal boxes while a test runs. Each box that appears is read and closed with its
// default button; the boxes seen are kept in order. A test that expects none checks that
// Seen() stays empty, so an unexpected box fails instead of blocking.
class TModalWatch {
 public:
  TModalWatch() {
    FTimer.setInterval(20);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }

  const std::vector<TBoxSeen>& Seen() const { return FSeen; }
  void Clear() { FSeen.clear(); }
  // Called on each box before it is closed, for instance to check the state of other windows.
  std::function<void(QMessageBox*)> OnBox;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box || !box->isVisible()) return;
    TBoxSeen seen;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    seen.Icon = box->icon();
    for (QAbstractButton* b : box->buttons()) seen.Buttons << b->text().remove('&');
    seen.DefaultIsEscape = box->defaultButton() && box->escapeButton() == box->defaultButton();
    seen.AppModal = box->windowModality() == Qt::ApplicationModal;
    FSeen.push_back(seen);
    if (OnBox) OnBox(box);
    if (box->isVisible()) {
      if (QAbstractButton* b =
              box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton()) : box->buttons().value(0))
        b->click();
      else
        box->reject();
    }
  }

  QTimer FTimer;
  std::vector<TBoxSeen> FSeen;
};

// Runs the Qt Test class T with the program's own application object (protected dispatch,
// title, command line), on the offscreen platform unless another one is asked for. The host,
// like the program's, gives the toolkit no arguments; Qt Test's own options go to Qt Test.
template <class T>
int RunQtTest(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplicationHost host({.Name = "varnok-dmflags", .DesktopId = nullptr}, argc, argv);
  Application->SetTitle("Varnok dmflags");
  T test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace testsupport

#define VARNOK_QTEST_MAIN(Class) \
  int main(int argc, char** argv) { return testsupport::RunQtTest<Class>(argc, argv); }
