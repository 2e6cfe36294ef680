#pragma once
// Drives the real main window as a user does and reads back what it shows: keys and
// input-method text into the value field, clicks on the check boxes and on the items' text,
// Space in the list, the context menu by its items' access keys. Every test of the main window
// reaches the window's widgets through here, so that how a test gets at them is written once;
// Run plays a script of the main window's table of user actions (BehaviourTable.h).

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>

#include "Flags.h"
#include "controls/Application.h"
#include "controls/core/CommandLine.h"
#include "controls/qt/QtAccess.h"
#include "main.h"

namespace testsupport {

// The command line that a launcher hands the program for these arguments.
inline std::string CommandLineOf(const QStringList& args) {
  std::vector<std::string> arguments;
  for (const QString& a : args) arguments.push_back(a.toStdString());
  return controls::BuildCommandLine("varnok-dmflags", arguments);
}

// The marks of the flag list, in the order of the flag table.
inline flags::FlagMarks MarksOf(const TForm1& form) {
  flags::FlagMarks marks{};
  for (int i = 0; i < flags::FlagCount; ++i) marks[i] = form.CheckListBox1->Checked(i);
  return marks;
}

// The value that the ticked marks stand for.
inline std::int32_t MarkedValueOf(const TForm1& form) { return flags::EncodeFlags(MarksOf(form)); }

class TWindowDriver {
 public:
  // Builds the main window from its form description and shows it as the active window; the
  // driver owns it.
  TWindowDriver() : TWindowDriver(new TForm1(Application), true) {
    Form->Show();
    QApplication::setActiveWindow(Window());
    if (!QTest::qWaitForWindowExposed(Window())) qWarning("the main window was not exposed");
  }
  // Drives a main window that someone else made and owns, such as the one that start-up shows.
  explicit TWindowDriver(TForm1* form) : TWindowDriver(form, false) {}
  ~TWindowDriver() {
    if (FOwned) delete Form;
  }
  TWindowDriver(const TWindowDriver&) = delete;
  TWindowDriver& operator=(const TWindowDriver&) = delete;

  TForm1* const Form;

  QWidget* Window() const { return QtWidget(Form); }
  QLineEdit* Value() const { return static_cast<QLineEdit*>(QtWidget(Form->EFlag)); }
  QLineEdit* Command() const { return static_cast<QLineEdit*>(QtWidget(Form->ECmd)); }
  QListWidget* Flags() const { return static_cast<QListWidget*>(QtWidget(Form->CheckListBox1)); }
  QMenu* Menu() const { return QtMenu(Form->PopupMenu1); }

  // What the controls hold, as the form's code reads them.
  QString ValueText() const { return QString::fromStdString(Form->EFlag->Text()); }
  QString CommandText() const { return QString::fromStdString(Form->ECmd->Text()); }
  flags::FlagMarks Marks() const { return MarksOf(*Form); }
  std::int32_t MarkedValue() const { return MarkedValueOf(*Form); }
  // The value field's text as it is drawn: red marks a value that does not parse.
  QColor ValueColour() const { return Value()->palette().color(QPalette::Text); }
  bool Red() const { return ValueColour() == QColor(255, 0, 0); }
  // No typed value is being applied, and both handler slots hold the form's own handlers.
  bool Idle() const {
    return !Form->TestHookApplyingTypedValue() && Form->EFlag->OnChange == TNotifyEvent(Form, &TForm1::EFlagChange) &&
           Form->CheckListBox1->OnClickCheck == TNotifyEvent(Form, &TForm1::CheckListBox1ClickCheck);
  }

  // Types each character as a key press that carries it as text, as a keyboard does; a
  // character beyond Latin-1 arrives whole, never as a byte.
  void Type(const QString& text) {
    Value()->setFocus();
    for (const uint code : text.toUcs4()) {
      const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      Qt::Key key = Qt::Key_unknown;
      if (code >= '0' && code <= '9')
        key = Qt::Key(Qt::Key_0 + (code - '0'));
      else if (code >= 'a' && code <= 'z')
        key = Qt::Key(Qt::Key_A + (code - 'a'));
      else if (code >= 'A' && code <= 'Z')
        key = Qt::Key(Qt::Key_A + (code - 'A'));
      else if (code == ' ')
        key = Qt::Key_Space;
      QTest::sendKeyEvent(QTest::Click, Value(), key, one, Qt::NoModifier);
    }
  }
  // Types each character as a key press with the modifiers held, as Alt+1 does.
  void TypeWith(const QString& text, Qt::KeyboardModifiers mods) {
    Value()->setFocus();
    for (const QChar c : text) {
      const Qt::Key key = c.isDigit()    ? Qt::Key(Qt::Key_0 + c.digitValue())
                          : c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                                         : Qt::Key(c.unicode());
      QTest::sendKeyEvent(QTest::Click, Value(), key, QString(c), mods);
    }
  }
  // What an input method sends: the text being composed, or the text it commits.
  void InputMethod(const QString& preedit, const QString& commit) {
    Value()->setFocus();
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(Value(), &event);
  }
  // A key press in the value field.
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Value()->setFocus();
    QTest::keyClick(Value(), key, mods);
  }
  // Selects the whole value and pastes text over it with Ctrl+V.
  void PasteOverAll(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
  }
  // Pastes text with Ctrl+V over what is selected in the value field, or at its caret.
  void Paste(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    Key(Qt::Key_V, Qt::ControlModifier);
  }
  // The UTF-16 offset of the value field's code point index n, so that a caret never falls
  // inside a surrogate pair; past the end, the end.
  int Utf16Offset(int n) const {
    const QString text = Value()->text();
    int offset = 0;
    for (int i = 0; i < n && offset < text.size(); ++i) offset += text.at(offset).isHighSurrogate() ? 2 : 1;
    return offset;
  }
  // Places the caret before code point index at of the value field, as a click there does.
  void Caret(int at) {
    Value()->setFocus();
    Value()->setCursorPosition(Utf16Offset(at));
  }
  // Selects code points from..to of the value field, as a drag over them does.
  void Select(int from, int to) {
    Value()->setFocus();
    Value()->setSelection(Utf16Offset(from), Utf16Offset(to) - Utf16Offset(from));
  }

  // How wide the strip of check boxes is at the left of each item.
  int CheckStripWidth() const { return Form->CheckListBox1->CheckStripWidth(); }
  // Points in the list's viewport: the middle of item index's check box, and a point on its text.
  QPoint CheckPoint(int index) const {
    const QRect rect = Flags()->visualItemRect(Flags()->item(index));
    return QPoint(rect.left() + CheckStripWidth() / 2, rect.center().y());
  }
  QPoint TextPoint(int index) const {
    const QRect rect = Flags()->visualItemRect(Flags()->item(index));
    return QPoint(rect.left() + CheckStripWidth() + 20, rect.center().y());
  }
  // A click with the primary button at a point of the list's viewport.
  void ClickAt(const QPoint& at) { QTest::mouseClick(Flags()->viewport(), Qt::LeftButton, {}, at); }
  // Press, release, double click, release at a point of the list's viewport: what the pointer
  // really sends for a double click.
  void DoubleClickAt(const QPoint& at) {
    QWidget* viewport = Flags()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &dbl);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  }
  void ClickCheck(int index) { ClickAt(CheckPoint(index)); }
  void ClickText(int index) { ClickAt(TextPoint(index)); }
  void DoubleClickCheck(int index) { DoubleClickAt(CheckPoint(index)); }
  // Space in the list, which toggles the selected item.
  void Space() {
    Flags()->setFocus();
    QTest::keyClick(Flags(), Qt::Key_Space);
  }

  // A right click on the list: the press, then the context-menu request that the window
  // system makes of it (Qt Test's widget clicks bypass the window that would make it).
  void RightClick(const QPoint& at) {
    QWidget* viewport = Flags()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
  }
  // The access key of the context menu's item with this caption, as the user sees it
  // underlined; a null character when no item has that caption or the item has no access key.
  QChar AccessKey(const QString& caption) const {
    for (const QAction* action : Menu()->actions()) {
      const QString text = action->text();
      const qsizetype amp = text.indexOf('&');
      if (QString(text).remove('&') == caption && amp >= 0 && amp + 1 < text.size()) return text.at(amp + 1).toLower();
    }
    return QChar();
  }
  // Opens the list's context menu with a right click and chooses the item with this caption
  // by its access key.
  void Choose(const QString& caption) {
    const QChar key = AccessKey(caption);
    QVERIFY2(!key.isNull(), qPrintable("the context menu has no item '" + caption + "' with an access key"));
    RightClick(TextPoint(4));
    QTRY_VERIFY(Menu()->isVisible());
    QTest::keyClick(Menu(), key.toLatin1());
    QTRY_VERIFY(!Menu()->isVisible());
  }
  // Opens the list's context menu the same way and dismisses it with Escape.
  void DismissMenu() {
    RightClick(TextPoint(4));
    QTRY_VERIFY(Menu()->isVisible());
    QTest::keyClick(Menu(), Qt::Key_Escape);
    QTRY_VERIFY(!Menu()->isVisible());
  }

  // Runs a script of user actions, one step after another, separated by a comma and a blank,
  // and stops at the first step that fails. A step's text after the colon is taken as written,
  // blanks and tabs included; positions in the value field count code points.
  void Run(const QString& script) {
    for (const QString& step : script.split(", ", Qt::SkipEmptyParts)) {
      Step(step);
      if (QTest::currentTestFailed()) return;
    }
  }
  void Step(const QString& step) {
    const qsizetype colon = step.indexOf(':');
    const QString verb = step.left(colon);
    const QString text = colon < 0 ? QString() : step.mid(colon + 1);
    if (verb == "type") {
      Type(text);
    } else if (verb == "type-with-alt") {
      TypeWith(text, Qt::AltModifier);
    } else if (verb == "pre-edit") {  // an input method's text being composed
      InputMethod(text, QString());
    } else if (verb == "commit") {  // the text an input method commits
      InputMethod(QString(), text);
    } else if (verb == "paste-over-all") {
      PasteOverAll(text);
    } else if (verb == "paste") {  // over the selection, or at the caret
      Paste(text);
    } else if (verb == "press") {  // a key in the value field, such as Return or Ctrl+A
      Press(text);
    } else if (verb == "caret") {
      Caret(Number(step, text));
    } else if (verb == "select") {  // code points from..to
      const qsizetype dots = text.indexOf("..");
      QVERIFY2(dots > 0, qPrintable("no range in step '" + step + "'"));
      Select(Number(step, text.left(dots)), Number(step, text.mid(dots + 2)));
    } else if (verb == "backspace-at-end") {
      Key(Qt::Key_End);
      Key(Qt::Key_Backspace);
    } else if (verb == "backspace-at") {
      Caret(Number(step, text));
      Key(Qt::Key_Backspace);
    } else if (verb == "delete-at") {
      Caret(Number(step, text));
      Key(Qt::Key_Delete);
    } else if (verb == "cut") {  // the selection, with Ctrl+X
      Key(Qt::Key_X, Qt::ControlModifier);
    } else if (verb == "click-check") {
      ClickCheck(Number(step, text));
    } else if (verb == "click-text") {
      ClickText(Number(step, text));
    } else if (verb == "double-click-check") {
      DoubleClickCheck(Number(step, text));
    } else if (verb == "space-in-list") {
      Space();
    } else if (verb == "list-key") {  // a key in the list, such as Home, Ctrl+Home or a letter
      ListKey(text);
    } else if (verb == "choose") {  // an item of the context menu, by its access key
      Choose(text);
    } else if (verb == "dismiss-menu") {
      DismissMenu();
    } else {
      QFAIL(qPrintable("unknown step '" + step + "'"));
    }
  }

 private:
  TWindowDriver(TForm1* form, bool owned) : Form(form), FOwned(owned) {}

  static int Number(const QString& step, const QString& text) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok) QTest::qFail(qPrintable("no number in step '" + step + "'"), __FILE__, __LINE__);
    return n;
  }
  void Press(const QString& keys) {
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    QVERIFY2(sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown, qPrintable("unknown key '" + keys + "'"));
    Key(sequence[0].key(), sequence[0].keyboardModifiers());
  }
  // A key in the list, which keeps the focus it has at start; a letter arrives with its text,
  // as a keyboard sends it.
  void ListKey(const QString& keys) {
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    QVERIFY2(sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown, qPrintable("unknown key '" + keys + "'"));
    if (!Flags()->hasFocus()) Flags()->setFocus();
    const Qt::Key key = sequence[0].key();
    const QString text = key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    QTest::sendKeyEvent(QTest::Click, Flags(), key, text, sequence[0].keyboardModifiers());
  }

  bool FOwned;
};

}  // namespace testsupport
