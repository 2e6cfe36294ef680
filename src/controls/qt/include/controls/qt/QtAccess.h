#pragma once
// The Qt widgets behind the controls, for the tests that drive them with real events. The forms
// and the program never include this header.

#include <QMenu>
#include <QScrollBar>
#include <QWidget>

#include "controls/Control.h"
#include "controls/Form.h"
#include "controls/PopupMenu.h"

// The widget that draws control: the form's window for a form.
QWidget* QtWidget(const TControl* control);
// The widget that the child controls of container are placed in.
QWidget* QtClientWidget(const TWinControl* container);
// The form's vertical scroll bar, shown when the window is lower than its content.
QScrollBar* QtVertScrollBar(const TForm* form);
// The menu that the context menu opens as.
QMenu* QtMenu(const TPopupMenu* menu);
