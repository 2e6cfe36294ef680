// The standard component classes, as the form-description reader knows them, carried by every
// backend. Each class publishes its own properties (Publishing.cpp, Control.cpp); they are added
// here in an order where each class comes after the one it derives from.

#include "controls/StandardClasses.h"

#include "controls/CheckListBox.h"
#include "controls/Edit.h"
#include "controls/Form.h"
#include "controls/GroupBox.h"
#include "controls/Label.h"
#include "controls/Panel.h"
#include "controls/PopupMenu.h"

const TClassRegistry& StandardClasses() {
  static TClassRegistry registry;
  static const bool filled = [] {
    TControl::Publish(registry);
    TWinControl::Publish(registry);
    TEdit::Publish(registry);
    TLabel::Publish(registry);
    TGroupBox::Publish(registry);
    TPanel::Publish(registry);
    TCheckListBox::Publish(registry);
    TPopupMenu::Publish(registry);
    TMenuItem::Publish(registry);
    TForm::Publish(registry);
    return true;
  }();
  (void)filled;
  return registry;
}
