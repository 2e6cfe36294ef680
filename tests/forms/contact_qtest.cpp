// The contact link behind the author credit, clicked with real mouse events on the real main
// window, against the desktop's real lookup and launch of the mail handler. Each run gets a
// private desktop (its own XDG folders) set up before anything asks the desktop for a handler,
// because the lookup is cached for the life of the process; VARNOK_CONTACT_DESKTOP picks which
// desktop the run gets:
//   mail     a mail program that writes each argument it is given to a file
//   none     no program registered for mail links
//   missing  the registered program does not exist
//   failing  the registered program records its argument and exits with status 1
//   no-bus   a mail program that also records its environment, in a session without a bus

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QtTestSupport.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

using testsupport::TWindowDriver;

namespace {

const QString ExpectedLink = QStringLiteral("mailto:" VARNOK_CONTACT_ADDRESS);

// Where the fake mail program writes one line per start: its argument count and first argument.
QString CallsFile;

QStringList Calls() {
  QFile file(CallsFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void ForgetCalls() { QFile::remove(CallsFile); }

// Where the fake mail program writes its environment, one variable a line.
QString EnvironmentFile;

QStringList MailEnvironment() {
  QFile file(EnvironmentFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A program started by an earlier action would have been started before the one that the test
// waits for, so once the expected calls are in, a short pause lets any stray one show up too.
void SettleCalls() { QTest::qWait(300); }

QString OneCall() { return QStringLiteral("1 ") + ExpectedLink; }

// The visible state of the form in one line, so that a failed comparison prints both: value
// text and colour, the twelve marks, the command.
QString StateOf(const TWindowDriver& d) {
  QString marks;
  for (bool mark : d.Marks()) marks += mark ? '1' : '0';
  return QString("value '%1' %2 marks %3 command '%4'")
      .arg(d.Value()->text(), d.Red() ? "red" : "window text", marks, d.Command()->text());
}

QWindow* WindowOf(const TWindowDriver& d) { return QtWidget(d.Form)->windowHandle(); }

// A point of a control in the coordinates of the form's window, where the window system
// delivers the pointer's events.
QPoint InWindow(const TWindowDriver& d, TControl* control, QPoint local) {
  return WindowOf(d)->mapFromGlobal(QtWidget(control)->mapToGlobal(local));
}

QPoint Centre(TControl* control) { return QtWidget(control)->rect().center(); }

// Clicks the credit with the primary button through the window system, as the pointer does.
void ClickLink(const TWindowDriver& d) {
  QTest::mouseClick(WindowOf(d), Qt::LeftButton, {}, InWindow(d, d.Form->Label1, Centre(d.Form->Label1)));
}

}  // namespace

// A desktop with a mail program: the click hands the link to it, once per click.
class TContactWithMailProgram : public QObject {
  Q_OBJECT

 private slots:
  void init() { ForgetCalls(); }

  void buildSettingReachesTheForm() {
    QCOMPARE(QString::fromUtf8(ContactAddress.data(), ContactAddress.size()), QStringLiteral(VARNOK_CONTACT_ADDRESS));
  }

  void clickOpensOneMessageAndLeavesTheFormAlone() {
    TWindowDriver d;
    testsupport::TModalWatch watch;
    d.Type("5");
    const QString before = StateOf(d);
    ClickLink(d);
    QTRY_COMPARE_WITH_TIMEOUT(Calls(), QStringList{OneCall()}, 10000);
    SettleCalls();
    QCOMPARE(Calls(), QStringList{OneCall()});
    QVERIFY(watch.Seen().empty());
    QCOMPARE(StateOf(d), before);

    // A second click is a second request of its own.
    ClickLink(d);
    QTRY_COMPARE_WITH_TIMEOUT(Calls(), (QStringList{OneCall(), OneCall()}), 10000);
    QVERIFY(watch.Seen().empty());
  }

  // Assistive technology's press of the link does what a click does: one request, no box, the
  // form left alone.
  void assistiveTechnologyPressOpensOneMessage() {
    TWindowDriver d;
    testsupport::TModalWatch watch;
    d.Type("5");
    const QString before = StateOf(d);
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(QtWidget(d.Form->Label1));
    QVERIFY(link && link->actionInterface());
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE_WITH_TIMEOUT(Calls(), QStringList{OneCall()}, 10000);
    SettleCalls();
    QCOMPARE(Calls(), QStringList{OneCall()});
    QVERIFY(watch.Seen().empty());
    QCOMPARE(StateOf(d), before);
  }

  // Pointer gestures on and around the credit and how many requests each makes. A plain click
  // follows each gesture so that the program is known to be reachable; only the count before
  // it tells about the gesture.
  void clickRule_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("requests");
    QTest::newRow("press on the link, release outside it") << "release-outside" << 0;
    QTest::newRow("press outside, release on the link") << "press-outside" << 0;
    QTest::newRow("double click through the window system") << "double-window" << 1;
    QTest::newRow("double click as press, release, double-click, release") << "double-widget" << 1;
    QTest::newRow("click with the secondary button") << "right" << 0;
    QTest::newRow("click on Label2 above the link") << "label2" << 0;
  }
  void clickRule() {
    QFETCH(QString, gesture);
    QFETCH(int, requests);
    TWindowDriver d;
    testsupport::TModalWatch watch;
    QWindow* window = WindowOf(d);
    TLabel* link = d.Form->Label1;
    const QPoint onLink = InWindow(d, link, Centre(link));
    const QPoint besideLink = InWindow(d, d.Form->CheckListBox1, Centre(d.Form->CheckListBox1));
    QVERIFY(!QtWidget(link)->rect().contains(QtWidget(link)->mapFromGlobal(window->mapToGlobal(besideLink))));

    if (gesture == "release-outside") {
      QTest::mousePress(window, Qt::LeftButton, {}, onLink);
      QTest::mouseRelease(window, Qt::LeftButton, {}, besideLink);
    } else if (gesture == "press-outside") {
      QTest::mousePress(window, Qt::LeftButton, {}, InWindow(d, d.Form->Label2, Centre(d.Form->Label2)));
      QTest::mouseRelease(window, Qt::LeftButton, {}, onLink);
    } else if (gesture == "double-window") {
      QTest::mouseDClick(window, Qt::LeftButton, {}, onLink);
    } else if (gesture == "double-widget") {
      QWidget* label = QtWidget(link);
      const QPoint p = Centre(link);
      QTest::mousePress(label, Qt::LeftButton, {}, p);
      QTest::mouseRelease(label, Qt::LeftButton, {}, p);
      QMouseEvent dbl(QEvent::MouseButtonDblClick, p, label->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
      QApplication::sendEvent(label, &dbl);
      QTest::mouseRelease(label, Qt::LeftButton, {}, p);
    } else if (gesture == "right") {
      QTest::mouseClick(window, Qt::RightButton, {}, onLink);
    } else if (gesture == "label2") {
      QTest::mouseClick(window, Qt::LeftButton, {}, InWindow(d, d.Form->Label2, Centre(d.Form->Label2)));
    }

    ClickLink(d);
    const QStringList expected(requests + 1, OneCall());
    QTRY_COMPARE_WITH_TIMEOUT(Calls().size(), expected.size(), 10000);
    SettleCalls();
    QCOMPARE(Calls(), expected);
    QVERIFY(watch.Seen().empty());
  }

  // The credit never takes the focus: Tab goes round the list, the value field and the command
  // field only, and the keys that act on a focused control open nothing from any of them.
  void noKeyOpensTheLink() {
    TWindowDriver d;
    testsupport::TModalWatch watch;
    QCOMPARE(QtWidget(d.Form->Label1)->focusPolicy(), Qt::NoFocus);
    d.Flags()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Flags()));
    QList<QWidget*> visited;
    for (int i = 0; i < 6; ++i) {
      QWidget* focused = QApplication::focusWidget();
      QVERIFY(focused);
      visited << focused;
      QTest::keyClick(focused, Qt::Key_Space);
      QTest::keyClick(focused, Qt::Key_Return);
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QList<QWidget*> cycle{d.Flags(), d.Value(), d.Command()};
    QCOMPARE(visited, cycle + cycle);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d.Flags()));

    ClickLink(d);
    QTRY_COMPARE_WITH_TIMEOUT(Calls().size(), qsizetype(1), 10000);
    SettleCalls();
    QCOMPARE(Calls(), QStringList{OneCall()});
    QVERIFY(watch.Seen().empty());
  }
};

// A desktop where the link cannot be opened: no mail program at all, or a registered one that
// cannot be started. Every click says so in one message box and leaves the form as it was.
class TContactWithoutMailProgram : public QObject {
  Q_OBJECT

 private slots:
  void eachClickShowsTheMessageOnce() {
    TWindowDriver d;
    d.Type("5");
    d.ClickCheck(7);
    const QString before = StateOf(d);

    testsupport::TModalWatch watch;
    QWindow* formWindow = WindowOf(d);
    // How each box is closed: by the watch with its default button, then Esc, then Enter. While
    // it is up, a key typed at the main window must not reach the value field.
    const std::vector<Qt::Key> closers{Qt::Key_unknown, Qt::Key_Escape, Qt::Key_Return};
    std::size_t click = 0;
    QRect boxFrame;
    bool formBlocked = false;
    watch.OnBox = [&](QMessageBox* box) {
      boxFrame = box->frameGeometry();
      formBlocked = QApplication::activeModalWidget() == box;
      QTest::keyClick(formWindow, Qt::Key_7, {}, 0);
      if (closers[click] != Qt::Key_unknown) QTest::keyClick(box, closers[click]);
    };
    // The watch answers modal boxes only; a box that came up without blocking the window would
    // wait for ever, so after a while any box still up is closed here and counts as a fault.
    bool strayBox = false;
    QTimer guard;
    guard.setSingleShot(true);
    guard.setInterval(10000);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          strayBox = true;
          box->done(0);
        }
    });
    for (click = 0; click < closers.size(); ++click) {
      const QByteArray where = "click " + QByteArray::number(click + 1);
      guard.start();
      ClickLink(d);
      guard.stop();
      QVERIFY2(!strayBox, where + ": a box stayed up without blocking the main window");
      QCOMPARE(watch.Seen().size(), click + 1);
      const testsupport::TBoxSeen& seen = watch.Seen().back();
      QCOMPARE(seen.Title, QStringLiteral("Varnok dmflags"));
      QCOMPARE(seen.Text, QStringLiteral("Error: Can't open mail program"));
      QCOMPARE(seen.Icon, QMessageBox::NoIcon);
      QCOMPARE(seen.Buttons, QStringList{"OK"});
      QVERIFY2(seen.DefaultIsEscape, where);
      QVERIFY2(seen.AppModal, where);
      QVERIFY2(formBlocked, where);
      const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
      QVERIFY2((boxFrame.center() - screenCentre).manhattanLength() <= 4, where);
      QTRY_VERIFY(!QApplication::activeModalWidget());
      QCOMPARE(StateOf(d), before);
    }
  }
};

// A mail program that starts and then fails at once. The desktop answers as soon as it has
// started the program, so the click counts as done and no message appears.
class TContactWithFailingMailProgram : public QObject {
  Q_OBJECT

 private slots:
  void startedProgramCountsAsOpened() {
    ForgetCalls();
    TWindowDriver d;
    testsupport::TModalWatch watch;
    ClickLink(d);
    QTRY_COMPARE_WITH_TIMEOUT(Calls(), QStringList{OneCall()}, 10000);
    SettleCalls();
    QVERIFY(watch.Seen().empty());
  }
};

// A session without a bus: the program answers the toolkit's questions for a bus with an
// address that no bus can answer, for itself only. The mail program gets the environment that
// the user gave, without a bus address.
class TContactWithoutSessionBus : public QObject {
  Q_OBJECT

 private slots:
  void mailProgramGetsTheUsersEnvironment() {
    ForgetCalls();
    QVERIFY(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    TWindowDriver d;
    testsupport::TModalWatch watch;
    ClickLink(d);
    QTRY_COMPARE_WITH_TIMEOUT(Calls(), QStringList{OneCall()}, 10000);
    QVERIFY(watch.Seen().empty());
    const QStringList environment = MailEnvironment();
    QVERIFY2(environment.contains("VARNOK_CONTACT_DESKTOP=no-bus"), qPrintable(environment.join(' ')));
    QCOMPARE(environment.filter(QRegularExpression("^DBUS_SESSION_BUS_ADDRESS=")), QStringList());
  }
};

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Builds the private desktop for the run in a fresh folder and points the XDG variables at it
// alone, so that no handler of the machine can answer in its place.
std::filesystem::path MakeDesktop(const std::string& kind) {
  std::string pattern = (std::filesystem::temp_directory_path() / "varnok-contact-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  const std::filesystem::path root = pattern;
  const std::filesystem::path data = root / "data", config = root / "config";
  std::filesystem::create_directories(data / "applications");
  std::filesystem::create_directories(config);
  CallsFile = QString::fromStdString((root / "calls.txt").string());

  EnvironmentFile = QString::fromStdString((root / "environment.txt").string());
  if (kind != "none") {
    std::string program = "/nonexistent/program";
    if (kind == "mail" || kind == "failing" || kind == "no-bus") {
      program = (root / "fake-mail").string();
      WriteFile(program, "#!/bin/sh\n" + (kind == "no-bus" ? "env > '" + EnvironmentFile.toStdString() + "'\n" : "") +
                             "printf '%s %s\\n' \"$#\" \"$1\" >> '" + CallsFile.toStdString() + "'\n" +
                             (kind == "failing" ? "exit 1\n" : ""));
      std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    }
    WriteFile(data / "applications" / "varnok-test-mail.desktop",
              "[Desktop Entry]\nType=Application\nName=Varnok test mail\nExec=" + program +
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
    WriteFile(config / "mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=varnok-test-mail.desktop\n");
  }
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_DATA_DIRS", data.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
  // A sandbox portal would answer instead of the desktop entries.
  unsetenv("GTK_USE_PORTAL");
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  const char* kindVar = std::getenv("VARNOK_CONTACT_DESKTOP");
  const std::string kind = kindVar ? kindVar : "mail";
  if (kind != "mail" && kind != "none" && kind != "missing" && kind != "failing" && kind != "no-bus") {
    std::fprintf(stderr, "unknown VARNOK_CONTACT_DESKTOP '%s'\n", kind.c_str());
    return 2;
  }
  const std::filesystem::path root = MakeDesktop(kind);
  if (root.empty()) {
    std::perror("mkdtemp");
    return 2;
  }
  int result;
  if (kind == "mail")
    result = testsupport::RunQtTest<TContactWithMailProgram>(argc, argv);
  else if (kind == "failing")
    result = testsupport::RunQtTest<TContactWithFailingMailProgram>(argc, argv);
  else if (kind == "no-bus") {
    // As under su or ssh -X: no session bus is named.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    result = testsupport::RunQtTest<TContactWithoutSessionBus>(argc, argv);
  } else
    result = testsupport::RunQtTest<TContactWithoutMailProgram>(argc, argv);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return result;
}

#include "contact_qtest.moc"
