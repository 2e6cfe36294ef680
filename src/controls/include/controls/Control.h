#pragma once
// Controls: components with a place on the screen. A TControl owns exactly one native window of
// the backend (its TNativeControl, which each backend defines privately) and is the only code
// that touches it; a TWinControl holds child controls and lays them out itself, from their
// Left/Top/Width/Height, Align and Anchors, whenever its client area changes size (the rules are
// in controls/core/Layout.h). What a form may use is public here; what the backend calls back
// and what only the layer's own classes call is not. This header is the same for every backend
// and names no toolkit type.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/core/ClassInfo.h"
#include "controls/core/Component.h"
#include "controls/core/Layout.h"

struct TNativeControl;
class TControl;
class TWinControl;
class TForm;
class TPopupMenu;
class TWidgetWatch;

// A colour: 0x00BBGGRR for a fixed colour, or 0x80000000 plus a system colour index, which is
// taken from the desktop's palette when it is drawn.
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clWindow = 0x80000005;
inline constexpr TColor clWindowText = 0x80000008;
inline constexpr TColor clBtnFace = 0x8000000F;
inline constexpr TColor clBtnText = 0x80000012;
inline constexpr TColor clHighlight = 0x8000000D;
inline constexpr TColor clHighlightText = 0x8000000E;
inline constexpr TColor clInfoBk = 0x80000018;
inline constexpr TColor clInfoText = 0x80000017;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

enum class TCursor { crDefault, crArrow, crHandPoint, crIBeam };
using enum TCursor;

// The face that stands in for the stored form font on this desktop.
inline constexpr const char* DefaultFontName = "DejaVu Sans Condensed";

class TFont {
 public:
  explicit TFont(TControl* control) : FControl(control) {}

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  // Negative: character height in pixels; positive: cell height. Kept as stored.
  int Height() const { return FHeight; }
  void SetHeight(int height);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style);

 private:
  friend class TControl;
  // Takes the other font's properties without making the font the control's own.
  void Copy(const TFont& other);
  void Changed();

  TControl* FControl;
  std::string FName = DefaultFontName;
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
};

class TControl : public TComponent {
 public:
  static constexpr const char* ClassName = "TControl";
  ~TControl() override;

  // The backend's window of this control, opaque outside the backend; null once the window
  // has been destroyed.
  TNativeControl* Native() const { return FNative; }

  void SetName(const std::string& name) override;

  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* parent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors anchors);

  // The font the control draws with. While ParentFont is on it is a copy of the parent's,
  // kept up to date; writing any of its properties makes it the control's own.
  TFont* Font() { return &FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);

  TColor Color() const;
  void SetColor(TColor color);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  bool ShowHint() const;  // the effective setting, from the parent while ParentShowHint is on
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);

  // The name that assistive technology gives the control, for one that shows no caption of its
  // own, such as a list.
  const std::string& AccessibleName() const { return FAccessibleName; }
  void SetAccessibleName(const std::string& name);

  bool Visible() const { return FVisible; }
  bool Enabled() const { return FEnabled; }

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor cursor);

  // Text and Caption are one property under two names, as in edit fields and labels alike.
  virtual std::string Text() const { return FText; }
  virtual void SetText(const std::string& text);
  std::string Caption() const { return Text(); }
  void SetCaption(const std::string& caption) { SetText(caption); }

  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  TNotifyEvent OnClick;

  void Loaded() override;

  // TControl's published properties, for the class registry.
  static void Publish(TClassRegistry& registry);

 protected:
  // Takes over native, the window that the backend made for the control.
  TControl(TComponent* owner, TNativeControl* native);

  // Calls a handler through the protected dispatch; nothing while the form is being read.
  void Raise(const TNotifyEvent& event);

  // Multiplies the stored position and size, and an own font, by m / d.
  virtual void ChangeScale(int m, int d);
  // Labels fit their captions and edit fields their font; other controls keep their size.
  virtual void AdjustSize() {}
  // Remembers the distances to the parent's edges that Anchors keep.
  void UpdateAnchorRules();
  // Moves or sizes the control for its parent's new client size, as its Anchors say.
  void AnchorTo(int parentWidth, int parentHeight);

  // Calls f for each child control, in the order they were made; a plain control has none.
  template <class F>
  void ForEachChild(F f) const;
  // Calls f for every control below this one, each before its own children.
  template <class F>
  void ForEachDescendant(F f) const;

  // Apply the font, colour or hint to the widget, and pass the change on to the children that
  // take theirs from this control.
  void FontChanged();
  void ColorChanged();
  void UpdateHint();
  // Takes the font, colour and hint setting that now follow from the parent.
  void ParentChanged();
  // Applies font, colour and hint to this control and all below it, each once.
  void ApplyLooks();
  // Put this control's own font, colour or hint on its widget, nothing more.
  void ApplyFont();
  virtual void ApplyColor();
  void ApplyHint();
  void ApplyGeometry();
  // Puts the native window into the parent's client window, or takes it out without a parent.
  void AttachNative();
  // Shows the native window when the control is visible and has a parent, else hides it.
  void ApplyVisible();

  TNativeControl* FNative = nullptr;
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors = akLeft | akTop;
  controls::TAnchorRules FAnchorRules;
  bool FAnchorRulesValid = false;
  TFont FFont;
  bool FParentFont = true;
  TColor FColor = clBtnFace;
  bool FParentColor = true;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  std::string FAccessibleName;
  bool FVisible = true;
  bool FEnabled = true;
  TCursor FCursor = crDefault;
  std::string FText;
  TPopupMenu* FPopupMenu = nullptr;

 private:
  friend class TFont;
  friend class TWinControl;
  friend class TForm;
  friend class TWidgetWatch;
  friend struct TNativeControl;
};

class TWinControl : public TControl {
 public:
  static constexpr const char* ClassName = "TWinControl";
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(index); }

  virtual int ClientWidth() const { return FWidth; }
  virtual int ClientHeight() const { return FHeight; }

  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int order);
  bool TabStop() const { return FTabStop; }
  void SetFocus();

  void SetBounds(int left, int top, int width, int height) override;

  static void Publish(TClassRegistry& registry);

 protected:
  TWinControl(TComponent* owner, TNativeControl* native);
  void SetTabStop(bool value);

  // Places the aligned children (top, then bottom, then client) and the anchored ones.
  virtual void AlignControls();
  void ChangeScale(int m, int d) override;
  // The tab stops of this control and its children, depth first, each level in tab order.
  void CollectTabStops(std::vector<TWinControl*>& stops) const;

 private:
  friend class TControl;
  friend class TForm;
  friend struct TNativeControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  std::vector<TControl*> FControls;
  bool FAligning = false;  // the children are being placed by alignment and anchors
  int FTabOrder = -1;
  bool FTabStop = false;
};

template <class F>
void TControl::ForEachChild(F f) const {
  if (const auto* container = dynamic_cast<const TWinControl*>(this))
    for (TControl* child : container->FControls) f(*child);
}

template <class F>
void TControl::ForEachDescendant(F f) const {
  ForEachChild([&](TControl& child) {
    f(child);
    child.ForEachDescendant(f);
  });
}

// Creates a control of class C owned by owner, inside enclosing when that is a container: how
// the class registry creates the controls that a form description names.
template <class C>
TComponent* CreateControl(TComponent* owner, TComponent* enclosing) {
  auto* control = new C(owner);
  if (auto* container = dynamic_cast<TWinControl*>(enclosing)) control->SetParent(container);
  return control;
}
