#pragma once
// The panel: a plain container that may draw a bevel, a border and a centred caption.

#include "Controls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

class TPanel : public TWinControl {
 public:
  static constexpr const char* ClassName = "TPanel";
  explicit TPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  void SetText(const std::string& text) override;

 private:
  TBevelCut FBevelOuter = bvRaised;
};

