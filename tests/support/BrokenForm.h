#pragma once
// A main form whose description names a property that its class does not have, so that
// creating it fails in the form reader with "broken.form:3:3: unknown property 'Bogus'": the
// start-up tests use it for an error that comes before any window is shown.

#include "controls/Form.h"
#include "controls/StandardClasses.h"
#include "controls/core/FormReader.h"

namespace testsupport {

class TBrokenForm : public TForm {
 public:
  static constexpr const char* ClassName = "TBrokenForm";
  explicit TBrokenForm(TComponent* owner) : TForm(owner) {
    static const TFormClassInfo info(ClassName, StandardClasses());
    ReadForm(*this, info, "object Form1: TBrokenForm\n  Caption = 'x'\n  Bogus = 1\nend\n", "broken.form");
  }
};

}  // namespace testsupport
