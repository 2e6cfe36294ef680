// The application object's error handling and its message box: which errors show a box and
// what the box looks like, the full stop the error box adds, that a mouse grab is let go, and
// that the program takes input again after an error escaped a handler.

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <new>

#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/Dialogs.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/core/ApplicationRules.h"
#include "controls/qt/QtAccess.h"

namespace {

enum class TErrorKind { Abort, DerivedAbort, Plain, ListError, BadAlloc };

class TQuietAbort : public EAbort {
 public:
  TQuietAbort() : EAbort("the user changed their mind") {}
};

void Throw(TErrorKind kind) {
  switch (kind) {
    case TErrorKind::Abort:
      throw EAbort();
    case TErrorKind::DerivedAbort:
      throw TQuietAbort();
    case TErrorKind::Plain:
      throw Exception("Not enough storage is available");
    case TErrorKind::ListError:
      throw EListError("List index out of bounds (12)");
    case TErrorKind::BadAlloc:
      throw std::bad_alloc();
  }
}

// A handler whose first call fails with an Exception; later calls succeed.
class TFailingOnce : public TEventLog {
 public:
  void Fail(TObject* sender) {
    Changed(sender);
    if (Count() == 1) throw Exception("Out of system resources");
  }
  void FailKey(TObject* sender, char32_t& key) {
    KeyPress(sender, key);
    if (Keys.size() == 1) throw Exception("Out of system resources");
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void handleException_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("EAbort") << int(TErrorKind::Abort) << false << "";
    QTest::newRow("class derived from EAbort") << int(TErrorKind::DerivedAbort) << false << "";
    QTest::newRow("Exception") << int(TErrorKind::Plain) << true << "Not enough storage is available.";
    QTest::newRow("class derived from Exception")
        << int(TErrorKind::ListError) << true << "List index out of bounds (12)";
    QTest::newRow("std::bad_alloc") << int(TErrorKind::BadAlloc) << true
                                    << QString::fromStdString(controls::ErrorBoxText(std::bad_alloc().what()));
  }

  // An abort is dropped; every other error is shown in one box captioned with the title, with
  // the stop icon and one OK button.
  void handleException() {
    QFETCH(int, kind);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    testsupport::TModalWatch watch;
    try {
      Throw(TErrorKind(kind));
    } catch (...) {
      Application->HandleException(nullptr);
    }
    QCOMPARE(int(watch.Seen().size()), shown ? 1 : 0);
    if (!shown) return;
    const testsupport::TBoxSeen& box = watch.Seen().front();
    QCOMPARE(box.Title, QString::fromStdString(Application->Title()));
    QCOMPARE(box.Title, QString("Varnok dmflags"));
    QCOMPARE(box.Text, text);
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QStringList{"OK"});
    QVERIFY(box.AppModal);
  }

  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("digit") << "42"
                           << "42.";
    QTest::newRow("question mark") << "why?"
                                   << "why?.";
    QTest::newRow("colon") << "a:"
                           << "a:.";
    QTest::newRow("full stop") << "done."
                               << "done.";
    QTest::newRow("exclamation mark") << "wow!"
                                      << "wow!";
    QTest::newRow("closing parenthesis") << "(x)"
                                         << "(x)";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("hyphen") << "a-"
                            << "a-";
    QTest::newRow("slash, just above the full stop") << "a/"
                                                     << "a/.";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("two-byte character") << QString(QChar(0x00E9)) << QString(QChar(0x00E9)) + ".";
  }

  // A full stop is added after a last character above "." (46), a character of several bytes
  // counting by its first byte.
  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(controls::ErrorBoxText(message.toStdString())), shown);

    testsupport::TModalWatch watch;
    const Exception error(message.toStdString());
    Application->ShowException(&error);
    QCOMPARE(int(watch.Seen().size()), 1);
    QCOMPARE(watch.Seen().front().Text, shown);
  }

  void showMessage() {
    testsupport::TModalWatch watch;
    ShowMessage("The mail program could not be started");
    QCOMPARE(int(watch.Seen().size()), 1);
    const testsupport::TBoxSeen& box = watch.Seen().front();
    QCOMPARE(box.Title, QString("Varnok dmflags"));
    QCOMPARE(box.Text, QString("The mail program could not be started"));
    QCOMPARE(box.Icon, QMessageBox::NoIcon);
    QCOMPARE(box.Buttons, QStringList{"OK"});
    QVERIFY(box.DefaultIsEscape);
    QVERIFY(box.AppModal);
  }

  // Both boxes are centred on the primary screen, which need not start at the desktop's origin;
  // one larger than the screen stands at the screen's top-left corner. The screens come from
  // the offscreen platform's configuration of the run, named by VARNOK_DESKTOP (see
  // CMakeLists.txt); a run without it has the platform's one screen of 800x800. That platform
  // makes the screen whose name sorts first the primary one.
  void boxesCentredOnThePrimaryScreen_data() {
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Where the box's centre is, within a pixel, or else where its top-left corner is.
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<QPoint>("corner");
    // Twelve lines of text: higher than the small screen, and wider.
    const QString longText = QString("The mail program could not be started at all.\n").repeated(12);
    QTest::newRow("message, one screen") << ""
                                         << "message"
                                         << "short" << QPoint(400, 400) << QPoint();
    QTest::newRow("error, one screen") << ""
                                       << "error"
                                       << "short" << QPoint(400, 400) << QPoint();
    QTest::newRow("message, primary right of another") << "box-right"
                                                       << "message"
                                                       << "short" << QPoint(1920, 512) << QPoint();
    QTest::newRow("error, primary right of another") << "box-right"
                                                     << "error"
                                                     << "short" << QPoint(1920, 512) << QPoint();
    QTest::newRow("message, primary smaller than the box") << "box-small"
                                                           << "message" << longText << QPoint() << QPoint(1280, 200);
    QTest::newRow("error, primary smaller than the box") << "box-small"
                                                         << "error" << longText << QPoint() << QPoint(1280, 200);
  }

  void boxesCentredOnThePrimaryScreen() {
    QFETCH(QString, desktop);
    if (desktop != qEnvironmentVariable("VARNOK_DESKTOP")) QSKIP("a row of another desktop");
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QPoint, centre);
    QFETCH(QPoint, corner);
    testsupport::TModalWatch watch;
    QRect frame;
    watch.OnBox = [&](QMessageBox* shown) { frame = shown->frameGeometry(); };
    if (box == "message") {
      ShowMessage(text.toStdString());
    } else {
      const Exception error(text.toStdString());
      Application->ShowException(&error);
    }
    QCOMPARE(int(watch.Seen().size()), 1);
    QVERIFY(frame.isValid());
    if (!corner.isNull()) {
      QVERIFY2(frame.width() > 160 || frame.height() > 120, "the box is not larger than the screen");
      QCOMPARE(frame.topLeft(), corner);
    } else {
      const QPoint off = frame.center() - centre;
      QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
               qPrintable(QString("the box's centre is %1,%2").arg(frame.center().x()).arg(frame.center().y())));
    }
  }

  void errorInHandler_data() {
    QTest::addColumn<int>("path");
    QTest::newRow("OnChange of a code write") << 0;
    QTest::newRow("OnChange of a typed character") << 1;
    QTest::newRow("OnKeyPress") << 2;
  }

  // An error that escapes a handler reaches the error box through the protected dispatch,
  // the mouse grab held at the time is let go, and the next event is handled as usual.
  void errorInHandler() {
    QFETCH(int, path);
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* form = new TForm(owner.get());
    form->SetBounds(40, 40, 300, 120);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(8, 8, 150, 21);
    TFailingOnce handler;
    TEventLog changes;
    if (path == 2) {
      edit->OnKeyPress = TKeyPressEvent(&handler, &TFailingOnce::FailKey);
      edit->OnChange = TNotifyEvent(&changes, &TEventLog::Changed);
    } else {
      edit->OnChange = TNotifyEvent(&handler, &TFailingOnce::Fail);
    }
    form->Show();
    QVERIFY(QTest::qWaitForWindowActive(QtWidget(form)));
    auto* line = static_cast<QLineEdit*>(QtWidget(edit));
    line->grabMouse();
    QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget*>(line));

    testsupport::TModalWatch watch;
    QWidget* grabbedWhileBoxUp = line;
    watch.OnBox = [&](QMessageBox*) { grabbedWhileBoxUp = QWidget::mouseGrabber(); };
    if (path == 0)
      edit->SetText("5");
    else
      QTest::keyClick(line, Qt::Key_5);

    QCOMPARE(int(watch.Seen().size()), 1);
    QCOMPARE(watch.Seen().front().Text, QString("Out of system resources."));
    QCOMPARE(watch.Seen().front().Icon, QMessageBox::Critical);
    QCOMPARE(grabbedWhileBoxUp, nullptr);
    QCOMPARE(QWidget::mouseGrabber(), nullptr);
    // A failed change handler leaves the text it was raised for; a failed key filter refused
    // its character.
    QCOMPARE(edit->Text(), std::string(path == 2 ? "" : "5"));

    QTest::keyClick(line, Qt::Key_6);
    QCOMPARE(edit->Text(), std::string(path == 2 ? "6" : "56"));
    QCOMPARE(int(watch.Seen().size()), 1);
    if (path == 2)
      QCOMPARE(changes.Count(), 1);
    else
      QCOMPARE(handler.Count(), 2);
  }
};

VARNOK_QTEST_MAIN(ApplicationTest)
#include "application_qtest.moc"
