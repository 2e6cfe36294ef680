#include "controls/Edit.h"

#include <QAccessible>
#include <QDropEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>
#include <algorithm>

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
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { Owner->UserChangedText(text.toStdString()); });
  }
  TEdit* Owner;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const std::u32string typed = TypedCharacters(event);
    if (typed.empty()) {
      // A character typed with Alt is no character of the field: nothing goes in and no handler
      // runs, and the key goes on to the window as a command.
      if ((event->modifiers() & Qt::AltModifier) && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->ignore();
        return;
      }
      return QLineEdit::keyPressEvent(event);
    }
    std::u32string kept;
    for (char32_t c : typed) {
      char32_t key = c;
      if (Owner->FilterKey(key)) kept.push_back(key);
    }
    // A plain printable character goes straight in, as typing it would put it: the toolkit's
    // search for a matching shortcut among the editing keys can never match it. Anything else
    // that the filter let through unchanged takes the toolkit's own way.
    const bool plain = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier));
    const bool typesText = plain && typed.size() == 1 && typed[0] >= 32;
    if (kept == typed && typed == U"\b" && event->key() != Qt::Key_Backspace) {
      // Ctrl+H types a backspace like the Backspace key, which the toolkit does not know.
      event->accept();
      if (!isReadOnly()) backspace();
      return;
    }
    if (kept == typed && !typesText) return QLineEdit::keyPressEvent(event);
    event->accept();
    // What is left: the character itself, nothing (refused), or one the filter put in its place.
    std::u32string printable;
    for (char32_t c : kept)
      if (c >= 32) printable.push_back(c);
    if (!printable.empty() && !isReadOnly()) insert(FromU32(printable));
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
    const bool deletesOnly = committed.empty() && event->replacementLength() > 0;
    if (kept.empty() && !deletesOnly) return;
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

  static QAccessibleInterface* AccessibleFactory(const QString&, QObject* object) {
    if (auto* edit = dynamic_cast<TEditWidget*>(object)) return NewEditAccessible(edit, edit->Owner);
    return nullptr;
  }
};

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
    FWrittenLength = static_cast<int>(shown.toUcs4().size());
    edit->setText(shown);
  }
  Raise(OnChange);
}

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
