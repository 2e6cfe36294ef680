// A long random run of user actions against the real main window, driven by real key, mouse
// and menu events. A model of its own says what the value field, the marks and the command
// must show after each action, and the idle rules of the window are checked after every one.
//
// Each action is a step of the main window's table of user actions (BehaviourTable.h), played
// by the same driver as the table's rows; how often each comes is the table of action weights.
// The run is fixed by its seed, printed at the start; STRESS_SEED and STRESS_ACTIONS change the
// seed and the number of actions. A failure names the action and lists the ones before it, so
// that rerunning with STRESS_ACTIONS set to that number stops right after the fault, and prints
// the whole script from start-up as a row of the table, to be pasted in there.

#include <QGuiApplication>
#include <QLineEdit>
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

// A text as a C++ string literal, quotes included, that reads back as the same UTF-8: what a
// row of the behaviour table holds. Control characters are octal escapes, which end after three
// digits whatever follows.
QString Literal(const QString& text) {
  QString out;
  for (const char32_t c : text.toUcs4()) {
    if (c == '\\' || c == '"')
      out += QString("\\") + QChar(char16_t(c));
    else if (c == '\t')
      out += "\\t";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c < 32 || c == 127)
      out += QString("\\%1").arg(uint(c), 3, 8, QChar('0'));
    else if (c < 127)
      out += QChar(char16_t(c));
    else if (c <= 0xFFFF)
      out += QString("\\u%1").arg(uint(c), 4, 16, QChar('0'));
    else
      out += QString("\\U%1").arg(uint(c), 8, 16, QChar('0'));
  }
  return '"' + out + '"';
}

enum class TAction {
  TypeDigit,
  Backspace,
  Delete,
  RefusedKey,
  Paste,
  Cut,
  ClickCheck,
  DoubleClickCheck,
  SelectAndSpace,
  SelectOnly,
  Arrow,
  SelectAll,
  DeselectAll,
  Cancel,
  DismissMenu,
};

struct TActionWeight {
  TAction Action;
  const char* Steps;  // what the action does, in the behaviour table's steps
  int Weight;         // how often it comes, against the sum of all weights
};

// clang-format off
inline constexpr TActionWeight ActionWeights[] = {
    {TAction::TypeDigit,        "caret:N, type:D",                              28},
    {TAction::Backspace,        "backspace-at:N",                               10},
    {TAction::Delete,           "delete-at:N",                                   3},
    {TAction::RefusedKey,       "caret:N, type:a (or press:Return, Enter)",      5},
    {TAction::Paste,            "paste-over-all:T, or select:A..B, paste:T",    12},
    {TAction::Cut,              "select:A..B, cut",                              2},
    {TAction::ClickCheck,       "click-check:I",                                11},
    {TAction::DoubleClickCheck, "double-click-check:I",                          3},
    {TAction::SelectAndSpace,   "click-text:I, space-in-list, or space-in-list", 7},
    {TAction::SelectOnly,       "click-text:I",                                  2},
    {TAction::Arrow,            "list-key:Up, or list-key:Down",                 2},
    {TAction::SelectAll,        "choose:Select All",                             4},
    {TAction::DeselectAll,      "choose:Deselect All",                           6},
    {TAction::Cancel,           "choose:Cancel",                                 3},
    {TAction::DismissMenu,      "dismiss-menu",                                  2},
};
// clang-format on

constexpr int WeightSum() {
  int sum = 0;
  for (const TActionWeight& w : ActionWeights) sum += w.Weight;
  return sum;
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
    Do("space-in-list");
    Log(" (no item selected)");
    fault = Check();
    QVERIFY2(fault.isEmpty(), qPrintable(Report(0, fault)));
    Menu("Deselect All");
    fault = Check();
    QVERIFY2(fault.isEmpty(), qPrintable(Report(0, fault)));
    QCOMPARE(Window->Form->ECmd->Text(), std::string());

    const auto started = std::chrono::steady_clock::now();
    for (int n = 1; n <= Actions; ++n) {
      Act();
      // A step the driver could not play has failed the test already, with its reason.
      if (QTest::currentTestFailed()) return qWarning("%s", qPrintable(Report(n, "the step failed")));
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
    QString counts;
    for (std::size_t i = 0; i < std::size(ActionWeights); ++i)
      counts += QString("\n  %1 x %2").arg(Counts[i], 6).arg(ActionWeights[i].Steps);
    qInfo("the actions, by their steps:%s", qPrintable(counts));

    Window->Form->Close();
  }

 private:
  int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

  // Plays steps of the behaviour table and keeps them for the report; a step's text may hold
  // no ", ", which separates the steps.
  void Do(const QString& steps) {
    Steps.push_back(steps);
    Window->Run(steps);
  }
  // The action's line in the report: its steps and what the field should then show.
  void Log(const QString& note = {}) {
    Recent.push_back(Steps.back() + " -> " + Shown(Model.Text) + note);
    if (Recent.size() > LogLength) Recent.pop_front();
  }

  QString Report(int n, const QString& fault) const {
    QString text = QString("action %1 of seed %2: %3\nthe actions up to it, last one at the bottom:\n")
                       .arg(n)
                       .arg(Seed)
                       .arg(fault);
    for (const QString& line : Recent) text += "  " + line + '\n';
    text += "the script from start-up, as a row of BehaviourTable.h with what the window should show:\n";
    text += QString("    {\"seed %1, action %2\", %3, {%4, %5, %6, %7}},\n")
                .arg(Seed)
                .arg(n)
                .arg(Literal(Steps.join(", ")), Literal(Model.Text), Model.Red() ? "true" : "false")
                .arg(EncodeFlags(Model.Marks))
                .arg(Literal(QString::fromStdString(Model.Command())));
    text += "what the window shows: " + State() + '\n';
    return text;
  }
  // The window's state as the behaviour test prints it.
  QString State() const {
    return QString("text '%1' shown '%2' %3 marks %4 command '%5' %6")
        .arg(Window->ValueText(), Window->Value()->text(), Window->Red() ? "red" : "window text")
        .arg(Window->MarkedValue())
        .arg(Window->CommandText(), Window->Idle() ? "idle" : "NOT IDLE");
  }

  void TypeDigit() {
    const int at = Range(0, CodePoints(Model.Text));
    const int digit = Range(0, 9);
    Do(QString("caret:%1, type:%2").arg(at).arg(digit));
    const bool taken = Model.Replace(at, at, QString::number(digit));
    Log(taken ? "" : " (too long: refused)");
  }

  void EraseKey(bool backspace) {
    const int length = CodePoints(Model.Text);
    const int at = Range(0, length);
    Do(QString("%1:%2").arg(backspace ? "backspace-at" : "delete-at").arg(at));
    if (backspace && at > 0) Model.Replace(at - 1, at, {});
    if (!backspace && at < length) Model.Replace(at, at + 1, {});
    Log();
  }

  // Keys whose characters the value field refuses: nothing changes.
  void RefusedKey() {
    static const char* const Keys[] = {
        "type:a",       "type:x",      "type:$",      "type:-",      "type:+",      "type: ",      "type:.",
        "press:Return", "press:Enter", "type:\u00E9", "type:\u0664", "type:\uFF11", "type:\u00A0",
    };
    const int at = Range(0, CodePoints(Model.Text));
    Do(QString("caret:%1, %2").arg(at).arg(QString::fromUtf8(Keys[Range(0, int(std::size(Keys)) - 1)])));
    Log(" (refused)");
  }

  void Paste() {
    const QString clip = PasteTexts.Next(Rng);
    if (clip.contains(", ")) QFAIL(qPrintable("a paste text holds the steps' separator: " + Shown(clip)));
    const int length = CodePoints(Model.Text);
    int from = 0, to = length;
    if (Range(0, 2) == 0) {
      Do("paste-over-all:" + clip);
    } else {
      from = Range(0, length);
      to = Range(from, length);
      Do(QString("select:%1..%2, paste:").arg(from).arg(to) + clip);
    }
    // An empty clipboard pastes nothing, over a selection too.
    const bool taken = !clip.isEmpty() && Model.Replace(from, to, clip);
    Log(taken ? "" : clip.isEmpty() ? " (no text: nothing)" : " (too long: refused)");
  }

  void Cut() {
    const int length = CodePoints(Model.Text);
    const int from = Range(0, length);
    const int to = Range(from, length);
    Do(QString("select:%1..%2, cut").arg(from).arg(to));
    if (from != to) Model.Replace(from, to, {});
    Log();
  }

  void ClickCheck() {
    const int index = Range(0, FlagCount - 1);
    Do(QString("click-check:%1").arg(index));
    Model.Marks[index] = !Model.Marks[index];
    Model.Selected = index;
    Model.WrittenBack();
    Log();
  }

  // Press, release, double-click press, release: each press toggles the mark.
  void DoubleClickCheck() {
    const int index = Range(0, FlagCount - 1);
    Do(QString("double-click-check:%1").arg(index));
    Model.Selected = index;
    Model.WrittenBack();
    Log();
  }

  void SelectAndSpace() {
    if (Model.Selected < 0 || Range(0, 1) == 0) {
      const int index = Range(0, FlagCount - 1);
      Do(QString("click-text:%1, space-in-list").arg(index));
      Model.Selected = index;
    } else {
      Do("space-in-list");
    }
    Model.Marks[Model.Selected] = !Model.Marks[Model.Selected];
    Model.WrittenBack();
    Log(QString(" (item %1)").arg(Model.Selected));
  }

  void SelectOnly() {
    const int index = Range(0, FlagCount - 1);
    Do(QString("click-text:%1").arg(index));
    Model.Selected = index;
    Log(" (selects only)");
  }

  // Up and Down go to the item above or below the selected one; with none selected yet, from
  // the first item, which has the focus frame.
  void Arrow() {
    const bool down = Range(0, 1) == 0;
    Do(down ? "list-key:Down" : "list-key:Up");
    if (Model.Selected < 0)
      Model.Selected = down ? 1 : 0;
    else
      Model.Selected = down ? std::min(Model.Selected + 1, FlagCount - 1) : std::max(Model.Selected - 1, 0);
    Log(QString(" (item %1 selected)").arg(Model.Selected));
  }

  // Opens the context menu over the list and chooses the item with this caption by its access
  // key.
  void Menu(const QString& caption) {
    Do("choose:" + caption);
    if (caption == "Select All") {
      Model.Marks.fill(true);
      Model.WrittenBack();
    } else if (caption == "Deselect All" && Model.Text != "0") {
      Model.Edited("0");
    }
    Log();
  }

  void Act() {
    int roll = Range(0, WeightSum() - 1);
    const TActionWeight* chosen = std::begin(ActionWeights);
    while (roll >= chosen->Weight) roll -= (chosen++)->Weight;
    ++Counts[chosen - std::begin(ActionWeights)];
    switch (chosen->Action) {
      case TAction::TypeDigit:
        return TypeDigit();
      case TAction::Backspace:
        return EraseKey(true);
      case TAction::Delete:
        return EraseKey(false);
      case TAction::RefusedKey:
        return RefusedKey();
      case TAction::Paste:
        return Paste();
      case TAction::Cut:
        return Cut();
      case TAction::ClickCheck:
        return ClickCheck();
      case TAction::DoubleClickCheck:
        return DoubleClickCheck();
      case TAction::SelectAndSpace:
        return SelectAndSpace();
      case TAction::SelectOnly:
        return SelectOnly();
      case TAction::Arrow:
        return Arrow();
      case TAction::SelectAll:
        return Menu("Select All");
      case TAction::DeselectAll:
        return Menu("Deselect All");
      case TAction::Cancel:
        return Menu("Cancel");
      case TAction::DismissMenu:
        Do("dismiss-menu");
        return Log();
    }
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

    if (form->TestHookApplyingTypedValue()) return "a typed value is still being applied";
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
  std::deque<QString> Recent;  // the last actions, with what the field should show after each
  QStringList Steps;           // every action's steps from start-up
  std::array<int, std::size(ActionWeights)> Counts{};
  int RedStates = 0;
  int WideStates = 0;
};

VARNOK_QTEST_MAIN(TStressTest)
#include "stress_qtest.moc"
