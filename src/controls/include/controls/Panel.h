#pragma once
// The panel: a plain container that may draw a bevel, a border and a centred caption.

#include <string>

#include "controls/Control.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };
using enum TBevelCut;

class TPanel : public TWinControl {
 public:
  static constexpr const char* ClassName = "TPanel";
  explicit TPanel(TComponent* owner);

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut bevel);
  void SetText(const std::string& text) override;

  static void Publish(TClassRegistry& registry);

 private:
  TBevelCut FBevelOuter = bvRaised;
};
