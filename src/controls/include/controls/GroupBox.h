#pragma once
// The group box: a container drawn as a frame with its caption set into the top edge.

#include <string>

#include "controls/Control.h"

class TGroupBox : public TWinControl {
 public:
  static constexpr const char* ClassName = "TGroupBox";
  explicit TGroupBox(TComponent* owner);
  void SetText(const std::string& text) override;

  static void Publish(TClassRegistry& registry);
};
