#pragma once
// Builds the real main window from its form description and drives it as a user does: keys
// into the value field, presses on the check boxes, the context menu by its access keys.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "Flags.h"
#include "Application.h"
#include "main.h"

namespace formtest {

inline QLineEdit* Line(TEdit* edit) { return static_cast<QLineEdit*>(edit->Handle()); }
inline QListWidget* List(TCheckListBox* list) { return static_cast<QListWidget*>(list->Handle()); }

class TFormDriver {
 public:
  TFormDriver() : Form(new TForm1(Application)) {
    Form->Show();
    QApplication::setActiveWindow(Form->Handle());
    if (!QTest::qWaitForWindowExposed(Form->Handle())) qWarning("the main window was not exposed");
  }
  ~TFormDriver() { delete Form; }
  TFormDriver(const TFormDriver&) = delete;
  TFormDriver& operator=(const TFormDriver&) = delete;

  TForm1* Form;

  QLineEdit* Value() const { return Line(Form->EFlag); }
  QLineEdit* Command() const { return Line(Form->ECmd); }
  QListWidget* Flags() const { return List(Form->CheckListBox1); }

  // Types each character as a key press that carries it as text, as a keyboard does; a
  // character beyond Latin-1 arrives whole, never as a byte.
  void Type(const QString& text) {
    Value()->setFocus();
    for (const uint code : text.toUcs4()) {
      const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      Qt::Key key = Qt::Key_unknown;
      if (code >= '0' && code <= '9') key = Qt::Key(Qt::Key_0 + (code - '0'));
      else if (code >= 'a' && code <= 'z') key = Qt::Key(Qt::Key_A + (code - 'a'));
      else if (code >= 'A' && code <= 'Z') key = Qt::Key(Qt::Key_A + (code - 'A'));
      else if (code == ' ') key = Qt::Key_Space;
      QTest::sendKeyEvent(QTest::Click, Value(), key, one, Qt::NoModifier);
    }
  }
  // Types each character as a key press with the modifiers held, as Alt+1 does.
  void TypeWith(const QString& text, Qt::KeyboardModifiers mods) {
    Value()->setFocus();
    for (const QChar c : text) {
      const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue())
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

  QPoint CheckPoint(int index) const {
    const QRect rect = Flags()->visualItemRect(Flags()->item(index));
    return QPoint(rect.left() + Form->CheckListBox1->CheckStripWidth() / 2, rect.center().y());
  }
  QPoint TextPoint(int index) const {
    const QRect rect = Flags()->visualItemRect(Flags()->item(index));
    return QPoint(rect.left() + Form->CheckListBox1->CheckStripWidth() + 20, rect.center().y());
  }
  void ClickCheck(int index) { QTest::mouseClick(Flags()->viewport(), Qt::LeftButton, {}, CheckPoint(index)); }
  void ClickText(int index) { QTest::mouseClick(Flags()->viewport(), Qt::LeftButton, {}, TextPoint(index)); }
  // Press, release, double click, release: what the pointer really sends for a double click.
  void DoubleClickCheck(int index) {
    QWidget* viewport = Flags()->viewport();
    const QPoint p = CheckPoint(index);
    QTest::mousePress(viewport, Qt::LeftButton, {}, p);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, p);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, viewport->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &dbl);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, p);
  }
  void Space() {
    Flags()->setFocus();
    QTest::keyClick(Flags(), Qt::Key_Space);
  }
  // Opens the list's context menu with a right click and chooses an item by its access key.
  void Choose(char accessKey) {
    RightClick(TextPoint(4));
    QMenu* menu = Form->PopupMenu1->Handle();
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, accessKey);
    QTRY_VERIFY(!menu->isVisible());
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

  std::vector<bool> Marks() const {
    std::vector<bool> marks;
    for (int i = 0; i < Form->CheckListBox1->Count(); ++i) marks.push_back(Form->CheckListBox1->Checked(i));
    return marks;
  }
  // The value that the ticked marks stand for.
  std::int32_t MarkedValue() const {
    flags::FlagMarks marks{};
    for (int i = 0; i < flags::FlagCount; ++i) marks[i] = Form->CheckListBox1->Checked(i);
    return flags::EncodeFlags(marks);
  }
  bool Red() const { return Value()->palette().color(QPalette::Text) == QColor(255, 0, 0); }
  bool Idle() const {
    return !Form->ApplyingTypedValue() && Form->EFlag->OnChange == TNotifyEvent(Form, &TForm1::EFlagChange) &&
           Form->CheckListBox1->OnClickCheck == TNotifyEvent(Form, &TForm1::CheckListBox1ClickCheck);
  }
};

}  // namespace formtest
