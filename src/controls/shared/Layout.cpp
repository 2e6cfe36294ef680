// Where each control goes when its parent's client area changes size (alignment first, then
// anchors), and how stored geometry scales, on every desktop; the arithmetic is the core's
// (controls/core/Layout.h).

#include "controls/core/Layout.h"

#include <vector>

#include "controls/Control.h"
#include "controls/Form.h"

namespace {

controls::TRect BoundsOf(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

// Gives one item per child, in the children's order. Hidden children are included with their flag
// rather than skipped, because AlignControls matches results to children by index.
template <class Controls>
std::vector<controls::TAlignItem> AlignItemsOf(const Controls& controls) {
  std::vector<controls::TAlignItem> items;
  for (const TControl* c : controls) items.push_back({c->Align(), c->Visible(), BoundsOf(*c)});
  return items;
}

}  // namespace

void TControl::UpdateAnchorRules() {
  if (!FParent) return;
  FAnchorRules = controls::AnchorRulesFor(BoundsOf(*this), FParent->ClientWidth(), FParent->ClientHeight());
  FAnchorRulesValid = true;
}

void TControl::AnchorTo(int parentWidth, int parentHeight) {
  // Aligned controls get their place from AlignItems instead, and without recorded distances there
  // is nothing to keep.
  if (FAlign != alNone || !FAnchorRulesValid) return;
  const controls::TRect r = controls::Anchored(BoundsOf(*this), FAnchors, FAnchorRules, parentWidth, parentHeight);
  SetBounds(r.Left, r.Top, r.Width, r.Height);
}

// The bounds are written directly, so no parent lays out and no anchor distances are taken halfway
// through scaling. With m 120 and d 96, a width of 80 becomes 100. A font that follows the parent
// is skipped, since SetHeight would make it the control's own.
void TControl::ChangeScale(int m, int d) {
  FLeft = MulDiv(FLeft, m, d);
  FTop = MulDiv(FTop, m, d);
  FWidth = MulDiv(FWidth, m, d);
  FHeight = MulDiv(FHeight, m, d);
  if (!FParentFont) FFont.SetHeight(MulDiv(FFont.Height(), m, d));
  ApplyGeometry();
}

void TWinControl::AlignControls() {
  FAligning = true;
  // Clears the flag even if a SetBounds below throws; left set, it would stop later moves from
  // code from updating the children's anchor distances.
  const TScopeExit done([this] { FAligning = false; });
  const std::vector<std::optional<controls::TRect>> placed =
      controls::AlignItems(AlignItemsOf(FControls), ClientWidth(), ClientHeight());
  // An empty entry means that alignment leaves that child where it is.
  for (std::size_t i = 0; i < FControls.size(); ++i)
    if (placed[i]) FControls[i]->SetBounds(placed[i]->Left, placed[i]->Top, placed[i]->Width, placed[i]->Height);
  for (TControl* c : FControls) c->AnchorTo(ClientWidth(), ClientHeight());
}

void TWinControl::ChangeScale(int m, int d) {
  TControl::ChangeScale(m, d);
  for (TControl* c : FControls) c->ChangeScale(m, d);
}

int TForm::ContentHeight() const { return controls::ContentHeight(AlignItemsOf(FControls)); }
