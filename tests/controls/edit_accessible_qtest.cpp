// The edit field as assistive technology meets it, through its accessible interface and called
// exactly as the toolkit's AT-SPI bridge calls it: a write is the user's paste over the range it
// names, so the read-only state and the length limit hold against it and OnChange comes once;
// reading answers as the toolkit's own view of a plain line edit does; and the invalid-entry mark
// shows in the description and the text attributes.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "EditFixture.h"
#include "EventLog.h"
#include "QtTestSupport.h"
#include "controls/Application.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"

namespace {

// What the toolkit's AT-SPI bridge does with each call of the EditableText interface: it uses
// the field's editable-text interface where there is one, and otherwise writes the whole value.
namespace bridge {

QString TextForRange(QAccessibleInterface* field, int start, int end) {
  if (QAccessibleTextInterface* text = field->textInterface()) {
    if (end == -1) end = text->characterCount();
    return text->text(start, end);
  }
  const QString value = field->text(QAccessible::Value);
  if (end == -1) end = int(value.size());
  return value.mid(start, end - start);
}

void ReplaceByValue(QAccessibleInterface* field, int start, int end, const QString& text) {
  QString value = TextForRange(field, 0, -1);
  if (end == -1) end = int(value.size());
  if (end == start)
    value.insert(start, text);
  else
    value.replace(start, end - start, text);
  field->setText(QAccessible::Value, value);
}

void SetTextContents(QAccessibleInterface* field, const QString& text) {
  if (QAccessibleEditableTextInterface* editable = field->editableTextInterface())
    editable->replaceText(0, field->textInterface()->characterCount(), text);
  else
    ReplaceByValue(field, 0, -1, text);
}

void InsertText(QAccessibleInterface* field, int position, const QString& text) {
  if (QAccessibleEditableTextInterface* editable = field->editableTextInterface())
    editable->insertText(position, text);
  else
    ReplaceByValue(field, position, position, text);
}

void DeleteText(QAccessibleInterface* field, int start, int end) {
  if (QAccessibleEditableTextInterface* editable = field->editableTextInterface())
    editable->deleteText(start, end);
  else
    ReplaceByValue(field, start, end, QString());
}

void CutText(QAccessibleInterface* field, int start, int end) {
  const QString cut = TextForRange(field, start, end);
  DeleteText(field, start, end);
  QGuiApplication::clipboard()->setText(cut);
}

void CopyText(QAccessibleInterface* field, int start, int end) {
  QGuiApplication::clipboard()->setText(TextForRange(field, start, end));
}

void PasteText(QAccessibleInterface* field, int position) {
  InsertText(field, position, QGuiApplication::clipboard()->text());
}

}  // namespace bridge

const std::vector<QAccessible::TextBoundaryType> AllBoundaries = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                                  QAccessible::SentenceBoundary,
                                                                  QAccessible::LineBoundary, QAccessible::NoBoundary};
// The toolkit's own search for the word or sentence at the end of a text that ends in one never
// returns, so it is not asked there.
const std::vector<QAccessible::TextBoundaryType> BoundariesAtTheEnd = {
    QAccessible::CharBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

// The text before, at and after offset for each boundary, with the ranges, as one list.
QStringList Boundaries(QAccessibleTextInterface* text, int offset,
                       const std::vector<QAccessible::TextBoundaryType>& boundaries) {
  QStringList seen;
  for (const QAccessible::TextBoundaryType boundary : boundaries) {
    int start = -9, end = -9;
    const QString at = text->textAtOffset(offset, boundary, &start, &end);
    seen << QString("at %1 %2:'%3' %4-%5").arg(offset).arg(int(boundary)).arg(at).arg(start).arg(end);
    const QString before = text->textBeforeOffset(offset, boundary, &start, &end);
    seen << QString("before %1 %2:'%3' %4-%5").arg(offset).arg(int(boundary)).arg(before).arg(start).arg(end);
    const QString after = text->textAfterOffset(offset, boundary, &start, &end);
    seen << QString("after %1 %2:'%3' %4-%5").arg(offset).arg(int(boundary)).arg(after).arg(start).arg(end);
  }
  return seen;
}

}  // namespace

class EditAccessibleTest : public QObject, protected TEditFixture {
  Q_OBJECT

 private:
  QAccessibleInterface* Accessible() const { return QAccessible::queryAccessibleInterface(Line()); }

 private slots:
  void init() { Build(RefusePrintable); }
  void cleanup() { Destroy(); }

  void writes_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("clipboard");  // what the clipboard holds afterwards; "34" before
    auto row = [](const char* name, bool readOnly, const char* before, const char* call, int start, int end,
                  const char* text, const char* after, const char* clipboard = "34") {
      QTest::newRow(name) << readOnly << QString(before) << QString(call) << start << end << QString(text)
                          << QString(after) << QString(clipboard);
    };
    row("contents replaced", false, "12", "set", 0, 0, "42", "42");
    row("contents of ten characters", false, "12", "set", 0, 0, "1234567890", "1234567890");
    row("contents of eleven characters, refused whole", false, "12", "set", 0, 0, "12345678901", "12");
    row("equal contents change nothing", false, "12", "set", 0, 0, "12", "12");
    row("letters pass no key filter", false, "12", "set", 0, 0, "12abc", "12abc");
    row("insert inside", false, "12", "insert", 1, 0, "5", "152");
    row("insert up to the limit", false, "12345678", "insert", 8, 0, "90", "1234567890");
    row("insert past the limit, refused whole", false, "12345678", "insert", 8, 0, "901", "12345678");
    row("insert past the end goes at the end", false, "12", "insert", 7, 0, "3", "123");
    row("delete a range", false, "1234", "delete", 1, 3, "", "14");
    row("delete to the end", false, "1234", "delete", 2, -1, "", "12");
    row("cut", false, "1234", "cut", 0, 2, "", "34", "12");
    row("copy", false, "1234", "copy", 1, 3, "", "1234", "23");
    row("paste", false, "12", "paste", 2, 0, "", "1234");
    row("paste past the limit, refused whole", false, "123456789", "paste", 0, 0, "", "123456789");
    row("value written", false, "12", "value", 0, 0, "77", "77");
    row("value of eleven characters, refused whole", false, "12", "value", 0, 0, "12345678901", "12");
    row("read-only: contents", true, "set dmflags 5", "set", 0, 0, "hello", "set dmflags 5");
    row("read-only: insert", true, "set dmflags 5", "insert", 0, 0, "hello", "set dmflags 5");
    row("read-only: delete", true, "set dmflags 5", "delete", 0, 4, "", "set dmflags 5");
    row("read-only: cut only copies", true, "set dmflags 5", "cut", 0, 3, "", "set dmflags 5", "set");
    row("read-only: paste", true, "set dmflags 5", "paste", 0, 0, "", "set dmflags 5");
    row("read-only: value", true, "set dmflags 5", "value", 0, 0, "hello", "set dmflags 5");
  }

  // Each write is the user's paste over its range: the limit of ten refuses whole what it would
  // cut, the read-only field takes nothing, no key filter sees it, and OnChange comes once, with
  // the new text already in place, exactly when the text changed. Assistive technology hears of
  // the change then, and of no write that left the text as it was.
  void writes() {
    QFETCH(bool, readOnly);
    QFETCH(QString, before);
    QFETCH(QString, call);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, clipboard);
    Edit->SetMaxLength(10);
    Edit->SetReadOnly(readOnly);
    Start(before.toStdString());
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QGuiApplication::clipboard()->setText("34");
    QAccessibleInterface* field = Accessible();
    QCOMPARE(field->editableTextInterface() == nullptr, readOnly);
    const TTextChangeLog announced(Line());

    if (call == "set")
      bridge::SetTextContents(field, text);
    else if (call == "insert")
      bridge::InsertText(field, start, text);
    else if (call == "delete")
      bridge::DeleteText(field, start, end);
    else if (call == "cut")
      bridge::CutText(field, start, end);
    else if (call == "copy")
      bridge::CopyText(field, start, end);
    else if (call == "paste")
      bridge::PasteText(field, start);
    else if (call == "value")
      field->setText(QAccessible::Value, text);
    else
      QFAIL(qPrintable("unknown call " + call));

    QCOMPARE(Line()->text(), after);
    QCOMPARE(QString::fromStdString(Edit->Text()), after);
    QCOMPARE(field->text(QAccessible::Value), after);
    QCOMPARE(ChangeLog->Count(), after == before ? 0 : 1);
    for (const TEventLog::TCall& change : ChangeLog->Calls) QCOMPARE(QString::fromStdString(change.Seen), after);
    QVERIFY(KeyLog->Keys.empty());
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(TTextChangeLog::Changes().isEmpty(), after == before);
  }

  // An assistive write is an edit the user can take back like a paste.
  void writeIsUndone() {
    Start("12");
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));
    bridge::SetTextContents(Accessible(), "345");
    QCOMPARE(Edit->Text(), std::string("345"));
    Line()->setFocus();
    QTest::keyClick(Line(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Edit->Text(), std::string("12"));
    QCOMPARE(ChangeLog->Count(), 2);
  }

  void states_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("editable") << false;
    QTest::newRow("read-only") << true;
  }

  // A read-only field can be read and selected, but says it cannot be edited and offers no
  // editable-text interface.
  void states() {
    QFETCH(bool, readOnly);
    Edit->SetReadOnly(readOnly);
    Start("set dmflags 5");
    QAccessibleInterface* field = Accessible();
    QCOMPARE(field->role(), QAccessible::EditableText);
    QCOMPARE(bool(field->state().readOnly), readOnly);
    QCOMPARE(bool(field->state().editable), !readOnly);
    QVERIFY(field->state().selectableText);
    QVERIFY(field->textInterface());
    QCOMPARE(field->editableTextInterface() == nullptr, readOnly);
    field->textInterface()->setSelection(0, 4, 11);
    QCOMPARE(Line()->selectedText(), QString("dmflags"));
  }

  void readingMatchesTheToolkit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("selectionStart");  // -1: none
    QTest::addColumn<int>("selectionLength");
    QTest::newRow("digits") << "1234567890" << 3 << -1 << 0;
    QTest::newRow("the command, part selected") << "set dmflags 1984575" << 11 << 4 << 7;
    QTest::newRow("empty") << "" << 0 << -1 << 0;
    QTest::newRow("words and a letter beyond ASCII") << "ab c\u00e9 12." << 0 << -1 << 0;
    QTest::newRow("longer than the field") << QString(60, QChar('8')) << 60 << -1 << 0;
  }

  // Text, caret, selection, boundaries, character extents and offsets at points are what the
  // toolkit's own view of a plain line edit of the same font, size and text margins gives.
  void readingMatchesTheToolkit() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    auto* plain = new QLineEdit(QtClientWidget(Form));
    plain->setFont(Line()->font());
    plain->setTextMargins(Line()->textMargins());
    plain->setGeometry(Line()->geometry().translated(0, 60));
    QVERIFY(Line()->style() == plain->style());
    Edit->SetText(text.toStdString());
    plain->setText(text);
    for (QLineEdit* line : {Line(), plain}) {
      line->setCursorPosition(caret);
      if (selectionStart >= 0) line->setSelection(selectionStart, selectionLength);
    }
    Form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(QtWidget(Form)));
    QAccessibleInterface* ours = Accessible();
    QAccessibleInterface* toolkit = QAccessible::queryAccessibleInterface(plain);
    QVERIFY(ours != toolkit);
    QAccessibleTextInterface* a = ours->textInterface();
    QAccessibleTextInterface* b = toolkit->textInterface();
    QVERIFY(a && b);

    QCOMPARE(ours->text(QAccessible::Value), toolkit->text(QAccessible::Value));
    QCOMPARE(a->characterCount(), b->characterCount());
    QCOMPARE(a->text(0, a->characterCount()), b->text(0, b->characterCount()));
    QCOMPARE(a->text(2, 5), b->text(2, 5));
    QCOMPARE(a->cursorPosition(), b->cursorPosition());
    QCOMPARE(a->selectionCount(), b->selectionCount());
    int aStart = 0, aEnd = 0, bStart = 0, bEnd = 0;
    a->selection(0, &aStart, &aEnd);
    b->selection(0, &bStart, &bEnd);
    QCOMPARE(QPoint(aStart, aEnd), QPoint(bStart, bEnd));
    const QPoint ourOrigin = Line()->mapToGlobal(QPoint(0, 0));
    const QPoint toolkitOrigin = plain->mapToGlobal(QPoint(0, 0));
    auto relative = [](const QRect& box, const QPoint& origin) { return box.isNull() ? box : box.translated(-origin); };
    for (int offset = -1; offset <= a->characterCount() + 1; ++offset) {
      QCOMPARE(relative(a->characterRect(offset), ourOrigin), relative(b->characterRect(offset), toolkitOrigin));
      a->attributes(offset, &aStart, &aEnd);
      b->attributes(offset, &bStart, &bEnd);
      QCOMPARE(QPoint(aStart, aEnd), QPoint(bStart, bEnd));
    }
    for (int offset = -2; offset <= a->characterCount(); ++offset) {
      const int at = offset == -2 ? caret : offset == -1 ? a->characterCount() : offset;
      const auto& boundaries = at == a->characterCount() ? BoundariesAtTheEnd : AllBoundaries;
      QCOMPARE(Boundaries(a, offset, boundaries), Boundaries(b, offset, boundaries));
    }
    for (int x = -2; x < Line()->width() + 2; x += 3) {
      const QPoint at(x, Line()->height() / 2);
      QCOMPARE(a->offsetAtPoint(ourOrigin + at), b->offsetAtPoint(toolkitOrigin + at));
    }
  }

  void itemsAtTheEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const auto row = [](const char* name, const char* text, int offset, QAccessible::TextBoundaryType boundary,
                        const char* item, int start, int end) {
      QTest::newRow(name) << QString(text) << offset << int(boundary) << QString(item) << start << end;
    };
    const auto word = QAccessible::WordBoundary;
    const auto sentence = QAccessible::SentenceBoundary;
    // clang-format off
    //  name                                  text             offset  boundary  item  start  end
    row("the word at the end of digits",      "1234567890",    10,     word,     "",   10,    10);
    row("the end given as -1",                "1234567890",    -1,     word,     "",   10,    10);
    row("the caret at the end",               "1234567890",    -2,     word,     "",   10,    10);
    row("the word at the end of the command", "set dmflags 5", 13,     word,     "",   13,    13);
    row("the sentence at the end",            "set dmflags 5", 13,     sentence, "",   13,    13);
    row("a text that ends in a blank",        "12 ",           3,      word,     " ",  2,     3);
    // clang-format on
  }

  // At the end of the text stands no word and no sentence. Asking for one there answers at once
  // (the toolkit's own search never returns when a word or sentence ends the text).
  void itemsAtTheEnd() {
    QFETCH(QString, text);
    QFETCH(int, offset);
    QFETCH(int, boundary);
    QFETCH(QString, item);
    QFETCH(int, start);
    QFETCH(int, end);
    Edit->SetText(text.toStdString());
    Line()->setCursorPosition(int(text.size()));
    int seenStart = -9, seenEnd = -9;
    const QString seen = Accessible()->textInterface()->textAtOffset(offset, QAccessible::TextBoundaryType(boundary),
                                                                     &seenStart, &seenEnd);
    QCOMPARE(seen, item);
    QCOMPARE(QPoint(seenStart, seenEnd), QPoint(start, end));
  }

  // The invalid-entry mark shows in the description, before the hint, and marks the whole text
  // invalid in its attributes; it changes neither the text nor anything the form would hear.
  void invalidEntry() {
    Edit->SetHint("Enter flag value");
    Edit->SetShowHint(true);
    Start("12abc");
    QAccessibleInterface* field = Accessible();
    QAccessibleTextInterface* text = field->textInterface();
    int start = -9, end = -9;
    QCOMPARE(field->text(QAccessible::Description), QString("Enter flag value"));
    QCOMPARE(text->attributes(2, &start, &end), QString());
    QCOMPARE(QPoint(start, end), QPoint(2, 2));

    Edit->SetInvalidEntry(true);
    QVERIFY(Edit->InvalidEntry());
    QCOMPARE(field->text(QAccessible::Description), QString("Invalid entry. Enter flag value"));
    QCOMPARE(text->attributes(2, &start, &end), QString("invalid:true;"));
    QCOMPARE(QPoint(start, end), QPoint(0, 5));
    QCOMPARE(text->attributes(5, &start, &end), QString());
    Edit->SetHint("");
    QCOMPARE(field->text(QAccessible::Description), QString("Invalid entry"));

    Edit->SetInvalidEntry(false);
    QCOMPARE(field->text(QAccessible::Description), QString());
    QCOMPARE(text->attributes(2, &start, &end), QString());
    QCOMPARE(Edit->Text(), std::string("12abc"));
    QCOMPARE(ChangeLog->Count(), 0);
  }
};

VARNOK_QTEST_MAIN(EditAccessibleTest)
#include "edit_accessible_qtest.moc"
