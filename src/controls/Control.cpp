/*
 * Binds controls to Qt widgets: a setter stores its value in the control and then passes it to the
 * widget if there is one. Font, colour and hint visibility can come from the parent, so a change
 * runs down the tree to the children that inherit it. While Loading() holds, these are only
 * stored, and ApplyLooks later applies them to a whole subtree. Parents and children hold plain
 * pointers to each other, which the destructors undo, and TWidgetWatch clears FWidget when Qt
 * destroys the widget first. The Publish functions register the setters under property names.
 */
#include "Control.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "Events.h"
#include "PopupMenu.h"
#include "Toolkit.h"

// Like the other font setters, acts only on a real change: writing the value the font already has
// neither reapplies it nor ends ParentFont.
void TFont::SetName(const std::string& name) {
  if (FName != name) {
    FName = name;
    Changed();
  }
}
void TFont::SetHeight(int height) {
  if (FHeight != height) {
    FHeight = height;
    Changed();
  }
}
void TFont::SetColor(TColor color) {
  if (FColor != color) {
    FColor = color;
    Changed();
  }
}
void TFont::SetStyle(TFontStyles style) {
  if (FStyle != style) {
    FStyle = style;
    Changed();
  }
}

// Writes the fields directly. ApplyFont uses this to take over the parent's font, and going
// through the setters would call Changed, which clears FParentFont and starts another round of
// FontChanged.
void TFont::Copy(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FColor = other.FColor;
  FStyle = other.FStyle;
}

void TFont::Changed() {
  // A font that belongs to no control just holds values. For the others the flag must fall before
  // FontChanged, or ApplyFont would overwrite the new value with the parent's font.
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
  // Runs while the widget is already being destroyed, so it only drops the control's pointers and
  // does not touch the widget. Owner is null when the control itself deletes the widget.
  ~TWidgetWatch() override {
    if (!Owner) return;
    Owner->FWidget = nullptr;
    Owner->FWidgetWatch = nullptr;
  }
  TControl* Owner;
};

// The control owns the widget from here on, and it must not be null. Delete-on-close is turned off
// so that closing a window does not destroy a widget the control still uses.
TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), FWidget(widget), FFont(this) {
  FWidgetWatch = new TWidgetWatch(this, FWidget);
  FWidget->setAttribute(Qt::WA_DeleteOnClose, false);
}

// The order matters: owned components go first, then the control leaves its parent's list, then
// the widget is deleted. FParent is already null if the parent was destroyed earlier.
TControl::~TControl() {
  DestroyComponents();
  if (FParent) FParent->RemoveControl(this);
  if (FWidget) {
    QWidget* w = FWidget;
    // Both links are cut before the delete, so the watch, which dies with the widget, does not
    // write into a control that is itself being destroyed.
    FWidget = nullptr;
    static_cast<TWidgetWatch*>(FWidgetWatch)->Owner = nullptr;
    delete w;
  }
}

void TControl::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (FWidget) FWidget->setObjectName(QString::fromStdString(name));
}

// Moves the control between the parents' lists and its widget between theirs. Inherited looks are
// worked out afresh because they may differ under the new parent.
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
  ParentChanged();
  ApplyGeometry();
  // Qt hides a widget when its parent changes, so visibility is set again. Without a parent it
  // stays hidden; shown, it would become a window of its own.
  FWidget->setVisible(FVisible && FParent);
  if (FParent && !Loading()) UpdateAnchorRules();
}

// Negative sizes become 0 before the comparison, so asking for a width of -5 on a control that is
// already 0 wide and otherwise in place does nothing.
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

// Without a parent the bounds are only stored; SetParent calls this again once there is one.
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

// Switching on copies the parent's font through FontChanged. Switching off keeps the values copied
// last, so the look does not jump.
void TControl::SetParentFont(bool value) {
  if (FParentFont == value) return;
  FParentFont = value;
  FontChanged();
}

// Climbs until it meets a control with a colour of its own or one without a parent. FColor keeps
// its own value meanwhile and counts again when ParentColor is switched off.
TColor TControl::Color() const {
  if (FParentColor && FParent) return FParent->Color();
  return FColor;
}

void TControl::SetColor(TColor color) {
  FColor = color;
  // Must precede ColorChanged: Color() would otherwise still answer with the parent's colour.
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  ColorChanged();
}

void TControl::ApplyFont() {
  // Copies before the widget test, so children can inherit the right values from a control whose
  // widget is gone. The parent's own font must be up to date by then, which is why changes travel
  // from the top down.
  if (FParentFont && FParent) FFont.Copy(FParent->FFont);
  if (!FWidget) return;
  FWidget->setFont(ToQFont(FFont));
  QPalette palette = FWidget->palette();
  const QColor text = ToQColor(FFont.Color());
  // Both roles are set because Qt labels draw with WindowText, while edit fields and item views
  // draw with Text.
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  FWidget->setPalette(palette);
}

void TControl::ApplyColor() {
  if (!FWidget) return;
  QPalette palette = FWidget->palette();
  palette.setColor(QPalette::Window, ToQColor(Color()));
  FWidget->setPalette(palette);
}

void TControl::ApplyHint() {
  if (!FWidget) return;
  // A hint shows after the pointer has rested for half a second (the application's style sets
  // that) and stays for two and a half seconds.
  const bool show = ShowHint() && !FHint.empty();
  // An empty string removes the tooltip, and a duration of -1 returns the timing to Qt.
  FWidget->setToolTip(show ? QString::fromStdString(FHint) : QString());
  FWidget->setToolTipDuration(show ? 2500 : -1);
}

// While a form is being read, fonts, colours and hints are only stored: the form applies them
// once, to every control, when it has been read whole.
void TControl::FontChanged() {
  if (Loading()) return;
  // The font goes in first so that AdjustSize works with the new one. Children with a font of
  // their own end the spread, and whatever inherits from them is unaffected.
  ApplyFont();
  AdjustSize();
  ForEachChild([](TControl& child) {
    if (child.FParentFont) child.FontChanged();
  });
}

void TControl::ColorChanged() {
  if (Loading()) return;
  ApplyColor();
  ForEachChild([](TControl& child) {
    if (child.FParentColor) child.ColorChanged();
  });
}

void TControl::UpdateHint() {
  if (Loading()) return;
  ApplyHint();
  // Goes to all children without a test, unlike fonts and colours; one with its own ShowHint
  // simply gets the same tooltip again.
  ForEachChild([](TControl& child) { child.UpdateHint(); });
}

void TControl::ParentChanged() {
  FontChanged();
  ColorChanged();
  UpdateHint();
}

// Does not look at Loading() and does not adjust sizes. A control comes before its children
// because ApplyFont copies from the parent.
void TControl::ApplyLooks() {
  ApplyFont();
  ApplyColor();
  ApplyHint();
  ForEachChild([](TControl& child) { child.ApplyLooks(); });
}

void TControl::SetHint(const std::string& hint) {
  FHint = hint;
  UpdateHint();
}

// The nearest ancestor with its own setting decides. If the chain ends at a control that inherits
// but has no parent, the answer is false.
bool TControl::ShowHint() const {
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

void TControl::SetAccessibleName(const std::string& name) {
  FAccessibleName = name;
  if (FWidget) FWidget->setAccessibleName(QString::fromStdString(name));
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!FWidget) return;
  switch (cursor) {
    case crHandPoint:
      FWidget->setCursor(Qt::PointingHandCursor);
      break;
    case crIBeam:
      FWidget->setCursor(Qt::IBeamCursor);
      break;
    case crArrow:
      FWidget->setCursor(Qt::ArrowCursor);
      break;
    case crDefault:
      // Unsetting lets the widget show its parent's cursor, which setting an arrow would prevent.
      FWidget->unsetCursor();
      break;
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
    // The menu is looked up at each event, so setting it to null turns the filter off without
    // removing it, and the event goes on to the widget.
    if (!Owner->PopupMenu()) return false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Shift must be the only modifier apart from the keypad flag, so Ctrl+Shift+F10 passes
      // through to the widget.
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
  // One filter serves the control for good. Later calls only replace FPopupMenu, which the filter
  // reads through its owner.
  if (!FWidget || FPopupFilter) return;
  auto* filter = new TPopupMenuFilter(this, FWidget);
  FPopupFilter = filter;
  FWidget->installEventFilter(filter);
  // A list receives the pointer's requests on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(FWidget)) area->viewport()->installEventFilter(filter);
}

void TControl::Loaded() { ApplyGeometry(); }

void TControl::Raise(const TNotifyEvent& event) {
  // Events stay silent during loading, so setting properties from a form does not run handlers on
  // a half-built form.
  if (Loading()) return;
  CallEvent(event, this);
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

// Runs before the TControl destructor, while FControls still exists and owned controls can remove
// themselves from it. Controls that remain belong to other owners; clearing their FParent keeps
// them from calling back into this object later.
TWinControl::~TWinControl() {
  DestroyComponents();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

void TWinControl::InsertControl(TControl* control) {
  // Until a tab order is given, windowed children take theirs in creation order.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->FTabOrder < 0) {
    // Counts the windowed children present: after two buttons and one child that is not a
    // TWinControl, the next windowed child gets 2. Removing a child does not renumber the rest.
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
  // Compares the stored sizes after the base call, since that may clamp them or change nothing. A
  // mere move does not lay the children out again.
  if ((FWidth != oldWidth || FHeight != oldHeight) && !Loading()) AlignControls();
}

// Walks depth first, a control before its own children. Equal tab orders keep creation order
// through the stable sort. A control that is no stop is still entered: a panel with order 0
// holding A and B, followed by a button with order 1, gives A, B, button.
void TWinControl::CollectTabStops(std::vector<TWinControl*>& stops) const {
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

namespace {

// Serves both Color and Font.Color in Publish, so a name added here becomes known to both.
const TNamedValues<TColor> ColorNames = {{"clBlack", clBlack},
                                         {"clBlue", clBlue},
                                         {"clBtnFace", clBtnFace},
                                         {"clBtnText", clBtnText},
                                         {"clGreen", clGreen},
                                         {"clHighlight", clHighlight},
                                         {"clHighlightText", clHighlightText},
                                         {"clInfoBk", clInfoBk},
                                         {"clInfoText", clInfoText},
                                         {"clRed", clRed},
                                         {"clWhite", clWhite},
                                         {"clWindow", clWindow},
                                         {"clWindowText", clWindowText}};
const TNamedValues<TAlign> AlignNames = {{"alNone", alNone}, {"alTop", alTop},     {"alBottom", alBottom},
                                         {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}};
const TNamedValues<unsigned> AnchorNames = {
    {"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
const TNamedValues<unsigned> StyleNames = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
const TNamedValues<TCursor> CursorNames = {
    {"crDefault", crDefault}, {"crArrow", crArrow}, {"crHandPoint", crHandPoint}, {"crIBeam", crIBeam}};

}  // namespace

// Registers setters and not fields, so published values pass through the same checks as calls from
// code. The font entries need lambdas because their setters belong to the TFont object; a changed
// font value therefore also ends ParentFont.
void TControl::Publish(TClassRegistry& registry) {
  TPublishing<TControl>(registry, nullptr, TClassRole::Control)
      .Integer("Left", -100000, 100000, &TControl::SetLeft)
      .Integer("Top", -100000, 100000, &TControl::SetTop)
      .Integer("Width", -100000, 100000, &TControl::SetWidth)
      .Integer("Height", -100000, 100000, &TControl::SetHeight)
      .Enumeration("Align", AlignNames, &TControl::SetAlign)
      .Set("Anchors", AnchorNames, &TControl::SetAnchors)
      .String("Caption", &TControl::SetCaption)
      .Color("Color", ColorNames, &TControl::SetColor)
      .Boolean("ParentColor", &TControl::SetParentColor)
      .Boolean("ParentFont", &TControl::SetParentFont)
      .String("Hint", &TControl::SetHint)
      .Boolean("ShowHint", &TControl::SetShowHint)
      .Boolean("ParentShowHint", &TControl::SetParentShowHint)
      .String("AccessibleName", &TControl::SetAccessibleName)
      .Enumeration("Cursor", CursorNames, &TControl::SetCursor)
      .Reference<TPopupMenu>("PopupMenu", &TControl::SetPopupMenu)
      .Event("OnClick", &TControl::OnClick)
      .String("Font.Name", [](TControl& c, const std::string& name) { c.Font()->SetName(name); })
      .Integer("Font.Height", -1000, 1000, [](TControl& c, int height) { c.Font()->SetHeight(height); })
      .Color("Font.Color", ColorNames, [](TControl& c, TColor color) { c.Font()->SetColor(color); })
      .Set("Font.Style", StyleNames, [](TControl& c, TFontStyles style) { c.Font()->SetStyle(style); });
}

// Names TControl as its base class and adds only the property that windowed controls have on top.
void TWinControl::Publish(TClassRegistry& registry) {
  TPublishing<TWinControl>(registry, TControl::ClassName, TClassRole::Control)
      .Integer("TabOrder", 0, 10000, &TWinControl::SetTabOrder);
}
