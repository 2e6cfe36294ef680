#include "controls/Edit.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "EditAccessible.h"
#include "QtNative.h"
#include "Toolkit.h"
#include "controls/GroupBox.h"
#include "controls/core/Events.h"

namespace {

std::u32string ToU32(const QString& text) {
  std::u32string out;
  for (char32_t c : text.toUcs4()) out.push_back(c);
  return out;
}

QString FromU32(const std::u32string& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// The characters that a key press types, as the desktop the layout was made for delivers
// them: Backspace, Enter and Esc type their control characters (Ctrl+Backspace types DEL, 127),
// Ctrl with a letter types the letter's control character (Ctrl+V is 22, Ctrl+H is 8), and keys
// that move or delete type nothing. A key pressed with Alt types nothing either: there it is a
// command, never a character of the field (AltGr, which the platform reports without Alt,
// types its character as usual).
std::u32string TypedCharacters(const QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  switch (key) {
    case Qt::Key_Backspace:
      return mods & Qt::ControlModifier ? U"\x7f" : U"\b";
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return U"\r";
    case Qt::Key_Escape:
      return U"\x1b";
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return {};
    default:
      break;
  }
  if (mods & Qt::AltModifier) return {};
  if (mods & Qt::ControlModifier) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::u32string(1, char32_t(key - Qt::Key_A + 1));
    if (key >= Qt::Key_BracketLeft && key <= Qt::Key_Underscore) return std::u32string(1, char32_t(key - 0x40));
    return {};
  }
  std::u32string typed = ToU32(event->text());
  // Keys that move the caret or delete carry no text, or a lone DEL, and type nothing.
  if (typed == U"\x7f") return {};
  return typed;
}

}  // namespace

// The toolkit's line edit as the field's widget: each typed character goes through the
// field's key filter, and only committed text of an input method is typed.
class TEditWidget : public QLineEdit {
 public:
  // Refuses, whole, any edit of the user's that would make the text longer than the field's
  // limit.
  class TLengthLimit : public QValidator {
   public:
    explicit TLengthLimit(TEditWidget* edit) : QValidator(edit), Edit(edit) {}
    State validate(QString& input, int&) const override {
      return Edit->Owner->AcceptsLength(static_cast<int>(input.toUcs4().size())) ? Acceptable : Invalid;
    }
    TEditWidget* Edit;
  };

  explicit TEditWidget(TEdit* owner) : Owner(owner) {
    // Before anything asks for this field's accessible interface, so that the toolkit's own,
    // which writes past the field's rules, is never made for it.
    QAccessible::installFactory(AccessibleFactory);
    setValidator(new TLengthLimit(this));
    setFocusPolicy(Qt::StrongFocus);
    FitTextMargins();
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { Owner->UserChangedText(text.toStdString()); });
  }
  TEdit* Owner;

  // The limit changed.
  void LimitChanged() { FitLongestText(); }

 private:
  // The frame and the text margin on each side of a classic edit field.
  static constexpr int Frame = 2, Margin = 1;

  // A field with a length limit shows a text of that many digits whole, whatever the face
  // draws them with: where the widest digit, that many times, is wider than the room between
  // the margins, each character's advance is narrowed by just the difference (in the toolkit's
  // 1/64 pixel steps), and by no more than an eighth of a digit, so that the digits stay apart;
  // a field narrower than that scrolls as any field does. A field without a limit keeps its
  // font as it was given. Runs again whenever the font, the size, the style or the limit
  // changes, the form's scaling included.
  void FitLongestText() {
    const QFont given = this->font();
    const qreal standing = given.letterSpacingType() == QFont::AbsoluteSpacing ? given.letterSpacing() : 0;
    QFont font = given;
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    std::int64_t spacing = 0;  // in 1/64 pixel
    if (const std::int64_t length = Owner->MaxLength(); length > 0) {
      const QFontMetricsF metrics(font);
      qreal widest = 0;
      for (char digit = '0'; digit <= '9'; ++digit) widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
      const std::int64_t digit = std::llround(widest * 64);
      const std::int64_t room = std::int64_t(std::max(0, width() - 2 * (Frame + Margin))) * 64;
      const std::int64_t shortfall = digit * length - room;
      if (shortfall > 0) spacing = -std::min((shortfall + length - 1) / length, digit / 8);
    }
    const qreal wanted = qreal(spacing) / 64;
    if (wanted == standing) return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, wanted);
    setFont(font);
  }

  // The text stands where a classic edit field puts it: inside a frame of 2 pixels and a margin
  // of 1 pixel on each side, so a text as wide as the field less 6 pixels is shown whole with
  // the caret at either end. The toolkit lays the line out inside the style's frame and a
  // margin of 2 pixels of its own on each side, and keeps one more pixel after the text for the
  // caret; that pixel is the right-hand margin here. The text margins make up the difference,
  // whatever frame the style draws.
  void FitTextMargins() {
    constexpr int ToolkitMargin = 2, Caret = 1;
    QStyleOptionFrame option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 100, 30);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int left = contents.left() + ToolkitMargin;
    const int right = option.rect.right() - contents.right() + ToolkitMargin;
    const QMargins margins = textMargins();
    setTextMargins(Frame + Margin - left, margins.top(), Frame + Margin - Caret - right, margins.bottom());
  }

 protected:
  void changeEvent(QEvent* event) override {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange) FitTextMargins();
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) FitLongestText();
  }

  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    FitLongestText();
  }

  void keyPressEvent(QKeyEvent* event) override {
    const std::u32string typed = TypedCharacters(event);
    if (typed.empty()) {
      // A character typed with Alt is no character of the field: nothing goes in and no handler
      // runs, and the key goes on to the window as a command.
      if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->ignore();
        return;
      }
      if (PastesByKey(event)) return;
      return QLineEdit::keyPressEvent(event);
    }
    std::u32string kept;
    for (char32_t c : typed) {
      char32_t key = c;
      if (Owner->FilterKey(key)) kept.push_back(key);
    }
    // Plain printable characters go straight in, as typing them would put them: the toolkit's
    // search for a matching shortcut among the editing keys can never match them. Anything else
    // that the filter let through unchanged takes the toolkit's own way.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier));
    const bool typesText = plain && std::all_of(typed.begin(), typed.end(), [](char32_t c) { return c >= 32; });
    if (kept == typed && typed == U"\b" && event->key() != Qt::Key_Backspace) {
      // Ctrl+H types a backspace like the Backspace key, which the toolkit does not know.
      event->accept();
      if (!isReadOnly()) backspace();
      return;
    }
    if (kept == typed && !typesText) {
      if (PastesByKey(event)) return;
      return QLineEdit::keyPressEvent(event);
    }
    event->accept();
    // What is left: the characters themselves, nothing (refused), or those the filter put in
    // their place.
    std::u32string printable;
    for (char32_t c : kept)
      if (c >= 32) printable.push_back(c);
    if (!printable.empty()) Replace(SelectionOrCaret(), FromU32(printable));
  }

  // The field's one way for the user's text to go in: characters range.first to range.second
  // give way to replacement, as typing or pasting over a selection does. Returns whether the text
  // changed.
  bool Replace(std::pair<int, int> range, const QString& replacement) {
    if (!Allows(range, replacement)) return false;
    setSelection(range.first, range.second - range.first);
    insert(replacement);
    return true;
  }

  // Whether an edit of the user's that puts replacement in place of range goes ahead. A
  // read-only field takes nothing; an edit that the length limit would refuse is refused whole
  // before anything is touched, and one that would leave the text as it was changes nothing but
  // the caret. Neither tells assistive technology of a change that never happened. The range is
  // clamped to the text.
  bool Allows(std::pair<int, int>& range, const QString& replacement) {
    if (isReadOnly()) return false;
    range.second = std::clamp(range.second, 0, int(text().size()));
    range.first = std::clamp(range.first, 0, range.second);
    QString after = text();
    after.replace(range.first, range.second - range.first, replacement);
    if (after == text()) {
      setCursorPosition(range.first + int(replacement.size()));
      return false;
    }
    return Takes(after);
  }

  // The selection, or the caret as an empty range.
  std::pair<int, int> SelectionOrCaret() const {
    if (!hasSelectedText()) return {cursorPosition(), cursorPosition()};
    return {selectionStart(), selectionStart() + int(selectedText().size())};
  }

  bool Takes(QString after) const {
    int position = 0;
    return validator()->validate(after, position) != QValidator::Invalid;
  }

  // The keyboard's paste (Ctrl+V, Shift+Insert, and on X11 Ctrl+Shift+Insert for the
  // selection) goes the field's own way, like the menu's and a drop.
  bool PastesByKey(QKeyEvent* event) {
    const bool selection = event->key() == Qt::Key_Insert &&
                           (event->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!event->matches(QKeySequence::Paste) && !selection) return false;
    event->accept();
    Paste(selection && QGuiApplication::clipboard()->supportsSelection() ? QClipboard::Selection
                                                                         : QClipboard::Clipboard);
    return true;
  }

  // A paste puts the clipboard's text in place of the selection, with no key filter. A
  // clipboard that holds no text (only a picture or a page, an empty text, or no owner at all)
  // pastes nothing: the selection stays, and so does the value.
  void Paste(QClipboard::Mode mode) {
    const QString pasted = QGuiApplication::clipboard()->text(mode);
    if (pasted.isEmpty()) return;
    if (mode != QClipboard::Clipboard) {
      Replace(SelectionOrCaret(), pasted);
      return;
    }
    // The toolkit's own paste keeps the paste a step of its own for undo.
    std::pair<int, int> range = SelectionOrCaret();
    if (Allows(range, pasted)) paste();
  }

  // The middle button pastes the X11 selection at the pointer, the same way.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
      return QLineEdit::mouseReleaseEvent(event);
    event->accept();
    if (!rect().contains(event->position().toPoint())) return;
    deselect();
    Paste(QClipboard::Selection);
  }

  // The standard menu's Paste goes the field's own way too.
  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu* menu = createStandardContextMenu();
    // The menu's Paste is the one with the toolkit's own text for it.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
      if (!action->text().startsWith(pasteText)) continue;
      disconnect(action, &QAction::triggered, this, nullptr);
      connect(action, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
  }

  // An input method shows pre-edit text while a character is being composed (an on-screen
  // keyboard's word, a dead key's accent). That text is not typed yet: it must neither replace
  // the selection nor show a refused character, so it never reaches the field. Only committed
  // text is typed, each character through the key filter, and what is left goes in as one edit;
  // a commit refused whole takes nothing away either.
  void inputMethodEvent(QInputMethodEvent* event) override {
    event->accept();
    const std::u32string committed = ToU32(event->commitString());
    std::u32string kept;
    for (char32_t c : committed) {
      char32_t key = c;
      if (Owner->FilterKey(key) && key >= 32) kept.push_back(key);
    }
    // A read-only field takes no composed text, as it takes no typed key: a dead key, a
    // compose sequence or an input method's commit changes nothing there.
    if (isReadOnly()) return;
    const bool deletesOnly = committed.empty() && event->replacementLength() > 0;
    if (kept.empty() && !deletesOnly) return;
    // The commit replaces the selection, then the range that the input method names around the
    // caret; the length limit refuses it whole before anything is touched, and one that leaves
    // the text as it was changes nothing.
    QString after = text();
    const auto [start, end] = SelectionOrCaret();
    after.remove(start, end - start);
    const int at = std::clamp(start + event->replacementStart(), 0, int(after.size()));
    after.remove(at, std::clamp(event->replacementLength(), 0, int(after.size()) - at));
    after.insert(at, FromU32(kept));
    if (after == text()) {
      setCursorPosition(at + int(kept.size()));
      return;
    }
    if (!Takes(after)) return;
    QInputMethodEvent typed;
    typed.setCommitString(FromU32(kept), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&typed);
  }

  // A drop puts the dropped text in at the drop point, as a paste there would, with no key
  // filter. One that the length limit would refuse, or any drop on a read-only field, is
  // refused before it is accepted, so that its source is never told that the text was taken
  // (a source that moves its text would then delete it). The field starts no drags of its own.
  bool DropFits(const QDropEvent* event) {
    const QString dropped = event->mimeData()->text();
    if (isReadOnly() || dropped.isNull()) return false;
    QString after = text();
    after.insert(cursorPositionAt(event->position().toPoint()), dropped);
    int position = 0;
    return validator()->validate(after, position) != QValidator::Invalid;
  }
  static void Refuse(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
  }
  void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (DropFits(event)) return QLineEdit::dragMoveEvent(event);
    Refuse(event);
  }
  void dropEvent(QDropEvent* event) override {
    if (DropFits(event)) return QLineEdit::dropEvent(event);
    Refuse(event);
  }

  friend bool ReplaceAsTheUser(QLineEdit* widget, int start, int end, const QString& text);

  static QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (auto* edit = dynamic_cast<TEditWidget*>(object)) return NewEditAccessible(edit, edit->Owner);
    return nullptr;
  }
};

bool ReplaceAsTheUser(QLineEdit* widget, int start, int end, const QString& text) {
  return static_cast<TEditWidget*>(widget)->Replace({start, end}, text);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new TNativeControl(new TEditWidget(this))) {
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
  FWidth = 121;
  FHeight = 21;
}

void TEdit::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  if (auto* edit = static_cast<QLineEdit*>(FNative->Widget)) {
    // The widget reports this write back as a change; it then equals the stored text and is
    // not raised a second time.
    const QString shown = QString::fromStdString(text);
    edit->setText(shown);
  }
  Raise(OnChange);
}

void TEdit::ApplyMaxLength() { static_cast<TEditWidget*>(FNative->Widget)->LimitChanged(); }

void TEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  static_cast<QLineEdit*>(FNative->Widget)->setReadOnly(value);
}

void TEdit::SetInvalidEntry(bool value) {
  if (FInvalidEntry == value) return;
  FInvalidEntry = value;
  NotifyInvalidEntryChanged(static_cast<QLineEdit*>(FNative->Widget));
}

void TEdit::AdjustSize() {
  // The field is one line of its font high, plus the border and margins around it.
  if (!FAutoSize) return;
  const QFontMetrics metrics(ToQFont(FFont));
  SetBounds(FLeft, FTop, FWidth, metrics.height() + 8);
}

void TEdit::Loaded() {
  TWinControl::Loaded();
  // The framed field takes its frame's caption as its name for assistive technology.
  if (auto* box = dynamic_cast<TGroupBox*>(FParent); box && FNative->Widget->accessibleName().isEmpty())
    FNative->Widget->setAccessibleName(QString::fromStdString(box->Caption()));
}

void TEdit::ApplyColor() {
  if (!FNative->Widget) return;
  QPalette palette = FNative->Widget->palette();
  palette.setColor(QPalette::Base, ToQColor(Color()));
  FNative->Widget->setPalette(palette);
}
