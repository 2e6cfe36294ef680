#include "EditAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>

#include "controls/Edit.h"

namespace {

// Positions are those of the shown text, in the toolkit's text units, as in every other text
// interface of the toolkit.
class TEditAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
 public:
  TEditAccessible(QLineEdit* widget, TEdit* control)
      : QAccessibleWidget(widget, QAccessible::EditableText), FControl(control) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return Line()->isReadOnly() ? nullptr : static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text type) const override {
    QString said = type == QAccessible::Value ? Line()->displayText() : QString();
    if (said.isEmpty()) said = QAccessibleWidget::text(type);
    if (type != QAccessible::Description) return said;
    if (said.isEmpty()) said = Line()->placeholderText();
    // A screen reader speaks the description with the field, and again when it changes.
    if (FControl->InvalidEntry()) said = said.isEmpty() ? InvalidEntryText() : InvalidEntryText() + ". " + said;
    return said;
  }

  // Writing the value is the bridge's way to edit a field without an editable-text interface.
  void setText(QAccessible::Text type, const QString& text) override {
    if (type == QAccessible::Value)
      UserReplace(0, int(Line()->text().size()), text);
    else
      QAccessibleWidget::setText(type, text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = Line()->isReadOnly();
    state.editable = !state.readOnly;
    state.passwordEdit = Line()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0) return;
    *start = Line()->selectionStart();
    *end = *start + int(Line()->selectedText().size());
  }
  int selectionCount() const override { return Line()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Line()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    start = std::clamp(start, 0, characterCount());
    Line()->setSelection(start, std::clamp(end, 0, characterCount()) - start);
  }

  int cursorPosition() const override { return Line()->cursorPosition(); }
  void setCursorPosition(int position) override { Line()->setCursorPosition(position); }

  QString text(int start, int end) const override {
    if (start > end) return {};
    return Line()->displayText().mid(start, end - start);
  }
  // Offset -2 stands for the caret.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
    return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
    return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, boundary, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override {
    if (offset == -2) offset = cursorPosition();
    if (ItemEndsAtTheEnd(offset, boundary)) {
      *start = *end = characterCount();
      return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, boundary, start, end);
  }
  int characterCount() const override { return int(Line()->displayText().size()); }

  // The character's box on the screen, measured as the toolkit's own view of a line edit
  // measures it: along the laid-out line, one line of the font high.
  QRect characterRect(int offset) const override {
    const QString character = text(offset, offset + 1);
    if (character.isEmpty()) return {};
    const QFontMetrics metrics(Line()->font());
    const QRect box(LineX(offset), Line()->textMargins().top(), metrics.horizontalAdvance(character), metrics.height());
    return QRect(Line()->mapToGlobal(box.topLeft()), box.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Line()->cursorPositionAt(Line()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    Line()->setCursorPosition(end);
    Line()->setCursorPosition(start);
  }
  // An invalid entry is marked on the whole text, the way a spelling checker marks a word.
  QString attributes(int offset, int* start, int* end) const override {
    if (FControl->InvalidEntry() && characterCount() > 0 && offset >= 0 && offset < characterCount()) {
      *start = 0;
      *end = characterCount();
      return QStringLiteral("invalid:true;");
    }
    *start = *end = offset;
    return {};
  }

  void insertText(int offset, const QString& text) override { UserReplace(offset, offset, text); }
  void deleteText(int start, int end) override { UserReplace(start, end, QString()); }
  void replaceText(int start, int end, const QString& text) override { UserReplace(start, end, text); }

 private:
  QLineEdit* Line() const { return static_cast<QLineEdit*>(widget()); }

  static QString InvalidEntryText() { return QStringLiteral("Invalid entry"); }

  // Characters start to end give way to text, as when the user selects them and pastes text:
  // the field's own editing path takes it, so the length limit refuses it whole, undo can take
  // it back, no key filter sees it, and the control raises OnChange once if the text changed.
  // An end below zero or past the text stands for the end of the text.
  void UserReplace(int start, int end, const QString& text) {
    const int length = int(Line()->text().size());
    if (end < 0 || end > length) end = length;
    ReplaceAsTheUser(Line(), start, end, text);
  }

  // Whether offset is the end of the text (-1 stands for it too) and a word or sentence, as
  // asked, ends right there. Nothing stands at that offset then, but the toolkit's own search
  // for the item at an offset never returns in that case: a screen reader asking for the word at
  // a caret after the last digit would stop the program.
  bool ItemEndsAtTheEnd(int offset, QAccessible::TextBoundaryType boundary) const {
    const QString shown = Line()->displayText();
    if (shown.isEmpty() || (offset != -1 && offset != shown.size())) return false;
    if (boundary != QAccessible::WordBoundary && boundary != QAccessible::SentenceBoundary) return false;
    QTextBoundaryFinder finder(
        boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, shown);
    finder.setPosition(shown.size());
    return finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
  }

  // Where the caret before character offset stands along the line, as the field lays it out.
  int LineX(int offset) const {
    QTextLayout layout(Line()->displayText(), Line()->font());
    QTextOption option = layout.textOption();
    option.setTextDirection(Line()->layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return static_cast<int>(line.cursorToX(offset));
  }

  TEdit* FControl;
};

}  // namespace

QAccessibleInterface* NewEditAccessible(QLineEdit* widget, TEdit* control) {
  return new TEditAccessible(widget, control);
}

void NotifyInvalidEntryChanged(QLineEdit* widget) {
  if (!widget || !QAccessible::isActive()) return;
  QAccessibleEvent description(widget, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&description);
  QAccessibleEvent attributes(widget, QAccessible::TextAttributeChanged);
  QAccessible::updateAccessibility(&attributes);
}
