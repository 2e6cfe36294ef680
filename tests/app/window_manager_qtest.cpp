// The launcher's show requests and the placement of the program's boxes, on the real X platform
// inside a private X session (tests/support/session.sh), with or without a window manager.
// What the window manager made of each window is read back from the X server with the X tools
// (xprop, xwininfo) as well as from Qt, and a minimised window is restored the way a user does
// it through the window manager: xdotool asks the window manager to activate or to map it.

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <vector>

#include "BrokenForm.h"
#include "QtTestSupport.h"
#include "WinMain.h"
#include "WindowDriver.h"
#include "controls/Dialogs.h"
#include "controls/qt/QtAccess.h"

namespace {

using testsupport::CommandLineOf;
using testsupport::TBrokenForm;
using testsupport::TWindowDriver;

// Waits for cond while the program takes its events, so that the window manager's answers
// reach it; false when cond did not come true in time.
bool WaitFor(const std::function<bool()>& cond, int milliseconds = 5000) { return QTest::qWaitFor(cond, milliseconds); }

// Runs an X tool and gives what it printed. The program keeps taking its events meanwhile,
// and a tool that does not finish within five seconds is ended.
QString Tool(const QString& program, const QStringList& args) {
  QProcess tool;
  tool.start(program, args);
  if (!tool.waitForStarted(5000)) return QString();
  if (!WaitFor([&] { return tool.state() == QProcess::NotRunning; })) {
    tool.kill();
    tool.waitForFinished(1000);
  }
  return QString::fromUtf8(tool.readAllStandardOutput());
}

QString Id(WId id) { return QString::number(id); }
QString Property(WId id, const char* name) { return Tool("xprop", {"-id", Id(id), name}); }
QString Match(const QString& text, const char* pattern) { return QRegularExpression(pattern).match(text).captured(1); }

bool WindowManagerRuns() { return Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }

// The ICCCM state the window manager gave the window: "Normal", "Iconic", or empty while it
// has not managed the window.
QString WmState(WId id) { return Match(Property(id, "WM_STATE"), R"(window state: (\w+))"); }
// The state the window asks to be mapped in: "Normal", "Iconic", or empty without the hint.
QString InitialState(WId id) { return Match(Property(id, "WM_HINTS"), R"(Initial state is (\w+) State)"); }
bool NetWmState(WId id, const QString& atom) { return Property(id, "_NET_WM_STATE").contains(atom); }
bool Active(WId id) {
  const QString active = Match(Tool("xprop", {"-root", "_NET_ACTIVE_WINDOW"}), R"(window id # (0x[0-9a-f]+))");
  return !active.isEmpty() && active.toULongLong(nullptr, 16) == id;
}

// The window's own rectangle, as the X server has it.
QRect ClientRect(WId id) {
  const QString info = Tool("xwininfo", {"-id", Id(id)});
  const auto number = [&](const char* pattern) { return Match(info, pattern).toInt(); };
  return QRect(number(R"(Absolute upper-left X:\s+(-?\d+))"), number(R"(Absolute upper-left Y:\s+(-?\d+))"),
               number(R"(\n  Width: (\d+))"), number(R"(\n  Height: (\d+))"));
}
// The frame the window manager says it drew; none without a window manager.
QMargins FrameExtents(WId id) {
  const QStringList v =
      Match(Property(id, "_NET_FRAME_EXTENTS"), R"(= (\d+, \d+, \d+, \d+))").split(", ", Qt::SkipEmptyParts);
  if (v.size() != 4) return QMargins();
  return QMargins(v[0].toInt(), v[2].toInt(), v[1].toInt(), v[3].toInt());
}
bool HasFrameExtents(WId id) { return Property(id, "_NET_FRAME_EXTENTS").contains('='); }
QRect OuterFrame(WId id) { return ClientRect(id).marginsAdded(FrameExtents(id)); }

// Where the centring rule puts an outer rectangle of the given size in an area.
QPoint Centred(const QRect& area, QSize size) {
  return area.topLeft() +
         QPoint(std::max(0, (area.width() - size.width()) / 2), std::max(0, (area.height() - size.height()) / 2));
}

// Waits until the window manager has framed and mapped the window and the frame stays where
// it is; without a window manager, until the window is mapped.
bool Settled(QWidget* window) {
  const WId id = window->winId();
  const bool managed = WindowManagerRuns();
  QRect last;
  int same = 0;
  return WaitFor([&] {
    if (!window->windowHandle()->isExposed()) return false;
    if (managed && (WmState(id) != "Normal" || !HasFrameExtents(id))) return false;
    const QRect now = OuterFrame(id);
    same = now == last ? same + 1 : 0;
    last = now;
    return same >= 2;
  });
}

// The main form with a forwarding spy in its show handler: each call is counted, with the
// window's state at the time, and goes on to the form's own FormShow.
class TWatchedForm1 : public TForm1 {
 public:
  explicit TWatchedForm1(TComponent* owner) : TForm1(owner) { OnShow = TNotifyEvent(this, &TWatchedForm1::Shown); }
  void Shown(TObject* sender) {
    ++Shows;
    MinimisedWhenShown = QtWidget(this)->isMinimized();
    FormShow(sender);
  }
  int Shows = 0;
  bool MinimisedWhenShown = false;
};

// What the window manager and Qt say of the main form at one moment.
struct TFormSeen {
  QString State;
  QString Initial;
  bool Hidden = false;
  bool Maximised = false;
  bool Active = false;
  bool QtMinimised = false;
  bool QtMaximised = false;
  int Shows = 0;
  bool MinimisedWhenShown = false;
  QString Value;
  QString Command;
  QRect Frame;
  QRect QtFrame;
  // The name that task bars and icon boxes show for the window, as the window gives it (a window
  // manager without it shows WM_NAME instead).
  QString IconName;
};

TFormSeen Look(TWatchedForm1* form) {
  const TWindowDriver d(form);
  QWidget* window = d.Window();
  const WId id = window->winId();
  TFormSeen seen;
  seen.State = WmState(id);
  seen.Initial = InitialState(id);
  seen.Hidden = NetWmState(id, "_NET_WM_STATE_HIDDEN");
  seen.Maximised = NetWmState(id, "_NET_WM_STATE_MAXIMIZED_VERT") && NetWmState(id, "_NET_WM_STATE_MAXIMIZED_HORZ");
  seen.Active = Active(id);
  seen.QtMinimised = window->isMinimized();
  seen.QtMaximised = window->isMaximized();
  seen.Shows = form->Shows;
  seen.MinimisedWhenShown = form->MinimisedWhenShown;
  seen.Value = d.ValueText();
  seen.Command = d.CommandText();
  seen.Frame = OuterFrame(id);
  seen.QtFrame = window->frameGeometry();
  seen.IconName = Match(Property(id, "_NET_WM_ICON_NAME"), R"re(= "(.*)")re");
  return seen;
}

// What a box showed once the window manager had framed and mapped it.
struct TBoxSeen {
  QString Title;
  QString Text;
  QRect Frame;
  QRect QtFrame;
  // The box's own rectangle when it was first on the screen, and once it had settled.
  QRect FirstWindow;
  QRect Window;
  bool Keyboard = false;
  bool ClosedByEnter = false;
};

// Reads each modal box that comes up once it is settled on the screen, then presses Enter, as
// a user does, through the X server's test extension; a box that stays up is closed here, so
// that a failure cannot hang the test. Where the box stood when it was first on the screen is
// noted before anything else hears of that, so that a box moved after it was mapped shows.
class TBoxWatch : public QObject {
 public:
  TBoxWatch() {
    qApp->installEventFilter(this);
    FTimer.setInterval(20);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
    FTimer.start();
  }
  ~TBoxWatch() override { qApp->removeEventFilter(this); }
  std::vector<TBoxSeen> Seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
      auto* window = static_cast<QWindow*>(watched);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->windowHandle() == window && window->isExposed() &&
            !FFirstPlace.contains(window))
          FFirstPlace.insert(window, window->geometry());
    }
    return false;
  }

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (FBusy || !box || !box->isVisible()) return;
    FBusy = true;
    TBoxSeen seen;
    seen.Title = box->windowTitle();
    seen.Text = box->text();
    if (Settled(box)) {
      seen.Frame = OuterFrame(box->winId());
      seen.QtFrame = box->frameGeometry();
      seen.Window = ClientRect(box->winId());
      seen.FirstWindow = FFirstPlace.value(box->windowHandle());
    }
    seen.Keyboard = WaitFor([&] { return QGuiApplication::focusWindow() == box->windowHandle(); });
    QPointer<QMessageBox> watched(box);
    Tool("xdotool", {"key", "Return"});
    seen.ClosedByEnter = WaitFor([&] { return !watched || !watched->isVisible(); });
    if (watched && watched->isVisible()) watched->reject();
    Seen.push_back(seen);
    FBusy = false;
  }

  QTimer FTimer;
  QHash<QWindow*, QRect> FFirstPlace;
  bool FBusy = false;
};

}  // namespace

class TWindowManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qInfo("window manager: %s", WindowManagerRuns() ? "running" : "none"); }

  // Each show request, with the argument 5: what the window manager made of the window, and
  // when FormShow ran.
  void showRequests_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("default") << SW_SHOWDEFAULT << "Normal" << false << false;
    QTest::newRow("normal") << SW_SHOWNORMAL << "Normal" << false << false;
    QTest::newRow("maximised") << SW_SHOWMAXIMIZED << "Normal" << true << false;
    QTest::newRow("minimised without activation") << SW_SHOWMINNOACTIVE << "Iconic" << false << true;
  }

  void showRequests() {
    if (!WindowManagerRuns()) QSKIP("no window manager runs: nothing honours a show request");
    QFETCH(int, request);
    QFETCH(QString, state);
    QFETCH(bool, maximised);
    QFETCH(bool, minimised);
    TApplication app(CommandLineOf({"5"}));
    app.SetTitle("Varnok dmflags");
    TWatchedForm1* form = nullptr;
    TFormSeen atStart, restored, again;
    QTimer::singleShot(0, [&] {
      const WId id = QtWidget(form)->winId();
      // Managed once the window manager has set WM_STATE; a window shown normally is then
      // activated, one started minimised is given time in which it must not be.
      WaitFor([&] { return !WmState(id).isEmpty(); });
      if (minimised)
        QTest::qWait(300);
      else
        WaitFor([&] { return Active(id) && Settled(QtWidget(form)); });
      atStart = Look(form);
      if (minimised) {
        // Restored from a task bar: the window manager is asked to activate the window.
        Tool("xdotool", {"windowactivate", "--sync", Id(id)});
        WaitFor([&] { return !QtWidget(form)->isMinimized() && WmState(id) == "Normal" && Settled(QtWidget(form)); });
        restored = Look(form);
        // Minimised and restored again, this time by mapping it: FormShow does not run again
        // and the value shown stays what it is.
        form->EFlag->SetText("9");
        Tool("xdotool", {"windowminimize", "--sync", Id(id)});
        WaitFor([&] { return QtWidget(form)->isMinimized() && WmState(id) == "Iconic"; });
        Tool("xdotool", {"windowmap", "--sync", Id(id)});
        WaitFor([&] { return !QtWidget(form)->isMinimized() && WmState(id) == "Normal"; });
        again = Look(form);
      }
      form->Close();
    });
    QCOMPARE(StartUp(form, request), 0);

    QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(atStart.State, state);
    // Without the state hint a window asks to be mapped normal.
    QCOMPARE(atStart.Initial == "Iconic", minimised);
    QCOMPARE(atStart.Hidden, minimised);
    QCOMPARE(atStart.QtMinimised, minimised);
    QCOMPARE(atStart.Maximised, maximised);
    QCOMPARE(atStart.QtMaximised, maximised);
    QCOMPARE(atStart.Active, !minimised);
    QCOMPARE(atStart.IconName, QString("Varnok dmflags"));
    if (minimised) {
      // Nothing is applied until the first restore.
      QCOMPARE(atStart.Shows, 0);
      QCOMPARE(atStart.Value, QString("0"));
      QCOMPARE(atStart.Command, QString());
      QCOMPARE(restored.State, QString("Normal"));
      QCOMPARE(restored.Hidden, false);
      QCOMPARE(restored.QtMinimised, false);
      QCOMPARE(restored.Active, true);
      QCOMPARE(restored.Shows, 1);
      QCOMPARE(restored.MinimisedWhenShown, false);
      QCOMPARE(restored.Value, QString("5"));
      QCOMPARE(restored.Command, QString("set dmflags 5"));
      QCOMPARE(restored.Frame.topLeft(), Centred(screen->virtualGeometry(), QSize(205, 282)));
      QCOMPARE(restored.QtFrame, restored.Frame);
      QCOMPARE(again.State, QString("Normal"));
      QCOMPARE(again.QtMinimised, false);
      QCOMPARE(again.Shows, 1);
      QCOMPARE(again.Value, QString("9"));
    } else {
      QCOMPARE(atStart.Shows, 1);
      QCOMPARE(atStart.Value, QString("5"));
      QCOMPARE(atStart.Command, QString("set dmflags 5"));
      // A maximised frame covers the screen's free area; any other stands where the centring
      // rule puts the stored outer size.
      if (maximised)
        QCOMPARE(atStart.Frame, screen->availableGeometry());
      else
        QCOMPARE(atStart.Frame.topLeft(), Centred(screen->virtualGeometry(), QSize(205, 282)));
      QCOMPARE(atStart.QtFrame, atStart.Frame);
    }
  }

  // The message box and the error box are centred on the screen by the frame they really have.
  void boxesCentredOnTheScreen_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("message from a handler") << "message"
                                            << "Error: Can't open mail program";
    QTest::newRow("error in a handler") << "handler"
                                        << "A handler failed.";
    QTest::newRow("error while the form is created") << "start-up"
                                                     << "broken.form:3:3: unknown property 'Bogus'";
  }

  void boxesCentredOnTheScreen() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    TApplication app(CommandLineOf({}));
    app.SetTitle("Varnok dmflags");
    TBoxWatch watch;
    if (box == "start-up") {
      TBrokenForm* form = nullptr;
      QCOMPARE(StartUp(form), 1);
    } else {
      TForm1* form = nullptr;
      QTimer::singleShot(0, [&] {
        Settled(QtWidget(form));
        if (box == "message")
          app.Protect([] { ShowMessage("Error: Can't open mail program"); });
        else
          app.Protect([] { throw Exception("A handler failed"); });
        form->Close();
      });
      QCOMPARE(StartUp(form), 0);
    }
    QCOMPARE(int(watch.Seen.size()), 1);
    const TBoxSeen& seen = watch.Seen.front();
    QCOMPARE(seen.Title, QString("Varnok dmflags"));
    QVERIFY2(seen.Text.startsWith(text), qPrintable(seen.Text));
    QVERIFY(seen.Frame.isValid());
    QCOMPARE(seen.Frame.topLeft(), Centred(QGuiApplication::primaryScreen()->geometry(), seen.Frame.size()));
    QCOMPARE(seen.QtFrame, seen.Frame);
    // The frame was known before the box was mapped: it did not jump once it was on the screen.
    QCOMPARE(seen.FirstWindow, seen.Window);
    QVERIFY(seen.Keyboard);
    QVERIFY(seen.ClosedByEnter);
  }
};

VARNOK_QTEST_MAIN(TWindowManagerTest)
#include "window_manager_qtest.moc"
