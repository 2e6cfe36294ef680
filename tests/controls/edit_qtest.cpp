// The edit field, driven by real key events: when OnChange is raised, what the key filter
// sees and refuses, how the length limit and the read-only state hold against typing and
// pasting, the text colour, and what keyboard and mouse focus do to the selection.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "EditFixture.h"
#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/qt/QtAccess.h"

namespace {

// The keys as code points, so that a failed comparison prints them.
QString Codes(const std::vector<char32_t>& keys) {
  QStringList codes;
  for (char32_t key : keys) codes << QString("U+%1").arg(uint(key), 4, 16, QChar('0')).toUpper();
  return codes.join(' ');
}

// The columns of a widget's picture, from 2 to the width less 2, in which some pixel of the
// middle rows is dark: where the text stands, the frame's outer pixels left out.
QPair<int, int> InkColumns(const QImage& picture) {
  int first = -1, last = -1;
  for (int x = 2; x < picture.width() - 2; ++x)
    for (int y = 4; y < picture.height() - 4; ++y)
      if (qGray(picture.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

QStringList Texts(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list << QString::fromStdString(text);
  return list;
}

// The key filter of these tests, and no form's rule: it refuses letters and lets everything
// else through, so that one typed or committed text can hold both a refused and a passed
// character. The key filter test gives each row a filter of its own instead.
bool RefuseLetters(char32_t key) { return QChar::isLetter(key); }

}  // namespace

class EditTest : public QObject, protected TEditFixture {
  Q_OBJECT

 private slots:
  void init() { Build(RefuseLetters); }
  void cleanup() { Destroy(); }

  void codeWrite_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("changes");
    const auto row = [](const char* name, const char* before, const char* written, bool shown, int changes) {
      QTest::newRow(name) << QString(before) << QString(written) << shown << changes;
    };
    row("equal text, hidden", "0", "0", false, 0);
    row("equal text, shown", "0", "0", true, 0);
    row("equal empty text", "", "", true, 0);
    row("new text, hidden", "0", "1", false, 1);
    row("new text, shown", "0", "1", true, 1);
    row("differs in case only", "a", "A", true, 1);
    row("differs by a trailing blank", "7", "7 ", false, 1);
    row("emptied", "64", "", true, 1);
  }

  // A write compares byte for byte; a new text raises OnChange once, before the write returns,
  // with the new text already in the field, whether or not the window was ever shown.
  void codeWrite() {
    QFETCH(QString, before);
    QFETCH(QString, written);
    QFETCH(bool, shown);
    QFETCH(int, changes);
    Start(before.toStdString());
    if (shown) QVERIFY(ShowForm());

    Edit->SetText(written.toStdString());

    QCOMPARE(ChangeLog->Count(), changes);
    for (const TEventLog::TCall& call : ChangeLog->Calls) {
      QCOMPARE(call.Sender, static_cast<TObject*>(Edit));
      QCOMPARE(QString::fromStdString(call.Seen), written);
    }
    QCOMPARE(QString::fromStdString(Edit->Text()), written);
    QCOMPARE(Line()->text(), written);
    QVERIFY(KeyLog->Keys.empty());
  }

  void emptySlotCallsNothing() {
    Start("1");
    Edit->OnChange = nullptr;
    Edit->SetText("2");
    QTest::keyClick(Line(), Qt::Key_3);
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(Edit->Text(), std::string("23"));
  }

  void loadingRaisesNothing() {
    Start("1");
    QVERIFY(ShowForm());
    Form->SetLoading(true);
    Edit->SetText("2");
    QTest::keyClick(Line(), Qt::Key_3);
    QCOMPARE(ChangeLog->Count(), 0);
    QVERIFY(KeyLog->Keys.empty());
    QCOMPARE(Edit->Text(), std::string("23"));

    Form->SetLoading(false);
    Edit->SetText("4");
    QCOMPARE(ChangeLog->Count(), 1);
  }

  // Each user edit raises OnChange exactly once, after the text has changed.
  void typingRaisesOncePerCharacter() {
    Start("");
    QVERIFY(ShowForm());
    QTest::keyClicks(Line(), "123");
    QCOMPARE(ChangeLog->Count(), 3);
    QCOMPARE(ChangeLog->Calls[0].Seen, std::string("1"));
    QCOMPARE(ChangeLog->Calls[1].Seen, std::string("12"));
    QCOMPARE(ChangeLog->Calls[2].Seen, std::string("123"));
    QCOMPARE(Edit->Text(), std::string("123"));
  }

  void pasteAndUndoRaiseOnce() {
    Start("7");
    QVERIFY(ShowForm());
    Line()->setCursorPosition(1);
    Paste("456");
    QCOMPARE(ChangeLog->Count(), 1);
    QCOMPARE(ChangeLog->Calls[0].Seen, std::string("7456"));

    QTest::keyClick(Line(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ChangeLog->Count(), 2);
    QCOMPARE(ChangeLog->Calls[1].Seen, std::string("7"));
    QCOMPARE(Edit->Text(), std::string("7"));
    QCOMPARE(Codes(KeyLog->Keys), Codes({22, 26}));
  }

  void keyFilter_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("refuse");  // whether the row's filter refuses the character it sees
    QTest::addColumn<int>("code");     // what the handler sees as Key
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("clipboard");
    const bool refused = true, passed = false;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << Qt::Key_5 << "5" << none << false << passed << int('5') << "125" << 1 << "34";
    QTest::newRow("Enter, refused as 13")
        << Qt::Key_Return << "\r" << none << false << refused << 13 << "12" << 0 << "34";
    QTest::newRow("Enter, passed") << Qt::Key_Return << "\r" << none << false << passed << 13 << "12" << 0 << "34";
    QTest::newRow("Esc, refused as 27") << Qt::Key_Escape << "\x1b" << none << false << refused << 27 << "12" << 0
                                        << "34";
    QTest::newRow("Esc, passed") << Qt::Key_Escape << "\x1b" << none << false << passed << 27 << "12" << 0 << "34";
    QTest::newRow("Esc without a text") << Qt::Key_Escape << "" << none << false << passed << 27 << "12" << 0 << "34";
    QTest::newRow("keypad Enter") << Qt::Key_Enter << "\r" << none << false << refused << 13 << "12" << 0 << "34";
    QTest::newRow("blank") << Qt::Key_Space << " " << none << false << refused << 32 << "12" << 0 << "34";
    QTest::newRow("blank, passed") << Qt::Key_Space << " " << none << false << passed << 32 << "12 " << 1 << "34";
    QTest::newRow("letter") << Qt::Key_A << "a" << none << false << refused << int('a') << "12" << 0 << "34";
    QTest::newRow("capital letter") << Qt::Key_X << "X" << shift << false << refused << int('X') << "12" << 0 << "34";
    QTest::newRow("minus") << Qt::Key_Minus << "-" << none << false << refused << int('-') << "12" << 0 << "34";
    QTest::newRow("plus") << Qt::Key_Plus << "+" << shift << false << refused << int('+') << "12" << 0 << "34";
    QTest::newRow("dollar") << Qt::Key_Dollar << "$" << shift << false << refused << int('$') << "12" << 0 << "34";
    QTest::newRow("e acute") << Qt::Key_Eacute << QString(QChar(0x00E9)) << none << false << refused << 0x00E9 << "12"
                             << 0 << "34";
    QTest::newRow("e acute, passed") << Qt::Key_Eacute << QString(QChar(0x00E9)) << none << false << passed << 0x00E9
                                     << QString("12") + QChar(0x00E9) << 1 << "34";
    // The dotless i of a Turkish keyboard: its key code is that of I, and the low byte of its
    // character is the code of "1". The filter sees the whole character, and one that it passes
    // goes in whole, never as that "1".
    QTest::newRow("dotless i") << Qt::Key_I << QString(QChar(0x0131)) << none << false << refused << 0x0131 << "12" << 0
                               << "34";
    QTest::newRow("dotless i, passed whole") << Qt::Key_I << QString(QChar(0x0131)) << none << false << passed << 0x0131
                                             << QString("12") + QChar(0x0131) << 1 << "34";
    QTest::newRow("backspace") << Qt::Key_Backspace << "\b" << none << false << passed << 8 << "1" << 1 << "34";
    QTest::newRow("backspace, refused") << Qt::Key_Backspace << "\b" << none << false << refused << 8 << "12" << 0
                                        << "34";
    QTest::newRow("Ctrl+V pastes") << Qt::Key_V << "v" << ctrl << false << passed << 22 << "1234" << 1 << "34";
    QTest::newRow("Ctrl+V, refused: nothing pasted")
        << Qt::Key_V << "v" << ctrl << false << refused << 22 << "12" << 0 << "34";
    QTest::newRow("Ctrl+V over a selection") << Qt::Key_V << "v" << ctrl << true << passed << 22 << "34" << 1 << "34";
    QTest::newRow("Ctrl+A selects") << Qt::Key_A << "a" << ctrl << false << passed << 1 << "12" << 0 << "34";
    QTest::newRow("Ctrl+C copies") << Qt::Key_C << "c" << ctrl << true << passed << 3 << "12" << 0 << "12";
    QTest::newRow("Ctrl+X cuts") << Qt::Key_X << "x" << ctrl << true << passed << 24 << "" << 1 << "12";
    QTest::newRow("Ctrl+H is a backspace") << Qt::Key_H << "\b" << ctrl << false << passed << 8 << "1" << 1 << "34";
    QTest::newRow("Ctrl+Backspace types DEL, refused")
        << Qt::Key_Backspace << "\x7f" << ctrl << false << refused << 127 << "12" << 0 << "34";
    QTest::newRow("Ctrl+Backspace types DEL, passed: the word goes")
        << Qt::Key_Backspace << "\x7f" << ctrl << false << passed << 127 << "" << 1 << "34";
    // AltGr characters come as plain text with the group switched, not with Alt.
    const Qt::KeyboardModifiers altGr = Qt::GroupSwitchModifier;
    QTest::newRow("AltGr digit") << Qt::Key_3 << "3" << altGr << false << passed << int('3') << "123" << 1 << "34";
    QTest::newRow("AltGr superscript two")
        << Qt::Key_twosuperior << QString(QChar(0x00B2)) << altGr << false << refused << 0x00B2 << "12" << 0 << "34";
    QTest::newRow("AltGr superscript two, passed") << Qt::Key_twosuperior << QString(QChar(0x00B2)) << altGr << false
                                                   << passed << 0x00B2 << QString("12") + QChar(0x00B2) << 1 << "34";
  }

  void altCharactersTypeNothing_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+a") << Qt::Key_A << "a" << alt;
    QTest::newRow("Alt+minus") << Qt::Key_Minus << "-" << alt;
    QTest::newRow("Alt+Shift+x") << Qt::Key_X << "X" << (alt | Qt::ShiftModifier);
    QTest::newRow("Alt+keypad plus") << Qt::Key_Plus << "+" << (alt | Qt::KeypadModifier);
    QTest::newRow("Alt+1") << Qt::Key_1 << "1" << alt;
    QTest::newRow("Ctrl+Alt+2") << Qt::Key_2 << "2" << (alt | Qt::ControlModifier);
  }

  // A character typed with Alt held is a command, not a character of the field: the filter
  // never sees it and nothing is inserted, even under a filter that lets everything through.
  void altCharactersTypeNothing() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    Start("12");
    KeyLog->Refuse = nullptr;
    QVERIFY(ShowForm());
    Line()->setCursorPosition(2);

    QTest::sendKeyEvent(QTest::Click, Line(), key, text, modifiers);

    QCOMPARE(Codes(KeyLog->Keys), QString());
    QCOMPARE(Line()->text(), QString("12"));
    QCOMPARE(ChangeLog->Count(), 0);
  }

  // The filter sees each typed character by reference before the field does; a character it
  // sets to 0 never reaches the field. Control characters it passes do their usual work, and
  // those it refuses do none of it.
  void keyFilter() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, text);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, selectAll);
    QFETCH(bool, refuse);
    QFETCH(int, code);
    QFETCH(QString, after);
    QFETCH(int, changes);
    QFETCH(QString, clipboard);
    Start("12");
    KeyLog->Refuse = [refuse](char32_t) { return refuse; };
    QVERIFY(ShowForm());
    QGuiApplication::clipboard()->setText("34");
    if (selectAll)
      Line()->selectAll();
    else
      Line()->setCursorPosition(2);

    QTest::sendKeyEvent(QTest::Click, Line(), key, text, modifiers);

    QCOMPARE(Codes(KeyLog->Keys), Codes({char32_t(code)}));
    QCOMPARE(Texts(KeyLog->KeySeen), QStringList{"12"});
    QCOMPARE(KeyLog->KeySenders, (std::vector<TObject*>{Edit}));
    QCOMPARE(Line()->text(), after);
    QCOMPARE(QString::fromStdString(Edit->Text()), after);
    QCOMPARE(ChangeLog->Count(), changes);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    if (modifiers == Qt::ControlModifier && key == Qt::Key_A) QCOMPARE(Line()->selectedText(), QString("12"));
  }

  void keysWithoutCharacter_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caretAfter");
    QTest::newRow("Delete") << Qt::Key_Delete << 0 << "2" << 0;
    QTest::newRow("Left") << Qt::Key_Left << 2 << "12" << 1;
    QTest::newRow("Right") << Qt::Key_Right << 0 << "12" << 1;
    QTest::newRow("Home") << Qt::Key_Home << 2 << "12" << 0;
    QTest::newRow("End") << Qt::Key_End << 0 << "12" << 2;
  }

  // Keys that move the caret or delete type no character: the filter never sees them, and
  // they work even under a filter that refuses everything.
  void keysWithoutCharacter() {
    QFETCH(Qt::Key, key);
    QFETCH(int, caret);
    QFETCH(QString, after);
    QFETCH(int, caretAfter);
    Start("12");
    KeyLog->Refuse = [](char32_t) { return true; };
    QVERIFY(ShowForm());
    Line()->setCursorPosition(caret);

    QTest::keyClick(Line(), key);

    QVERIFY(KeyLog->Keys.empty());
    QCOMPARE(Line()->text(), after);
    QCOMPARE(Line()->cursorPosition(), caretAfter);
    QCOMPARE(ChangeLog->Count(), after == "12" ? 0 : 1);
  }

  void filterMayReplaceTheCharacter() {
    Start("");
    KeyLog->Refuse = nullptr;
    KeyLog->Replace = [](char32_t key) { return key == U'x' ? U'X' : key; };
    QTest::keyClicks(Line(), "axb");
    QCOMPARE(Edit->Text(), std::string("aXb"));
    QCOMPARE(ChangeLog->Count(), 3);
  }

  void inputMethodCommit_data() {
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    const auto row = [](const char* name, const char* commit, const char* after, int changes) {
      QTest::newRow(name) << QString(commit) << QString(after) << changes;
    };
    row("digits and a letter", "1a2", "12", 1);
    row("only digits", "345", "345", 1);
    row("only refused", "ab", "", 0);
    row("a tab between digits", "4\t2", "42", 1);
    row("a line break between digits", "4\n2", "42", 1);
    row("only a control character", "\x01", "", 0);
  }

  // Text committed by an input method is typed text: each of its characters passes the
  // filter, and what is left is inserted as one edit. Control characters that the filter
  // passes do no work there: a committed text is only ever text.
  void inputMethodCommit() {
    QFETCH(QString, commit);
    QFETCH(QString, after);
    QFETCH(int, changes);
    Start("");
    QVERIFY(ShowForm());
    QInputMethodEvent event;
    event.setCommitString(commit);
    QApplication::sendEvent(Line(), &event);

    std::vector<char32_t> expected;
    for (char32_t c : commit.toUcs4()) expected.push_back(c);
    QCOMPARE(Codes(KeyLog->Keys), Codes(expected));
    QCOMPARE(Line()->text(), after);
    QCOMPARE(ChangeLog->Count(), changes);
  }

  // Pre-edit text is not typed: it never replaces the selection, never shows, and runs no
  // handler. Only the commit that follows is typed, through the filter.
  void inputMethodPreeditChangesNothing() {
    Start("14");
    QVERIFY(ShowForm());
    Line()->selectAll();
    struct Step {
      const char* Preedit;
      const char* Commit;
      const char* After;
      const char* Selected;
      int Changes;
    };
    const Step steps[] = {
        {"q", "", "14", "14", 0},  // a refused letter being composed
        {"5", "", "14", "14", 0},  // a digit being composed
        {"", "q", "14", "14", 0},  // the letter committed: refused whole
        {"7", "", "14", "14", 0},  // composing again
        {"", "5", "5", "", 1},     // a digit committed over the selection
    };
    for (const Step& step : steps) {
      QInputMethodEvent event(QString::fromUtf8(step.Preedit),
                              {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 1, 1)});
      event.setCommitString(QString::fromUtf8(step.Commit));
      QApplication::sendEvent(Line(), &event);
      QCOMPARE(Line()->text(), QString::fromUtf8(step.After));
      QCOMPARE(QString::fromStdString(Edit->Text()), QString::fromUtf8(step.After));
      QCOMPARE(Line()->selectedText(), QString::fromUtf8(step.Selected));
      QCOMPARE(ChangeLog->Count(), step.Changes);
      QCOMPARE(Line()->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8(step.After));
    }
    QCOMPARE(Codes(KeyLog->Keys), Codes({U'q', U'5'}));
  }

  void maxLength_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    const auto row = [](const char* name, const char* before, bool selectAll, bool paste, const char* input,
                        const char* after) {
      QTest::newRow(name) << QString(before) << selectAll << paste << QString(input) << QString(after);
    };
    row("tenth character typed", "123456789", false, false, "0", "1234567890");
    row("eleventh character typed", "1234567890", false, false, "1", "1234567890");
    row("zero-padded paste, too long", "", false, true, "0000000000000000042", "");
    row("blanks before the largest value", "", false, true, "   2147483647", "");
    row("largest value pasted", "", false, true, "2147483647", "2147483647");
    row("paste filling up to the limit", "12345678", false, true, "90", "1234567890");
    row("paste one past the limit", "12345678", false, true, "901", "12345678");
    row("paste over the whole text", "1234567890", true, true, "42", "42");
  }

  // The limit refuses an edit whole, never cuts it: a paste cut to ten characters would be a
  // different number than the one copied.
  void maxLength() {
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(bool, paste);
    QFETCH(QString, input);
    QFETCH(QString, after);
    Edit->SetMaxLength(10);
    Start(before.toStdString());
    QVERIFY(ShowForm());
    if (selectAll)
      Line()->selectAll();
    else
      Line()->setCursorPosition(static_cast<int>(before.size()));

    if (paste)
      Paste(input);
    else
      QTest::keyClicks(Line(), input);

    QCOMPARE(Line()->text(), after);
    QCOMPARE(QString::fromStdString(Edit->Text()), after);
    QCOMPARE(ChangeLog->Count(), after == before ? 0 : 1);
  }

  void longerCodeWrite_data() {
    QTest::addColumn<int>("caret");  // -1: the whole text selected
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("paste");  // pasted after the keys, unless empty
    QTest::addColumn<QString>("after");
    const auto row = [](const char* name, int caret, const char* keys, const char* paste, const char* after) {
      QTest::newRow(name) << caret << QString(keys) << QString(paste) << QString(after);
    };
    row("one more typed at the end", 12, "3", "", "123456789012");
    row("one more typed at the start", 0, "3", "", "123456789012");
    row("one more pasted", 12, "", "3", "123456789012");
    row("a backspace shortens it", 12, "\b", "", "12345678901");
    row("a backspace, then a digit", 12, "\b3", "", "12345678901");
    row("two backspaces, then a digit", 12, "\b\b3", "", "1234567890");
    row("down to the limit, then a digit", 12, "\b\b\b", "3", "1234567893");
    row("typed over the whole text", -1, "3", "", "3");
  }

  // A text written from code may be longer than the limit, and stays as written. The user can
  // shorten it, but no typing or pasting makes it longer again, however far it was shortened
  // while it stays above the limit.
  void longerCodeWrite() {
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, paste);
    QFETCH(QString, after);
    Edit->SetMaxLength(10);
    KeyLog->Refuse = nullptr;
    Start("123456789012");
    QVERIFY(ShowForm());
    if (caret < 0)
      Line()->selectAll();
    else
      Line()->setCursorPosition(caret);

    QTest::keyClicks(Line(), keys);
    if (!paste.isEmpty()) Paste(paste);

    QCOMPARE(Line()->text(), after);
    QCOMPARE(QString::fromStdString(Edit->Text()), after);
  }

  void maxLengthLeavesCodeWritesAlone() {
    Edit->SetMaxLength(10);
    Start("0");
    Edit->SetText("123456789012");
    QCOMPARE(Edit->Text(), std::string("123456789012"));
    QCOMPARE(Line()->text(), QString("123456789012"));
    QCOMPARE(ChangeLog->Count(), 1);
  }

  void readOnlyRefusesEdits_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("selectAll");
    QTest::newRow("digit") << Qt::Key_3 << Qt::KeyboardModifiers() << false;
    QTest::newRow("backspace") << Qt::Key_Backspace << Qt::KeyboardModifiers() << false;
    QTest::newRow("Delete") << Qt::Key_Delete << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+V") << Qt::Key_V << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+X") << Qt::Key_X << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
  }

  void readOnlyRefusesEdits() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, selectAll);
    Edit->SetReadOnly(true);
    Start("12");
    QVERIFY(ShowForm());
    QGuiApplication::clipboard()->setText("34");
    if (selectAll)
      Line()->selectAll();
    else
      Line()->setCursorPosition(2);

    QTest::keyClick(Line(), key, modifiers);

    QCOMPARE(Line()->text(), QString("12"));
    QCOMPARE(Edit->Text(), std::string("12"));
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("34"));
  }

  void readOnlyTakesNoComposedText_data() {
    QTest::addColumn<QString>("preedit");
    QTest::addColumn<QString>("commit");
    QTest::addColumn<int>("replacementStart");
    QTest::addColumn<int>("replacementLength");
    QTest::addColumn<bool>("selectAll");
    const auto row = [](const char* name, const QString& preedit, const QString& commit, int start, int length,
                        bool selectAll) { QTest::newRow(name) << preedit << commit << start << length << selectAll; };
    row("a compose sequence at the end", "", "#", 0, 0, false);
    row("a dead key's accent being composed", QString(QChar(0x00B4)), "", 0, 0, false);
    row("a dead key's letter committed", "", QString(QChar(0x00E9)), 0, 0, false);
    row("a Hangul syllable", "", QString(QChar(0xD55C)), 0, 0, false);
    row("a commit over the selection", "", "7", 0, 0, true);
    row("a commit that replaces the last character", "", "9", -1, 1, false);
    row("a deletion by the input method", "", "", -2, 2, false);
  }

  // The read-only field changes only by writes from code: no input method, dead key or compose
  // sequence puts text in, replaces or deletes any, or shows pre-edit text in it.
  void readOnlyTakesNoComposedText() {
    QFETCH(QString, preedit);
    QFETCH(QString, commit);
    QFETCH(int, replacementStart);
    QFETCH(int, replacementLength);
    QFETCH(bool, selectAll);
    Edit->SetReadOnly(true);
    KeyLog->Refuse = nullptr;
    Start("set dmflags 5");
    QVERIFY(ShowForm());
    if (selectAll)
      Line()->selectAll();
    else
      QTest::keyClick(Line(), Qt::Key_End);
    const TTextChangeLog announced(Line());

    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit, replacementStart, replacementLength);
    QApplication::sendEvent(Line(), &event);

    QCOMPARE(Line()->text(), QString("set dmflags 5"));
    QCOMPARE(Line()->displayText(), QString("set dmflags 5"));
    QCOMPARE(Edit->Text(), std::string("set dmflags 5"));
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(TTextChangeLog::Changes(), QStringList());
  }

  // Keys as a dead key and a compose sequence deliver them where no input method composes: the
  // dead key and the compose key type nothing, the key that ends the sequence types the composed
  // character. The read-only field takes none of them.
  void readOnlyTakesNoComposedKeys_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("dead acute, e") << QList<int>{Qt::Key_Dead_Acute, Qt::Key_E}
                                   << QStringList{"", QString(QChar(0x00E9))};
    QTest::newRow("compose, plus, plus") << QList<int>{Qt::Key_Multi_key, Qt::Key_Plus, Qt::Key_Plus}
                                         << QStringList{"", "", "#"};
    QTest::newRow("a composed pair in one key") << QList<int>{Qt::Key_unknown} << QStringList{"e\u0301"};
  }

  void readOnlyTakesNoComposedKeys() {
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, texts);
    Edit->SetReadOnly(true);
    Start("set dmflags 5");
    QVERIFY(ShowForm());
    QTest::keyClick(Line(), Qt::Key_End);
    const TTextChangeLog announced(Line());

    for (int i = 0; i < keys.size(); ++i)
      QTest::sendKeyEvent(QTest::Click, Line(), Qt::Key(keys[i]), texts[i], Qt::NoModifier);

    QCOMPARE(Line()->text(), QString("set dmflags 5"));
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(TTextChangeLog::Changes(), QStringList());
  }

  void pasteOfNoText_data() {
    QTest::addColumn<QString>("clipboard");  // what the clipboard holds
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("selectAll");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    QTest::newRow("a picture, Ctrl+V") << "picture" << Qt::Key_V << ctrl << true;
    QTest::newRow("a picture, Shift+Insert") << "picture" << Qt::Key_Insert << shift << true;
    QTest::newRow("a page, Ctrl+V") << "page" << Qt::Key_V << ctrl << true;
    QTest::newRow("a page, Shift+Insert") << "page" << Qt::Key_Insert << shift << true;
    QTest::newRow("an empty text, Ctrl+V") << "empty text" << Qt::Key_V << ctrl << true;
    QTest::newRow("an empty text, Shift+Insert") << "empty text" << Qt::Key_Insert << shift << true;
    QTest::newRow("no owner, Ctrl+V") << "nothing" << Qt::Key_V << ctrl << true;
    QTest::newRow("no owner, Shift+Insert") << "nothing" << Qt::Key_Insert << shift << true;
    QTest::newRow("no owner, at the caret") << "nothing" << Qt::Key_V << ctrl << false;
  }

  // A paste that brings no text changes nothing: the value and its selection stay, no event is
  // raised and nothing is told to assistive technology.
  void pasteOfNoText() {
    QFETCH(QString, clipboard);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, selectAll);
    Edit->SetMaxLength(10);
    KeyLog->Refuse = nullptr;
    Start("1984575");
    QVERIFY(ShowForm());
    auto* data = new QMimeData;
    if (clipboard == "picture") {
      QImage picture(4, 4, QImage::Format_RGB32);
      picture.fill(Qt::red);
      data->setImageData(picture);
    } else if (clipboard == "page") {
      data->setHtml("<b>12</b>");
    } else if (clipboard == "empty text") {
      data->setText("");
    }
    if (clipboard == "nothing") {
      delete data;
      QGuiApplication::clipboard()->clear();
    } else {
      QGuiApplication::clipboard()->setMimeData(data);
    }
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    if (selectAll)
      Line()->selectAll();
    else
      Line()->setCursorPosition(3);
    const TTextChangeLog announced(Line());

    QTest::keyClick(Line(), key, modifiers);

    QCOMPARE(Line()->text(), QString("1984575"));
    QCOMPARE(Edit->Text(), std::string("1984575"));
    QCOMPARE(Line()->selectedText(), selectAll ? QString("1984575") : QString());
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(TTextChangeLog::Changes(), QStringList());
  }

  void announcedEdits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");  // else the caret at the end
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");
    const auto row = [](const char* name, const char* before, bool selectAll, const char* how, const char* input,
                        const char* after, const QStringList& announced) {
      QTest::newRow(name) << QString(before) << selectAll << QString(how) << QString(input) << QString(after)
                          << announced;
    };
    row("a typed digit", "12", false, "type", "5", "125", {"insert 2 '5'"});
    row("an eleventh typed digit", "1234567890", false, "type", "1", "1234567890", {});
    row("a digit typed over the same digit", "5", true, "type", "5", "5", {});
    row("a paste that fits", "12", false, "Ctrl+V", "34", "1234", {"insert 2 '34'"});
    row("a paste over the selection", "12", true, "Ctrl+V", "34", "34", {"remove 0 '12'", "insert 0 '34'"});
    row("a paste refused whole", "123456789", false, "Ctrl+V", "12", "123456789", {});
    row("a paste refused whole over the selection", "12", true, "Ctrl+V", "12345678901", "12", {});
    row("a paste of the selected text itself", "42", true, "Ctrl+V", "42", "42", {});
    row("Shift+Insert refused whole", "123456789", false, "Shift+Insert", "12", "123456789", {});
    row("the menu's paste that fits", "12", false, "menu", "3", "123", {"insert 2 '3'"});
    row("the menu's paste refused whole", "123456789", false, "menu", "12", "123456789", {});
    row("a commit that fits", "12", false, "commit", "3", "123", {"insert 2 '3'"});
    row("a commit refused whole", "123456789", false, "commit", "12", "123456789", {});
    row("a commit of the selected text itself", "7", true, "commit", "7", "7", {});
  }

  // Assistive technology hears of an edit only when the text changed: an edit refused whole, or
  // one that leaves the text as it was, tells it nothing.
  void announcedEdits() {
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, how);
    QFETCH(QString, input);
    QFETCH(QString, after);
    QFETCH(QStringList, announced);
    Edit->SetMaxLength(10);
    KeyLog->Refuse = nullptr;
    Start(before.toStdString());
    QVERIFY(ShowForm());
    QGuiApplication::clipboard()->setText(input);
    if (selectAll)
      Line()->selectAll();
    else
      Line()->setCursorPosition(int(before.size()));
    const TTextChangeLog log(Line());

    if (how == "type") {
      QTest::keyClicks(Line(), input);
    } else if (how == "Ctrl+V") {
      QTest::keyClick(Line(), Qt::Key_V, Qt::ControlModifier);
    } else if (how == "Shift+Insert") {
      QTest::keyClick(Line(), Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == "menu") {
      QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(2, 2), Line()->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(Line(), &request);
      QMenu* menu = nullptr;
      QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
      QAction* paste = nullptr;
      for (QAction* action : menu->actions())
        if (action->text().startsWith("&Paste")) paste = action;
      QVERIFY(paste && paste->isEnabled());
      paste->trigger();
      menu->close();
    } else if (how == "commit") {
      QInputMethodEvent event;
      event.setCommitString(input);
      QApplication::sendEvent(Line(), &event);
    } else {
      QFAIL(qPrintable("unknown way " + how));
    }

    QCOMPARE(Line()->text(), after);
    QCOMPARE(TTextChangeLog::Changes(), announced);
    QCOMPARE(ChangeLog->Count(), after == before ? 0 : 1);
  }

  void readOnlyStillSelectsAndCopies() {
    Edit->SetReadOnly(true);
    Start("set dmflags 5");
    QVERIFY(ShowForm());
    QGuiApplication::clipboard()->setText("");
    QTest::keyClick(Line(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Line(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Line()->selectedText(), QString("set dmflags 5"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("set dmflags 5"));
    QCOMPARE(ChangeLog->Count(), 0);
  }

  void longestValueShownWhole_data() {
    QTest::addColumn<int>("fontHeight");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("advance");  // of the ten digits, as the field draws them
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("firstInk");  // with the caret at Home
    // The form font's character height at 96, 120, 144 and 192 pixels per inch; the ten digits
    // are 63, 80, 97 and 126 pixels wide in it. A field without a limit draws them so.
    QTest::newRow("96 dpi, six pixels to spare") << -11 << 69 << 0 << 63 << true << 4;
    QTest::newRow("96 dpi, five to spare") << -11 << 68 << 0 << 63 << false << 4;
    QTest::newRow("120 dpi, six to spare") << -14 << 86 << 0 << 80 << true << 4;
    QTest::newRow("120 dpi, five to spare") << -14 << 85 << 0 << 80 << false << 4;
    QTest::newRow("144 dpi, six to spare") << -17 << 103 << 0 << 97 << true << 4;
    QTest::newRow("144 dpi, five to spare") << -17 << 102 << 0 << 97 << false << 4;
    QTest::newRow("192 dpi, six to spare") << -22 << 132 << 0 << 126 << true << 4;
    QTest::newRow("192 dpi, five to spare") << -22 << 131 << 0 << 126 << false << 4;
    QTest::newRow("96 dpi, no limit, the value field's width") << -11 << 66 << 0 << 63 << false << 4;
    QTest::newRow("192 dpi, no limit, the value field's width") << -22 << 127 << 0 << 126 << false << 4;
    // A field with a limit of ten narrows its digits to the room between its margins: the
    // value field's widths at those resolutions.
    QTest::newRow("96 dpi, limit 10, 66 wide") << -11 << 66 << 10 << 60 << true << 4;
    QTest::newRow("120 dpi, limit 10, 81 wide") << -14 << 81 << 10 << 75 << true << 4;
    QTest::newRow("144 dpi, limit 10, 102 wide") << -17 << 102 << 10 << 96 << true << 4;
    QTest::newRow("192 dpi, limit 10, 127 wide") << -22 << 127 << 10 << 121 << true << 4;
    // Only as far as needed: digits that fit keep their width.
    QTest::newRow("96 dpi, limit 10, 69 wide") << -11 << 69 << 10 << 63 << true << 4;
    QTest::newRow("192 dpi, limit 10, 132 wide") << -22 << 132 << 10 << 126 << true << 4;
    // By no more than an eighth of a digit: a field far too narrow scrolls, and one for twelve
    // digits narrows its ten by that eighth only.
    QTest::newRow("96 dpi, limit 10, 50 wide") << -11 << 50 << 10 << 55 << false << 4;
    QTest::newRow("96 dpi, limit 12, 66 wide") << -11 << 66 << 12 << 55 << true << 4;
  }

  // The text stands inside a frame of 2 pixels and a margin of 1 on each side, as in a classic
  // edit field: a text 6 pixels narrower than the field is shown whole, from its first pixel
  // column to its last, with the caret at Home and at End alike. One pixel less, and the caret
  // at End scrolls the first digit out of view. A field with a length limit shows that many
  // digits whole where narrowing them by an eighth of a digit at most makes them fit.
  void longestValueShownWhole() {
    QFETCH(int, fontHeight);
    QFETCH(int, width);
    QFETCH(int, maxLength);
    QFETCH(int, advance);
    QFETCH(bool, whole);
    QFETCH(int, firstInk);
    Edit->Font()->SetHeight(fontHeight);
    Edit->SetBounds(8, 8, width, 40);
    Edit->SetMaxLength(maxLength);
    Start("2147483647");
    QVERIFY(ShowForm());
    QtClientWidget(Form)->setFocus();
    QCOMPARE(QFontMetrics(Line()->font()).horizontalAdvance("2147483647"), advance);
    QCOMPARE(advance + 6 <= width, whole);

    Line()->setCursorPosition(0);
    const QImage atHome = Line()->grab().toImage();
    Line()->setCursorPosition(10);
    const QImage atEnd = Line()->grab().toImage();

    QCOMPARE(atHome == atEnd, whole);
    QCOMPARE(InkColumns(atHome).first, firstInk);
    // A text shown whole keeps out of the right-hand margin; a cut one is cut at the frame.
    QVERIFY(InkColumns(atHome).second <= width - (whole ? 4 : 3));
    QVERIFY(InkColumns(atEnd).second <= width - (whole ? 4 : 3));
    if (whole) QCOMPARE(InkColumns(atEnd).first, firstInk);
  }

  // The digits are fitted again whenever the font, the width or the limit changes, as when the
  // form is scaled, and the text's width follows at once.
  void longestValueFollowsChanges() {
    Edit->Font()->SetHeight(-11);
    Edit->SetBounds(8, 8, 66, 21);
    Start("2147483647");
    QVERIFY(ShowForm());
    const auto drawnWidth = [this] { return QFontMetrics(Line()->font()).horizontalAdvance("2147483647"); };
    QCOMPARE(drawnWidth(), 63);
    Edit->SetMaxLength(10);
    QCOMPARE(drawnWidth(), 60);
    // Bold digits, 69 pixels, take the most narrowing there is, an eighth of a digit; the field
    // keeps its size.
    Edit->Font()->SetStyle(fsBold);
    QCOMPARE(Edit->Width(), 66);
    QCOMPARE(drawnWidth(), 60);
    Edit->Font()->SetStyle(0);
    QCOMPARE(drawnWidth(), 60);
    Edit->Font()->SetHeight(-14);
    QCOMPARE(drawnWidth(), 70);
    Edit->SetBounds(10, 10, 81, 24);
    QCOMPARE(drawnWidth(), 75);
    Edit->SetBounds(10, 10, 86, 24);
    QCOMPARE(drawnWidth(), 80);
    Edit->SetBounds(10, 10, 81, 24);
    Edit->SetMaxLength(0);
    QCOMPARE(drawnWidth(), 80);
    QCOMPARE(Line()->font().letterSpacing(), 0.0);
    QCOMPARE(Edit->Text(), std::string("2147483647"));
    QCOMPARE(ChangeLog->Count(), 0);
  }

  void fontColourColoursTheText() {
    Start("12abc");
    QVERIFY(ShowForm());
    Edit->Font()->SetColor(clRed);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      QCOMPARE(Line()->palette().color(group, QPalette::Text), QColor(255, 0, 0));
    QCOMPARE(Edit->Font()->Color(), clRed);

    Edit->Font()->SetColor(clWindowText);
    QCOMPARE(Line()->palette().color(QPalette::Active, QPalette::Text),
             QApplication::palette().color(QPalette::Active, QPalette::Text));
    QCOMPARE(ChangeLog->Count(), 0);
    QCOMPARE(Edit->Text(), std::string("12abc"));
  }

  // Tabbing into the field selects its whole text, so the next key replaces it; a click only
  // places the caret.
  void focusByKeyboardSelectsAll() {
    auto* second = new TEdit(Form);
    second->SetParent(Form);
    second->SetBounds(8, 40, 200, 21);
    second->SetText("12345");
    QVERIFY(ShowForm());
    Edit->SetFocus();
    QTRY_VERIFY(Line()->hasFocus());
    auto* secondLine = static_cast<QLineEdit*>(QtWidget(second));

    QTest::keyClick(Line(), Qt::Key_Tab);

    QTRY_VERIFY(secondLine->hasFocus());
    QCOMPARE(secondLine->selectedText(), QString("12345"));
  }

  void focusByMouseOnlyPlacesTheCaret() {
    auto* second = new TEdit(Form);
    second->SetParent(Form);
    second->SetBounds(8, 40, 200, 21);
    second->SetText("12345");
    QVERIFY(ShowForm());
    Edit->SetFocus();
    QTRY_VERIFY(Line()->hasFocus());
    auto* secondLine = static_cast<QLineEdit*>(QtWidget(second));

    const QPoint nearTheRightEnd(secondLine->width() - 6, secondLine->height() / 2);
    QTest::mouseClick(secondLine, Qt::LeftButton, Qt::NoModifier, nearTheRightEnd);

    QTRY_VERIFY(secondLine->hasFocus());
    QVERIFY(!secondLine->hasSelectedText());
    QCOMPARE(secondLine->cursorPosition(), 5);
  }
};

VARNOK_QTEST_MAIN(EditTest)
#include "edit_qtest.moc"
