// Start-up: the first command-line argument as the starting value, the launcher's show
// requests, and what becomes of errors while the program starts and runs.

#include <QIcon>
#include <QTimer>

#include "BrokenForm.h"
#include "QtTestSupport.h"
#include "WinMain.h"
#include "WindowDriver.h"
#include "controls/qt/QtAccess.h"

namespace {

using testsupport::CommandLineOf;
using testsupport::TBrokenForm;
using testsupport::TWindowDriver;

// A main form whose creation runs out of memory.
class TStarvedForm : public TForm {
 public:
  static constexpr const char* ClassName = "TStarvedForm";
  // The throw comes after the TForm base is built, so creation fails halfway, with a standard
  // library exception rather than an error from reading a form.
  explicit TStarvedForm(TComponent* owner) : TForm(owner) { throw std::bad_alloc(); }
};

// Message boxes are left out because the error box is itself a visible top-level widget while a
// test asks this question.
bool AnyWindowVisible() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMessageBox*>(w)) return true;
  return false;
}

}  // namespace

// Tests that call StartUp queue a zero-delay timer first when they need to act on the running
// form: its callback runs inside the event loop, and closing the form there lets StartUp return.
// The callbacks capture the form pointer by reference because it is still null when they are
// queued.
class TStartupTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the arguments, then the value field's text, the marks as one number and the
  // command text expected after the form is shown.
  void firstArgument_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("marks");
    QTest::addColumn<QString>("command");
    QTest::newRow("none") << QStringList{} << "0" << 0 << "";
    QTest::newRow("5") << QStringList{"5"} << "5" << 5 << "set dmflags 5";
    // The field already holds 0, so writing 0 is no change: EFlagChange does not run and the
    // command stays empty, as it does for a refused argument.
    QTest::newRow("0") << QStringList{"0"} << "0" << 0 << "";
    QTest::newRow("000") << QStringList{"000"} << "0" << 0 << "";
    QTest::newRow("-0") << QStringList{"-0"} << "0" << 0 << "";
    QTest::newRow("007") << QStringList{"007"} << "7" << 7 << "set dmflags 7";
    QTest::newRow("quoted with blanks") << QStringList{"  7  "} << "7" << 7 << "set dmflags 7";
    QTest::newRow("$1F") << QStringList{"$1F"} << "31" << 31 << "set dmflags 31";
    QTest::newRow("0x1F") << QStringList{"0x1F"} << "31" << 31 << "set dmflags 31";
    // 64 is bit 6, which belongs to no flag. The field keeps the number, but no mark is set, and
    // the command is built from the marks, so it says 0.
    QTest::newRow("64") << QStringList{"64"} << "64" << 0 << "set dmflags 0";
    // All 31 value bits are set, yet only the twelve flag bits survive in the marks and the
    // command: 1984575.
    QTest::newRow("2147483647") << QStringList{"2147483647"} << "2147483647" << 1984575 << "set dmflags 1984575";
    QTest::newRow("-5") << QStringList{"-5"} << "0" << 0 << "";
    QTest::newRow("abc") << QStringList{"abc"} << "0" << 0 << "";
    QTest::newRow("12abc") << QStringList{"12abc"} << "0" << 0 << "";
    // One above the largest 32-bit value, so it is refused, not wrapped to a negative number.
    QTest::newRow("2147483648") << QStringList{"2147483648"} << "0" << 0 << "";
    // Trimming works only at the ends; the blank inside makes the text not a number.
    QTest::newRow("4 2 in one argument") << QStringList{"4 2"} << "0" << 0 << "";
    QTest::newRow("12 then 34") << QStringList{"12", "34"} << "12" << 12 << "set dmflags 12";
    // An empty argument is expected not to count, so 7 is the first one.
    QTest::newRow("empty then 7") << QStringList{"", "7"} << "7" << 7 << "set dmflags 7";
    // Only the first argument is looked at. "-platform" reads as a minus followed by letters and
    // is refused, and the 5 behind it is never tried.
    QTest::newRow("toolkit option first") << QStringList{"-platform", "offscreen", "5"} << "0" << 0 << "";
  }

  void firstArgument() {
    QFETCH(QStringList, args);
    TApplication app(CommandLineOf(args));
    app.SetTitle("Varnok dmflags");
    TForm1* form = nullptr;
    app.CreateForm(form);
    QCOMPARE(app.MainForm(), form);
    const TWindowDriver d(form);
    // Creating the form applies nothing; the argument is read in FormShow, which runs with Show
    // below.
    QCOMPARE(d.CommandText(), QString());
    form->Show();
    QFETCH(QString, text);
    QCOMPARE(d.ValueText(), text);
    QFETCH(int, marks);
    QCOMPARE(d.MarkedValue(), marks);
    QFETCH(QString, command);
    QCOMPARE(d.CommandText(), command);
    // A refused argument must not turn the field red: FormShow returns before it writes the text,
    // so the invalid colour is never set.
    QCOMPARE(d.ValueColour(), QApplication::palette().color(QPalette::Text));
  }

  void showMaximised() {
    TApplication app(CommandLineOf({"5"}));
    TForm1* form = nullptr;
    // The result is carried out in a variable and checked after StartUp, since a failing QVERIFY
    // inside the callback would only leave the callback. It starts false, so a callback that never
    // ran fails the test too.
    bool checked = false;
    QTimer::singleShot(0, [&] {
      const TWindowDriver d(form);
      checked = d.Window()->isMaximized() && d.ValueText() == "5";
      form->Close();
    });
    QCOMPARE(StartUp(form, SW_SHOWMAXIMIZED), 0);
    QVERIFY(checked);
  }

  // Started minimised, nothing is applied until the first restore; FormShow runs then, once,
  // and a later minimise and restore does not apply the argument again over what was typed.
  void showMinimisedWaitsForTheFirstRestore() {
    TApplication app(CommandLineOf({"5"}));
    TForm1* form = nullptr;
    // Each stage is recorded as text and compared at the end, so a failure shows which stage went
    // wrong.
    QStringList seen;
    QTimer::singleShot(0, [&] {
      const TWindowDriver d(form);
      QWidget* window = d.Window();
      seen << QString("minimised %1 pending %2 text %3 cmd '%4'")
                  .arg(window->isMinimized())
                  .arg(form->ShowPending())
                  .arg(d.ValueText(), d.CommandText());
      window->showNormal();
      // The window state change is handled through events, so they are processed before the fields
      // are read.
      QApplication::processEvents();
      seen << QString("restored text %1 cmd '%2'").arg(d.ValueText(), d.CommandText());
      // 9 differs from the argument 5, so a second run of FormShow would show up as 5 in the last
      // record.
      form->EFlag->SetText("9");
      window->showMinimized();
      QApplication::processEvents();
      window->showNormal();
      QApplication::processEvents();
      seen << QString("again text %1").arg(d.ValueText());
      form->Close();
    });
    QCOMPARE(StartUp(form, SW_SHOWMINNOACTIVE), 0);
    QCOMPARE(seen, (QStringList{"minimised 1 pending 1 text 0 cmd ''", "restored text 5 cmd 'set dmflags 5'",
                                "again text 9"}));
  }

  // An error while the main form is created: the box, no window, and start-up reports failure.
  void errorWhileTheFormIsCreated() {
    TApplication app(CommandLineOf({}));
    testsupport::TModalWatch watch;
    // Starts true so that the check below fails if the box never came up and the callback never
    // ran.
    bool windowUp = true;
    watch.OnBox = [&](QMessageBox*) { windowUp = AnyWindowVisible(); };
    auto* form = reinterpret_cast<TBrokenForm*>(&app);  // StartUp must set it back to null
    QCOMPARE(StartUp(form), 1);
    QCOMPARE(form, nullptr);
    QCOMPARE(app.MainForm(), nullptr);
    QCOMPARE(int(watch.Seen().size()), 1);
    const testsupport::TBoxSeen& box = watch.Seen().front();
    QCOMPARE(box.Title, QString("Varnok dmflags"));
    QCOMPARE(box.Icon, QMessageBox::Critical);
    QCOMPARE(box.Buttons, QStringList{"OK"});
    QVERIFY2(box.Text.startsWith("broken.form:3:3: unknown property 'Bogus'"), qPrintable(box.Text));
    QVERIFY(box.Text.endsWith('.'));
    QVERIFY(!windowUp);
    QVERIFY(!AnyWindowVisible());
  }

  void libraryErrorWhileTheFormIsCreated() {
    TApplication app(CommandLineOf({}));
    testsupport::TModalWatch watch;
    TStarvedForm* form = nullptr;
    QCOMPARE(StartUp(form), 1);
    QCOMPARE(form, nullptr);
    QCOMPARE(int(watch.Seen().size()), 1);
    // The text is the exception's own what() as libstdc++ words it, closed with a full stop.
    QCOMPARE(watch.Seen().front().Text, QString("std::bad_alloc."));
    QCOMPARE(watch.Seen().front().Icon, QMessageBox::Critical);
  }

  // An error inside a handler reaches the box; the program goes on and ends normally.
  void errorWhileRunningEndsNormally() {
    TApplication app(CommandLineOf({}));
    testsupport::TModalWatch watch;
    TForm1* form = nullptr;
    QTimer::singleShot(0, [&] {
      TWindowDriver d(form);
      // Without item 11 the list no longer matches the twelve flags, so ApplyFlags fails when it
      // reaches that mark. Both typed digits change the field and run into it, which gives the two
      // boxes counted below.
      form->CheckListBox1->DeleteItem(11);
      d.Key(Qt::Key_5);
      d.Key(Qt::Key_1);
      form->Close();
    });
    QCOMPARE(StartUp(form), 0);
    QCOMPARE(int(watch.Seen().size()), 2);
  }

  void applicationIcon() {
    const QIcon icon = QApplication::windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    TForm1 form(Application);
    // Equal cache keys mean that the window shares the application's icon, not merely one that
    // looks like it.
    QCOMPARE(QtWidget(&form)->windowIcon().cacheKey(), icon.cacheKey());
  }
};

VARNOK_QTEST_MAIN(TStartupTest)
#include "startup_qtest.moc"
