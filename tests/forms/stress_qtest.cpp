// A long random run of user actions against the real main window, driven by real key, mouse
// and menu events. A model of its own says what the value field, the marks and the command
// must show after each action, and the idle rules of the window are checked after every one.
//
// The run is fixed by its seed, printed at the start; STRESS_SEED and STRESS_ACTIONS change the
// seed and the number of actions. A failure names the action and lists the ones before it, so
// that rerunning with STRESS_ACTIONS set to that number stops right after the fault.

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "Flags.h"
#include "QtTestSupport.h"
#include "WindowDriver.h"

using namespace flags;

namespace {

constexpr std::uint32_t DefaultSeed = 20240611;
constexpr int DefaultActions = 20000;
constexpr int ValueMaxLength = 10;
constexpr std::size_t LogLength = 40;

int EnvInt(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok ? value : fallback;
}

// The length in characters that the field's limit counts: code points, not UTF-16 units.
int CodePoints(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

// The UTF-16 offset of code point index n, so that carets never fall inside a surrogate pair.
int Utf16Offset(const QString& text, int n) {
  int offset = 0;
  for (int i = 0; i < n; ++i) offset += text.at(offset).isHighSurrogate() ? 2 : 1;
  return offset;
}

QString Shown(const QString& text) {
  QString out;
  for (const char32_t c : text.toUcs4()) {
    if (c >= 32 && c < 127 && c != '\\')
      out += QChar(char16_t(c));
    else
      out += QString("\\u{%1}").arg(uint(c), 0, 16);
  }
  return '"' + out + '"';
}

// What the user may paste: numbers in every form the field reads, and pieces that break them,
// put together at random. Overlong results are kept on purpose: the field refuses them whole.
class TPasteTexts {
 public:
  QString Next(std::mt19937& rng) {
    switch (Pick(rng, 8)) {
      case 0:
        return Decimal(rng);
      case 1:
        return Hex(rng);
      case 2:
        return Surround(rng, Decimal(rng));
      case 3:
        return QString::number(Range(rng, 0, 99999999)) + QString::number(Range(rng, 100, 999));  // often overlong
      default: {
        QString text;
        const int pieces = Range(rng, 1, 4);
        for (int i = 0; i < pieces; ++i) text += Fragments[Pick(rng, int(Fragments.size()))];
        return text;
      }
    }
  }

 private:
  static int Range(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  static int Pick(std::mt19937& rng, int n) { return Range(rng, 0, n - 1); }

  static QString Decimal(std::mt19937& rng) {
    QString digits = QString::number(std::uniform_int_distribution<std::int64_t>(0, 3000000000LL)(rng));
    if (Pick(rng, 4) == 0) digits.prepend(QString(Range(rng, 1, 3), '0'));
    if (Pick(rng, 6) == 0) digits.prepend('+');
    if (Pick(rng, 8) == 0) digits.prepend('-');
    return digits;
  }
  static QString Hex(std::mt19937& rng) {
    static const char* const Prefixes[] = {"$", "x", "X", "0x", "0X"};
    QString digits = QString::number(std::uniform_int_distribution<std::uint32_t>()(rng) >> Range(rng, 0, 31), 16);
    if (Pick(rng, 2) == 0) digits = digits.toUpper();
    return Prefixes[Pick(rng, 5)] + digits;
  }
  static QString Surround(std::mt19937& rng, QString text) {
    static const char* const Blanks[] = {" ", "\t", "  ", "\t ", "\r", "\n"};
    if (Pick(rng, 2) == 0) text.prepend(Blanks[Pick(rng, 6)]);
    if (Pick(rng, 2) == 0) text.append(Blanks[Pick(rng, 6)]);
    return text;
  }

  // Besides ASCII pieces: an Arabic-Indic digit four, a fullwidth digit one, a no-break space, a
  // mathematical bold digit zero (outside the BMP) and an e with acute.
  const std::array<QString, 24> Fragments = {
      "0",  "1", "7", "42",  "00",     "$",      "0x",     "x",          "X",      "-",    "+",           " ",
      "\t", "a", "F", "1.0", "\u0664", "\uFF11", "\u00A0", "\U0001D7CE", "\u00E9", "\x7f", "12345678901", ""};
};

// The window as the user should see it.
struct TModel {
  enum class TLast { StartUp, Edit, WriteBack };
  QString Text = "0";
  FlagMarks Marks{};
  bool CommandStarted = false;  // the check handler has run at least once
  TLast Last = TLast::StartUp;
  int Selected = -1;
  int Refused = 0;  // edits refused whole for going past the length limit

  bool Red() const { return Last == TLast::Edit && ParseFlagValue(Text.toStdString()) < 0; }
  std::string Command() const { return CommandStarted ? MakeCommandText(EncodeFlags(Marks)) : std::string(); }

  // The user's edit left the field showing text (the field raised its change event).
  void Edited(const QString& text) {
    Text = text;
    const std::int32_t value = ParseFlagValue(Text.toStdString());
    Marks = DecodeFlags(value < 0 ? 0 : value);
    CommandStarted = true;
    Last = TLast::Edit;
  }
  // The marks changed by a toggle or Select All: the field is rewritten from them.
  void WrittenBack() {
    Text = QString::fromStdString(FormatFlagValue(EncodeFlags(Marks)));
    CommandStarted = true;
    Last = TLast::WriteBack;
  }
  // An edit that replaces characters from..to (code points) with insert, or is refused whole.
  bool Replace(int from, int to, const QString& insert) {
    const QList<uint> cps = Text.toUcs4();
    QString next = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.data()), from) + insert +
                   QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.data()) + to, cps.size() - to);
    if (CodePoints(next) > ValueMaxLength) {
      ++Refused;
      return false;
    }
    if (next != Text) Edited(next);
    return true;
  }
};

}  // namespace

class TStressTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The offscreen platform warns on every popup that it cannot grab the keyboard or raise a
    // window; those lines would bury the run's own report.
    PreviousHandler =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
          if (type == QtWarningMsg && text.startsWith("This plugin does not support")) return;
          PreviousHandler(type, context, text);
        });
    Seed = static_cast<std::uint32_t>(EnvInt("STRESS_SEED", int(DefaultSeed)));
    Actions = EnvInt("STRESS_ACTIONS", DefaultActions);
    qInfo("seed %u, %d actions (STRESS_SEED, STRESS_ACTIONS)", Seed, Actions);
  }

  void randomUserActions() {
    Rng.seed(Seed);
    Window = std::make_unique<testsupport::TWindowDriver>();
    const TScopeExit destroy([this] { Window.reset(); });
    QVERIFY(QTest::qWaitForWindowExposed(Window->Window()));
    testsupport::TModalWatch watch;

    QString fault = Check();
    QVERIFY2(fault.isEmpty(), qPrintable("at start-up: " + fault));

    // Before anything else: Space with no item selected toggles nothing, and Deselect All on
    // the "0" already there changes nothing, so the command stays empty.
    Log("Space in the list with no item selected");
    Window->Flags()->setFocus();
    QTest::keyClick(Window->Flags(), Qt::Key_Space);
    fault = Check();
    QVERIFY2(fault.isEmpty(), qPrintable(Report(0, fault)));
    Menu("Deselect All");
    fault = Check();
    QVERIFY2(fault.isEmpty(), qPrintable(Report(0, fault)));
    QCOMPARE(Window->Form->ECmd->Text(), std::string());

    const auto started = std::chrono::steady_clock::now();
    for (int n = 1; n <= Actions; ++n) {
      Act();
      fault = Check();
      if (fault.isEmpty() && !watch.Seen().empty()) fault = "a message box appeared: " + watch.Seen().front().Text;
      if (!fault.isEmpty()) QFAIL(qPrintable(Report(n, fault)));
      if (Model.Red()) ++RedStates;
      if (std::any_of(Model.Text.begin(), Model.Text.end(), [](QChar c) { return c.unicode() > 127; })) ++WideStates;
      // Lets the window paint now and then, as it does between a user's actions.
      if (n % 64 == 0) QCoreApplication::processEvents();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    qInfo(
        "%d actions in %.2f s; %d left red text, %d left characters beyond ASCII in the field, "
        "%d edits were refused as too long",
        Actions, seconds, RedStates, WideStates, Model.Refused);

    Window->Form->Close();
  }

 private:
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

  void Log(const QString& what) {
    Recent.push_back(what);
    if (Recent.size() > LogLength) Recent.pop_front();
  }

  QString Report(int n, const QString& fault) const {
    QString text = QString("action %1 of seed %2: %3\nthe actions up to it, last one at the bottom:\n")
                       .arg(n)
                       .arg(Seed)
                       .arg(fault);
    for (const QString& line : Recent) text += "  " + line + '\n';
    return text;
  }

  // Places the caret before code point index at, as a click into the field does.
  void Caret(int at) {
    Window->Value()->setFocus();
    Window->Value()->setCursorPosition(Utf16Offset(Window->Value()->text(), at));
  }

  void TypeDigit() {
    const int at = Range(0, CodePoints(Model.Text));
    const int digit = Range(0, 9);
    Caret(at);
    QTest::keyClick(Window->Value(), Qt::Key(Qt::Key_0 + digit));
    const bool taken = Model.Replace(at, at, QString::number(digit));
    Log(QString("type %1 at %2 -> %3%4")
            .arg(digit)
            .arg(at)
            .arg(Shown(Model.Text), taken ? "" : " (too long: refused)"));
  }

  void EraseKey(bool backspace) {
    const int length = CodePoints(Model.Text);
    const int at = Range(0, length);
    Caret(at);
    QTest::keyClick(Window->Value(), backspace ? Qt::Key_Backspace : Qt::Key_Delete);
    if (backspace && at > 0) Model.Replace(at - 1, at, {});
    if (!backspace && at < length) Model.Replace(at, at + 1, {});
    Log(QString("%1 at %2 -> %3").arg(backspace ? "backspace" : "delete").arg(at).arg(Shown(Model.Text)));
  }

  // Keys whose characters the value field refuses: nothing changes.
  void RefusedKey() {
    struct TKey {
      Qt::Key Key;
      const char* Text;
    };
    static const TKey Keys[] = {
        {Qt::Key_A, "a"},
        {Qt::Key_X, "x"},
        {Qt::Key_Dollar, "$"},
        {Qt::Key_Minus, "-"},
        {Qt::Key_Plus, "+"},
        {Qt::Key_Space, " "},
        {Qt::Key_Period, "."},
        {Qt::Key_Return, "\r"},
        {Qt::Key_Enter, "\r"},
        {Qt::Key_unknown, "\u00E9"},
        {Qt::Key_unknown, "\u0664"},
        {Qt::Key_unknown, "\uFF11"},
        {Qt::Key_unknown, "\u00A0"},
    };
    const TKey& key = Keys[Range(0, int(std::size(Keys)) - 1)];
    Caret(Range(0, CodePoints(Model.Text)));
    QTest::sendKeyEvent(QTest::Click, Window->Value(), key.Key, QString::fromUtf8(key.Text), Qt::NoModifier);
    Log(QString("type refused %1 -> %2").arg(Shown(QString::fromUtf8(key.Text)), Shown(Model.Text)));
  }

  void Paste() {
    const QString clip = PasteTexts.Next(Rng);
    QGuiApplication::clipboard()->setText(clip);
    const int length = CodePoints(Model.Text);
    int from = 0, to = length;
    Window->Value()->setFocus();
    if (Range(0, 2) == 0) {
      QTest::keyClick(Window->Value(), Qt::Key_A, Qt::ControlModifier);
    } else {
      from = Range(0, length);
      to = Range(from, length);
      const int start = Utf16Offset(Model.Text, from);
      Window->Value()->setSelection(start, Utf16Offset(Model.Text, to) - start);
    }
    QTest::keyClick(Window->Value(), Qt::Key_V, Qt::ControlModifier);
    // An empty clipboard pastes nothing, over a selection too.
    const bool taken = !clip.isEmpty() && Model.Replace(from, to, clip);
    Log(QString("paste %1 over %2..%3 -> %4%5")
            .arg(Shown(clip))
            .arg(from)
            .arg(to)
            .arg(Shown(Model.Text), taken            ? ""
                                    : clip.isEmpty() ? " (no text: nothing)"
                                                     : " (too long: refused)"));
  }

  void Cut() {
    const int length = CodePoints(Model.Text);
    const int from = Range(0, length);
    const int to = Range(from, length);
    const int start = Utf16Offset(Model.Text, from);
    Window->Value()->setFocus();
    Window->Value()->setSelection(start, Utf16Offset(Model.Text, to) - start);
    QTest::keyClick(Window->Value(), Qt::Key_X, Qt::ControlModifier);
    if (from != to) Model.Replace(from, to, {});
    Log(QString("cut %1..%2 -> %3").arg(from).arg(to).arg(Shown(Model.Text)));
  }

  // A point on item index: in its check-box strip, or on its text, within the visible part.
  QPoint ItemPoint(int index, bool strip) {
    QListWidgetItem* item = Window->Flags()->item(index);
    Window->Flags()->scrollToItem(item);
    const QRect row = Window->Flags()->visualItemRect(item);
    const QRect visible = row.intersected(Window->Flags()->viewport()->rect());
    const int edge = row.left() + Window->CheckStripWidth();
    const int x = strip ? Range(std::max(row.left(), visible.left()), edge - 1) : Range(edge, visible.right());
    const QPoint p(x, Range(visible.top(), visible.bottom()));
    // Qt Test reads the point (0, 0) as "the middle of the widget"; one pixel lower is the same item.
    return p.isNull() ? QPoint(0, 1) : p;
  }

  void ClickCheck() {
    const int index = Range(0, FlagCount - 1);
    Window->ClickAt(ItemPoint(index, true));
    Model.Marks[index] = !Model.Marks[index];
    Model.Selected = index;
    Model.WrittenBack();
    Log(QString("click check box %1 -> %2").arg(index).arg(Shown(Model.Text)));
  }

  // Press, release, double-click press, release: each press toggles the mark.
  void DoubleClickCheck() {
    const int index = Range(0, FlagCount - 1);
    Window->DoubleClickAt(ItemPoint(index, true));
    Model.Selected = index;
    Model.WrittenBack();
    Log(QString("double click check box %1 -> %2").arg(index).arg(Shown(Model.Text)));
  }

  void ClickText(int index) {
    Window->ClickAt(ItemPoint(index, false));
    Model.Selected = index;
  }

  void SelectAndSpace() {
    if (Model.Selected < 0 || Range(0, 1) == 0) {
      const int index = Range(0, FlagCount - 1);
      ClickText(index);
      Log(QString("click text of item %1").arg(index));
    }
    QTest::keyClick(Window->Flags(), Qt::Key_Space);
    Model.Marks[Model.Selected] = !Model.Marks[Model.Selected];
    Model.WrittenBack();
    Log(QString("Space on item %1 -> %2").arg(Model.Selected).arg(Shown(Model.Text)));
  }

  void SelectOnly() {
    const int index = Range(0, FlagCount - 1);
    ClickText(index);
    Log(QString("click text of item %1 (selects only)").arg(index));
  }

  void Arrow() {
    if (Model.Selected < 0) return SelectOnly();
    const bool down = Range(0, 1) == 0;
    Window->Flags()->setFocus();
    QTest::keyClick(Window->Flags(), down ? Qt::Key_Down : Qt::Key_Up);
    Model.Selected = down ? std::min(Model.Selected + 1, FlagCount - 1) : std::max(Model.Selected - 1, 0);
    Log(QString("%1 in the list -> item %2 selected").arg(down ? "Down" : "Up").arg(Model.Selected));
  }

  // Opens the context menu over the list and chooses the item with this caption by its access
  // key; without a caption, dismisses the menu with Escape.
  void Menu(const char* caption) {
    const QPoint at = Window->Flags()->viewport()->mapToGlobal(QPoint(Range(0, 100), Range(0, 100)));
    Window->Form->PopupMenu1->Popup(at.x(), at.y());
    QMenu* menu = Window->Menu();
    if (caption)
      QTest::keyClick(menu, Window->AccessKey(caption).toLatin1());
    else
      QTest::keyClick(menu, Qt::Key_Escape);
    MenuLeftOpen = menu->isVisible();
    if (MenuLeftOpen) menu->hide();
    const QString chosen = caption ? caption : "";
    if (chosen == "Select All") {
      Model.Marks.fill(true);
      Model.WrittenBack();
    } else if (chosen == "Deselect All" && Model.Text != "0") {
      Model.Edited("0");
    }
    Log(QString("menu %1 -> %2").arg(caption ? chosen : "dismissed with Escape", Shown(Model.Text)));
  }

  void Act() {
    MenuLeftOpen = false;
    const int roll = Range(0, 99);
    if (roll < 28)
      TypeDigit();
    else if (roll < 38)
      EraseKey(true);
    else if (roll < 41)
      EraseKey(false);
    else if (roll < 46)
      RefusedKey();
    else if (roll < 58)
      Paste();
    else if (roll < 60)
      Cut();
    else if (roll < 71)
      ClickCheck();
    else if (roll < 74)
      DoubleClickCheck();
    else if (roll < 81)
      SelectAndSpace();
    else if (roll < 83)
      SelectOnly();
    else if (roll < 85)
      Arrow();
    else if (roll < 89)
      Menu("Select All");
    else if (roll < 95)
      Menu("Deselect All");
    else if (roll < 98)
      Menu("Cancel");
    else
      Menu(nullptr);
  }

  // What went wrong, with what the window shows beside what the model expects; empty when
  // nothing did.
  QString Check() const {
    const QString fault = Fault();
    if (fault.isEmpty()) return {};
    const FlagMarks marks = Window->Marks();
    return fault + QString("\nthe window shows EFlag %1%2, marks %3, ECmd %4; expected EFlag %5, marks %6")
                       .arg(Shown(QString::fromStdString(Window->Form->EFlag->Text())),
                            Window->Form->EFlag->Font()->Color() == clRed ? " in red" : "")
                       .arg(EncodeFlags(marks))
                       .arg(Shown(QString::fromStdString(Window->Form->ECmd->Text())), Shown(Model.Text))
                       .arg(EncodeFlags(Model.Marks));
  }

  // The model against what the window shows, and the window's own rules when it is idle.
  QString Fault() const {
    TForm1* form = Window->Form;
    TEdit* edit = form->EFlag;
    TCheckListBox* list = form->CheckListBox1;
    const FlagMarks marks = Window->Marks();
    const std::string text = edit->Text();
    const std::string command = form->ECmd->Text();
    const QColor colour = Window->ValueColour();
    const bool red = Window->Red();
    const auto shown = [](const std::string& s) { return Shown(QString::fromStdString(s)); };

    if (MenuLeftOpen) return "the context menu stayed open after its key";
    if (form->ApplyingTypedValue()) return "a typed value is still being applied";
    if (!(edit->OnChange == TNotifyEvent(form, &TForm1::EFlagChange))) return "OnChange of EFlag is not EFlagChange";
    if (!(list->OnClickCheck == TNotifyEvent(form, &TForm1::CheckListBox1ClickCheck)))
      return "OnClickCheck of CheckListBox1 is not CheckListBox1ClickCheck";
    if (Window->Value()->text() != QString::fromStdString(text))
      return "the widget and EFlag disagree: " + Shown(Window->Value()->text()) + " vs " + shown(text);
    if (!red && colour != QApplication::palette().color(QPalette::Text))
      return "EFlag's text is neither red nor window text: " + colour.name();
    if (red != (edit->Font()->Color() == clRed)) return "EFlag's font colour and its drawn colour disagree";

    // The idle rules, from the visible state alone.
    if (Model.CommandStarted && command != MakeCommandText(EncodeFlags(marks)))
      return "ECmd " + shown(command) + " is not the command of the marks";
    if (Model.Last == TModel::TLast::Edit) {
      const std::int32_t value = ParseFlagValue(text);
      if (marks != DecodeFlags(value < 0 ? 0 : value)) return "after an edit the marks are not those of " + shown(text);
      if (red != (value < 0))
        return "after an edit " + shown(text) + (red ? " is red but valid" : " is invalid but not red");
    }
    if (Model.Last == TModel::TLast::WriteBack) {
      if (text != FormatFlagValue(EncodeFlags(marks)))
        return "after a toggle EFlag shows " + shown(text) + ", not the marks' value";
      if (red) return "after a toggle EFlag is red";
    }
    if (red && (marks != FlagMarks{} || command != "set dmflags 0"))
      return "red text with marks or a command other than 0";

    // The model.
    if (Window->Value()->text() != Model.Text)
      return "EFlag shows " + Shown(Window->Value()->text()) + ", expected " + Shown(Model.Text);
    if (marks != Model.Marks)
      return QString("marks encode %1, expected %2").arg(EncodeFlags(marks)).arg(EncodeFlags(Model.Marks));
    if (command != Model.Command()) return "ECmd shows " + shown(command) + ", expected " + shown(Model.Command());
    if (red != Model.Red()) return red ? "EFlag is red, expected window text" : "EFlag is window text, expected red";
    if (list->ItemIndex() != Model.Selected)
      return QString("item %1 is selected, expected %2").arg(list->ItemIndex()).arg(Model.Selected);
    return {};
  }

  static inline QtMessageHandler PreviousHandler = nullptr;
  std::uint32_t Seed = DefaultSeed;
  int Actions = DefaultActions;
  std::mt19937 Rng;
  std::unique_ptr<testsupport::TWindowDriver> Window;
  TModel Model;
  TPasteTexts PasteTexts;
  std::deque<QString> Recent;
  bool MenuLeftOpen = false;
  int RedStates = 0;
  int WideStates = 0;
};

VARNOK_QTEST_MAIN(TStressTest)
#include "stress_qtest.moc"
