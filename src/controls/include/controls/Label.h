#pragma once
// The label: a line of static text drawn on its parent that sizes itself to its caption, takes
// no focus, and raises OnClick when the primary button goes down on it and comes up over it.
// To assistive technology a label with a click handler is a link, whose action is the click.

#include <string>

#include "controls/Control.h"

class TLabelAccessible;
class TLabelWidget;

class TLabel : public TControl {
 public:
  static constexpr const char* ClassName = "TLabel";
  explicit TLabel(TComponent* owner);

  void SetText(const std::string& text) override;

  static void Publish(TClassRegistry& registry);

 protected:
  void AdjustSize() override;
  void ApplyColor() override;

 private:
  friend class TLabelWidget;
  friend struct TNativeControl;
  friend class TLabelAccessible;
  void UserClicked() { Raise(OnClick); }
};
