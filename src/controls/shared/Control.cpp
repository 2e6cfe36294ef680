// What controls do the same way on every desktop: their fonts, colours and hints and how they
// pass from parent to child, their bounds and their place among their parent's children, the
// tab order, and their published properties. The native windows are the backend's.

#include "controls/Control.h"

#include <algorithm>

#include "controls/PopupMenu.h"
#include "controls/core/Events.h"

// The setters of the font compare before they store, so writing a value the font already has
// neither reapplies anything nor clears the control's FParentFont.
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

// Takes over the four values but not FControl, and does not call Changed: the receiving font stays
// with its own control, whose FParentFont is left as it was, and nothing is reapplied until the
// caller sees to it.
void TFont::Copy(const TFont& other) {
  FName = other.FName;
  FHeight = other.FHeight;
  FColor = other.FColor;
  FStyle = other.FStyle;
}

void TFont::Changed() {
  // A font that belongs to no control only holds its values.
  if (!FControl) return;
  // Writing an own font property makes the font the control's own.
  FControl->FParentFont = false;
  FControl->FontChanged();
}

// The control leaves the old parent's list before it joins the new one's, so it is never in both.
// Only then is the native side attached, and after that the looks, bounds and visibility are
// applied again under the new parent. A null parent just takes the control out and leaves its
// anchor distances as they were.
void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  FParent = parent;
  if (FParent) FParent->InsertControl(this);
  AttachNative();
  ParentChanged();
  ApplyGeometry();
  ApplyVisible();
  if (FParent && !Loading()) UpdateAnchorRules();
}

// Negative sizes are stored as 0, and the comparison comes after that: a width of -3 on a control
// that is already 0 wide counts as no change. The early return also spares the native window and
// the anchor distances when nothing moves.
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

void TControl::SetAlign(TAlign align) {
  if (FAlign == align) return;
  FAlign = align;
  // All the parent's children are laid out again, not just this one, because the room one aligned
  // child takes decides what is left for the others.
  if (FParent && !Loading()) FParent->AlignControls();
}

// There is no test for an equal value: setting the same anchors again takes the distances afresh
// from the present bounds.
void TControl::SetAnchors(TAnchors anchors) {
  FAnchors = anchors;
  if (!Loading()) UpdateAnchorRules();
}

void TControl::SetParentFont(bool value) {
  if (FParentFont == value) return;
  FParentFont = value;
  FontChanged();
}

// The colour is looked up through the parents on each call, not copied down. FColor keeps the
// control's own colour meanwhile, so it shows again once ParentColor is turned off, and it also
// serves a control that has no parent.
TColor TControl::Color() const {
  if (FParentColor && FParent) return FParent->Color();
  return FColor;
}

// Writing a colour always ends the following of the parent, even when the value equals the stored
// one, so there is no early return here.
void TControl::SetColor(TColor color) {
  FColor = color;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  ColorChanged();
}

// While a form is being read, fonts, colours and hints are only stored: the form applies them
// once, to every control, when it has been read whole.
void TControl::FontChanged() {
  if (Loading()) return;
  ApplyFont();
  // This comes after ApplyFont because a size fitted to the text depends on the font.
  AdjustSize();
  // A child with its own font ends the pass for its whole branch: controls below it that follow
  // their parent follow that child, whose font has not changed.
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
  // Every child is visited, whether or not it follows its parent's ShowHint; for one that does
  // not, its hint is merely applied again.
  ForEachChild([](TControl& child) { child.UpdateHint(); });
}

void TControl::ParentChanged() {
  FontChanged();
  ColorChanged();
  UpdateHint();
}

// Unlike FontChanged and its companions, this neither stops while loading nor looks at the parent
// flags, so it reaches every control below and makes up for what was only stored during reading.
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

// A control that follows its parent but has none shows no hint, whatever FShowHint says.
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

void TControl::SetText(const std::string& text) {
  if (text == FText) return;
  FText = text;
  if (!Loading()) AdjustSize();
}

void TControl::Raise(const TNotifyEvent& event) {
  // Setters that run while a form is being read therefore raise no events.
  if (Loading()) return;
  CallEvent(event, this);
}

// Children still listed after DestroyComponents are not deleted here, only released. FParent is
// cleared directly because SetParent would call RemoveControl and change FControls during the
// loop; left set, it would make a later SetParent call into a destroyed parent.
TWinControl::~TWinControl() {
  DestroyComponents();
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

void TWinControl::InsertControl(TControl* control) {
  // Until a tab order is given, windowed children take theirs in creation order.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->FTabOrder < 0) {
    // The control is not in the list yet, so it does not count itself: beside two edit fields and
    // a label it gets 2. One that already has an order keeps it when it moves to another parent.
    int count = 0;
    for (TControl* c : FControls) count += dynamic_cast<TWinControl*>(c) != nullptr;
    w->FTabOrder = count;
  }
  FControls.push_back(control);
}

// The remaining children keep their order, which decides between equal tab orders. A control that
// is not in the list changes nothing.
void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TWinControl::SetTabOrder(int order) { FTabOrder = order; }

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const int oldWidth = FWidth, oldHeight = FHeight;
  TControl::SetBounds(left, top, width, height);
  // The stored sizes are compared, after negative ones have become 0. A mere move needs no new
  // layout, since the children's positions are relative to this control.
  if ((FWidth != oldWidth || FHeight != oldHeight) && !Loading()) AlignControls();
}

// Goes depth first: a container comes before its own children, and one that is no tab stop itself
// still has its children collected.
void TWinControl::CollectTabStops(std::vector<TWinControl*>& stops) const {
  std::vector<TWinControl*> children;
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
  // Siblings may share a tab order, and a stable sort then keeps them as they were inserted: A, B
  // and C with orders 1, 0 and 1 come out as B, A, C.
  std::stable_sort(children.begin(), children.end(),
                   [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (TWinControl* w : children) {
    if (w->TabStop()) stops.push_back(w);
    w->CollectTabStops(stops);
  }
}

namespace {

// This table serves both Color and Font.Color, so a name added here is accepted for both.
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

// The range starts at 0, so a description cannot give the negative value by which InsertControl
// recognises a control without a tab order.
void TWinControl::Publish(TClassRegistry& registry) {
  TPublishing<TWinControl>(registry, TControl::ClassName, TClassRole::Control)
      .Integer("TabOrder", 0, 10000, &TWinControl::SetTabOrder);
}
