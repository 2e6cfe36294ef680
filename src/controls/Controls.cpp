/*
 * Implements the controls' shared behaviour over Qt widgets, with the helpers for colours, scaling
 * and event calls. Setters store a value and pass it to the widget; fonts, colours and hints then
 * run down to the children unless a form is loading. Layout starts when a TWinControl changes
 * size: AlignControls places the aligned children and then moves the anchored ones by the
 * distances kept in FAnchorRules. FAligning is up meanwhile, so that SetBounds does not take the
 * layout's own moves for new distances. Parents must be updated before children, since children
 * copy from them.
 */
#include "Controls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Forms.h"
#include "Menus.h"
#include "SysUtils.h"

QColor ColorToQColor(TColor color) {
  // The top bit marks a system colour, which is looked up in the application's palette at the time
  // of the call. Widgets coloured earlier keep the old value until the colour is applied again.
  if (color & 0x80000000u) {
    const QPalette palette = QApplication::palette();
    switch (color) {
      case clWindow: return palette.color(QPalette::Base);
      case clWindowText: return palette.color(QPalette::Text);
      // The names cross over: Qt's Window role is the general background of dialogs and so serves
      // clBtnFace, while the background of fields is Base.
      case clBtnFace: return palette.color(QPalette::Window);
      case clBtnText: return palette.color(QPalette::ButtonText);
      case clHighlight: return palette.color(QPalette::Highlight);
      case clHighlightText: return palette.color(QPalette::HighlightedText);
      case clInfoBk: return palette.color(QPalette::ToolTipBase);
      case clInfoText: return palette.color(QPalette::ToolTipText);
      default: return palette.color(QPalette::WindowText);
    }
  }
  // Red sits in the lowest byte, the reverse of the usual RRGGBB notation: 0x00FF8000 gives red 0,
  // green 128 and blue 255.
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Computes a * b / c rounded to the nearest whole number, with halves going away from zero: 5 * 1
// / 2 gives 3 and -5 * 1 / 2 gives -3. A zero divisor gives -1, which a caller cannot tell from a
// real result of -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits because two int factors can exceed the range of int before
  // the division brings the value down.
  const long long p = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  // Works on magnitudes and puts the sign back afterwards. Integer division cuts towards zero, so
  // adding half to a negative product directly would round the wrong way.
  long long q = ((p < 0) != (c < 0)) ? -((std::llabs(p) + half) / std::llabs(c)) : (std::llabs(p) + half) / std::llabs(c);
  return static_cast<int>(q);
}

// Before the Application object exists the call runs bare, and an exception from it reaches the
// caller.
bool ProtectedCall(const std::function<void()>& call) {
  if (Application) return Application->Protect(call);
  call();
  return true;
}

void CallEvent(const TNotifyEvent& handler, TObject* sender) {
  if (!handler) return;
  TNotifyEvent call = handler;  // the handler may detach or replace the slot while it runs
  ProtectedCall([&] { call(sender); });
}

void TFont::SetName(const std::string& name) { if (FName != name) { FName = name; Changed(); } }
void TFont::SetHeight(int height) { if (FHeight != height) { FHeight = height; Changed(); } }
void TFont::SetColor(TColor color) { if (FColor != color) { FColor = color; Changed(); } }
void TFont::SetStyle(TFontStyles style) { if (FStyle != style) { FStyle = style; Changed(); } }

// The sign of the height is dropped: -13 and 13 both give 13 pixels. A height of 0 becomes 1,
// because Qt accepts only positive pixel sizes.
QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(FName));
  // A negative height is the character height in pixels, which Qt calls the pixel size; the
  // line is then a few pixels higher.
  font.setPixelSize(std::max(1, std::abs(FHeight)));
  font.setBold(FStyle & fsBold);
  font.setItalic(FStyle & fsItalic);
  font.setUnderline(FStyle & fsUnderline);
  font.setStrikeOut(FStyle & fsStrikeOut);
  // Tells Qt which kind of font to fall back on when the named family is not installed.
  font.setStyleHint(QFont::SansSerif);
  return font;
}

// Bypasses the setters, because ApplyFont calls this to inherit; a call of Changed from here would
// end the very inheritance it serves.
void TFont::Copy(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FColor = other.FColor;
  FStyle = other.FStyle;
  FCharset = other.FCharset;
}

void TFont::Changed() {
  // Without a control there is nothing to update. Otherwise clearing FParentFont first keeps
  // ApplyFont from replacing the new value with the parent's.
  if (!FControl) return;
  // Writing an own font property makes the font the control's own.
  FControl->FParentFont = false;
  FControl->FontChanged();
}

// Lives as a child of a control's widget: when the toolkit destroys the widget along with its
// parent, the control hears of it and stops using the widget.
class TWidgetWatch : public QObject {
 public:
  TWidgetWatch(TControl* owner, QObject* widget) : QObject(widget), Owner(owner) {}
  ~TWidgetWatch() override {
    // Owner is null when the control is deleting the widget itself, so the control is told only of
    // a destruction that began on Qt's side.
    if (Owner) Owner->WidgetDestroyed();
  }
  TControl* Owner;
};

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), FWidget(widget), FFont(this) {
  FWidgetWatch = new TWidgetWatch(this, FWidget);
  FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
}

TControl::~TControl() {
  // Set before anything is torn down, so the mark already stands while the owned components are
  // destroyed.
  MarkDestroying();
  DestroyComponents();
  if (FParent) FParent->RemoveControl(this);
  if (FWidget) {
    QWidget* w = FWidget;
    // Forgetting the widget and silencing the watch come before the delete, because the delete
    // destroys the watch as well.
    FWidget = nullptr;
    static_cast<TWidgetWatch*>(FWidgetWatch)->Owner = nullptr;
    delete w;
  }
}

void TControl::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (FWidget) FWidget->setObjectName(QString::fromStdString(name));
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  if (FParent) {
    FParent->InsertControl(this);
    FWidget->setParent(FParent->ClientWidget());
  } else {
    FWidget->setParent(nullptr);
  }
  // Looks are refreshed first, since a new font can change the control's size through AdjustSize;
  // the bounds are applied after that.
  ParentChanged();
  ApplyGeometry();
  // Needed because Qt hides a widget on a change of parent. A control without a parent is kept
  // hidden so that it does not appear as a separate window.
  FWidget->setVisible(FVisible && FParent);
  if (FParent && !Loading()) UpdateAnchorRules();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  ApplyGeometry();
  // A move or resize from code sets new distances for the anchors to keep; one made by the
  // parent's layout follows them.
  if (FParent && !FParent->FAligning && !Loading()) UpdateAnchorRules();
}

void TControl::ApplyGeometry() {
  if (FWidget && FParent) FWidget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::SetAlign(TAlign align) {
  if (FAlign == align) return;
  FAlign = align;
  if (FParent && !Loading()) FParent->AlignControls();
}

void TControl::SetAnchors(TAnchors anchors) {
  FAnchors = anchors;
  if (!Loading()) UpdateAnchorRules();
}

// Records the control's place and its distances to the parent's far edges. In a parent 300 wide, a
// control at 200 with width 80 gets a Right of 20.
void TControl::UpdateAnchorRules() {
  if (!FParent) return;
  FAnchorRules.Left = FLeft;
  FAnchorRules.Top = FTop;
  FAnchorRules.Width = FWidth;
  FAnchorRules.Height = FHeight;
  FAnchorRules.Right = FParent->ClientWidth() - (FLeft + FWidth);
  FAnchorRules.Bottom = FParent->ClientHeight() - (FTop + FHeight);
  FAnchorRules.Valid = true;
}

// Starts from the recorded rules and not from the current bounds, so repeated resizing adds up no
// error. Recorded as left 200, width 80, right 20 and with the parent now 400 wide, akRight alone
// moves the control to 300, and akLeft with akRight stretches it to 180. Without akRight the
// horizontal place stays as it is.
void TControl::AnchorTo(int parentWidth, int parentHeight) {
  if (FAlign != alNone || !FAnchorRules.Valid) return;
  int left = FLeft, top = FTop, width = FWidth, height = FHeight;
  if ((FAnchors & akLeft) && (FAnchors & akRight)) {
    left = FAnchorRules.Left;
    // May come out negative in a small parent: at a width of 210 the example gives -10, which
    // SetBounds turns into 0. The rules are untouched, so at 300 the width is 80 again.
    width = parentWidth - FAnchorRules.Left - FAnchorRules.Right;
  } else if (FAnchors & akRight) {
    left = parentWidth - FAnchorRules.Right - FAnchorRules.Width;
  }
  if ((FAnchors & akTop) && (FAnchors & akBottom)) {
    top = FAnchorRules.Top;
    height = parentHeight - FAnchorRules.Top - FAnchorRules.Bottom;
  } else if (FAnchors & akBottom) {
    top = parentHeight - FAnchorRules.Bottom - FAnchorRules.Height;
  }
  // Meant to run while the parent has FAligning set; otherwise SetBounds would record the result
  // as new distances.
  SetBounds(left, top, width, height);
}

void TControl::SetParentFont(bool value) {
  if (FParentFont == value) return;
  FParentFont = value;
  FontChanged();
}

TColor TControl::Color() const {
  if (FParentColor && FParent) return FParent->Color();
  return FColor;
}

void TControl::SetColor(TColor color) {
  FColor = color;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  ColorChanged();
}

void TControl::ApplyFont() {
  // The copy overwrites the control's stored font, so the parent must have taken its own new font
  // first. It happens even without a widget, for the sake of the children.
  if (FParentFont && FParent) FFont.Copy(FParent->FFont);
  if (!FWidget) return;
  FWidget->setFont(FFont.ToQFont());
  QPalette palette = FWidget->palette();
  const QColor text = ColorToQColor(FFont.Color());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  FWidget->setPalette(palette);
}

void TControl::ApplyColor() {
  if (!FWidget) return;
  QPalette palette = FWidget->palette();
  palette.setColor(QPalette::Window, ColorToQColor(Color()));
  FWidget->setPalette(palette);
}

void TControl::ApplyHint() {
  if (!FWidget) return;
  // A hint shows after the pointer has rested for half a second (the application's style sets
  // that) and stays for two and a half seconds.
  const bool show = ShowHint() && !FHint.empty();
  FWidget->setToolTip(show ? QString::fromStdString(FHint) : QString());
  FWidget->setToolTipDuration(show ? 2500 : -1);
}

// While a form is being read, fonts, colours and hints are only stored: the form applies them
// once, to every control, when it has been read whole.
void TControl::FontChanged() {
  if (Loading()) return;
  // AdjustSize comes after the new font is in place. Only children that inherit are visited, so a
  // child with its own font shields everything below it.
  ApplyFont();
  AdjustSize();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i)
      if (win->Controls(i)->FParentFont) win->Controls(i)->FontChanged();
}

void TControl::ColorChanged() {
  if (Loading()) return;
  ApplyColor();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i)
      if (win->Controls(i)->FParentColor) win->Controls(i)->ColorChanged();
}

void TControl::UpdateHint() {
  if (Loading()) return;
  ApplyHint();
  // Children are not filtered here: a hint's visibility may be inherited from further up, and
  // reapplying an unchanged one does no more than set the same tooltip.
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->UpdateHint();
}

void TControl::ParentChanged() {
  FontChanged();
  ColorChanged();
  UpdateHint();
}

// Skips the Loading() test of the single-change paths and leaves sizes alone. The control itself
// goes first because its children copy its font.
void TControl::ApplyLooks() {
  ApplyFont();
  ApplyColor();
  ApplyHint();
  if (auto* win = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < win->ControlCount(); ++i) win->Controls(i)->ApplyLooks();
}

void TControl::SetHint(const std::string& hint) {
  FHint = hint;
  UpdateHint();
}

bool TControl::ShowHint() const {
  // Passes the question up until a control has its own setting; an inheriting control without a
  // parent shows no hints.
  if (FParentShowHint) return FParent ? FParent->ShowHint() : false;
  return FShowHint;
}

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
  UpdateHint();
}

void TControl::SetParentShowHint(bool value) {
  FParentShowHint = value;
  UpdateHint();
}

void TControl::SetVisible(bool visible) {
  FVisible = visible;
  // Without a parent the wish is only stored, and SetParent applies it later; showing the widget
  // now would open it as a window.
  if (FWidget && FParent) FWidget->setVisible(visible);
}

void TControl::SetEnabled(bool enabled) {
  FEnabled = enabled;
  if (FWidget) FWidget->setEnabled(enabled);
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!FWidget) return;
  switch (cursor) {
    case crHandPoint: FWidget->setCursor(Qt::PointingHandCursor); break;
    case crIBeam: FWidget->setCursor(Qt::IBeamCursor); break;
    case crArrow: FWidget->setCursor(Qt::ArrowCursor); break;
    case crDefault: FWidget->unsetCursor(); break;
  }
}

void TControl::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  if (!Loading()) AdjustSize();
}

namespace {

// Opens a control's context menu on its context-menu request: at the pointer for a click, at
// the control's top-left corner for the keyboard's request, which is the Menu key or Shift+F10.
class TPopupMenuFilter : public QObject {
 public:
  TPopupMenuFilter(TControl* owner, QObject* parent) : QObject(parent), Owner(owner) {}
  TControl* Owner;

  bool eventFilter(QObject*, QEvent* event) override {
    // Read afresh for each event, so a menu can be replaced or taken away without touching the
    // installed filter. Returning false lets the widget handle the event.
    if (!Owner->PopupMenu()) return false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Only the keypad flag is tolerated beside Shift, so F10 with Ctrl or Alt added is left to
      // the widget.
      if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
      const QPoint at = Owner->Handle()->mapToGlobal(QPoint(0, 0));
      Owner->PopupMenu()->Popup(at.x(), at.y());
      event->accept();
      return true;
    }
    if (event->type() != QEvent::ContextMenu) return false;
    const auto* request = static_cast<QContextMenuEvent*>(event);
    const QPoint at = request->reason() == QContextMenuEvent::Mouse ? request->globalPos()
                                                                    : Owner->Handle()->mapToGlobal(QPoint(0, 0));
    Owner->PopupMenu()->Popup(at.x(), at.y());
    event->accept();
    return true;
  }
};

}  // namespace

void TControl::SetPopupMenu(TPopupMenu* menu) {
  FPopupMenu = menu;
  // The filter is created once and stays with the widget; after that, storing FPopupMenu is
  // enough.
  if (!FWidget || FPopupFilter) return;
  auto* filter = new TPopupMenuFilter(this, FWidget);
  FPopupFilter = filter;
  FWidget->installEventFilter(filter);
  // A list receives the pointer's requests on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(FWidget)) area->viewport()->installEventFilter(filter);
}

// Writes the fields directly and not through SetBounds, so no layout runs on half-scaled values
// and the anchor distances are not taken again. From 96 to 120, a left of 10 becomes 13 and a font
// height of -11 becomes -14.
void TControl::ChangeScale(int m, int d) {
  FLeft = MulDiv(FLeft, m, d);
  FTop = MulDiv(FTop, m, d);
  FWidth = MulDiv(FWidth, m, d);
  FHeight = MulDiv(FHeight, m, d);
  // Only a font of the control's own is scaled. An inherited one comes from the parent already
  // scaled, and scaling it here too would apply the factor twice.
  if (!FParentFont) FFont.SetHeight(MulDiv(FFont.Height(), m, d));
  ApplyGeometry();
}

void TControl::Loaded() { ApplyGeometry(); }

void TControl::Raise(const TNotifyEvent& event) {
  if (Loading()) return;
  CallEvent(event, this);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

// The base destructor runs later, when FControls no longer exists, so the children are dealt with
// here. Those left over are owned elsewhere and lose their parent pointer, so that they do not
// call RemoveControl on a dead object.
TWinControl::~TWinControl() {
  MarkDestroying();
  DestroyComponents();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

void TWinControl::InsertControl(TControl* control) {
  // Until a tab order is given, windowed children take theirs in creation order.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->FTabOrder < 0) {
    // A given tab order of 0 or more is kept. Otherwise the child gets the number of windowed
    // children before it, so the first gets 0.
    int count = 0;
    for (TControl* c : FControls) count += dynamic_cast<TWinControl*>(c) != nullptr;
    w->FTabOrder = count;
  }
  FControls.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TWinControl::SetTabOrder(int order) { FTabOrder = order; }

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  if (FWidget) FWidget->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

void TWinControl::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const int oldWidth = FWidth, oldHeight = FHeight;
  TControl::SetBounds(left, top, width, height);
  // Judged by the stored sizes, which the base call may have clamped or left alone. Moving without
  // resizing needs no layout, as children are placed relative to this control.
  if ((FWidth != oldWidth || FHeight != oldHeight) && !Loading()) AlignControls();
}

// Works inwards from the edges. In a client area of 200 by 100, a top child 20 high takes the full
// width at y 0, a bottom child 10 high sits at y 90, a left child 50 wide fills y 20 to 90, and a
// client child gets x 50, y 20, width 150 and height 70. Hidden aligned children take no room.
void TWinControl::AlignControls() {
  FAligning = true;
  // Lowers the flag however the function is left, an exception included; were it to stay up, later
  // moves from code would not update the anchor distances.
  const TScopeExit done([this] { FAligning = false; });
  int top = 0, bottom = ClientHeight();
  const int width = ClientWidth();
  // Aligned children in creation order within each kind: the top ones stack downwards, the
  // bottom ones upwards, and a client-aligned one takes what is left between them.
  for (TControl* c : FControls)
    if (c->Align() == alTop && c->Visible()) {
      c->SetBounds(0, top, width, c->Height());
      // The height is read back after SetBounds, so the next child starts below what this one
      // really took.
      top += c->Height();
    }
  for (TControl* c : FControls)
    if (c->Align() == alBottom && c->Visible()) {
      bottom -= c->Height();
      // In a short parent the bottom children stop at the top stack: with 80 of 100 pixels used,
      // one 30 high is placed at 80 and not at 70.
      c->SetBounds(0, std::max(top, bottom), width, c->Height());
    }
  int left = 0, right = width;
  for (TControl* c : FControls)
    if (c->Align() == alLeft && c->Visible()) {
      c->SetBounds(left, top, c->Width(), std::max(0, bottom - top));
      left += c->Width();
    }
  for (TControl* c : FControls)
    if (c->Align() == alRight && c->Visible()) {
      right -= c->Width();
      c->SetBounds(right, top, c->Width(), std::max(0, bottom - top));
    }
  // Several client-aligned children all get the same rectangle and lie on top of one another.
  for (TControl* c : FControls)
    if (c->Align() == alClient && c->Visible())
      c->SetBounds(left, top, std::max(0, right - left), std::max(0, bottom - top));
  // Comes last but still under FAligning, so the moves follow the recorded distances and do not
  // replace them. AnchorTo passes over aligned children.
  for (TControl* c : FControls) c->AnchorTo(width, ClientHeight());
}

void TWinControl::ChangeScale(int m, int d) {
  TControl::ChangeScale(m, d);
  // The control's own font is scaled before its children are visited, so those that inherit it
  // pick up the new height.
  for (TControl* c : FControls) c->ChangeScale(m, d);
}

// Appends to stops in the order the Tab key is to follow: siblings by tab order, ties by creation,
// and a control ahead of its own children. A container that is no stop still contributes the stops
// inside it.
void TWinControl::CollectTabStops(std::vector<TWinControl*>& stops) {
  std::vector<TWinControl*> children;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
  std::stable_sort(children.begin(), children.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* w : children) {
    if (w->TabStop()) stops.push_back(w);
    w->CollectTabStops(stops);
  }
}
