/*
 * Reaches through the native part of a control, form or menu to the Qt object behind it.
 */
#include "controls/qt/QtAccess.h"

#include "QtNative.h"

QWidget* ClientWidgetOf(const TWinControl* container) {
  TNativeControl* native = container->Native();
  // Without a separate client widget, children sit directly in the container's own widget.
  return native->Client ? native->Client : native->Widget;
}

QWidget* QtWidget(const TControl* control) { return control->Native()->Widget; }

QWidget* QtClientWidget(const TWinControl* container) { return ClientWidgetOf(container); }

QScrollBar* QtVertScrollBar(const TForm* form) { return form->Native()->ScrollBar; }

QMenu* QtMenu(const TPopupMenu* menu) { return menu->Native()->Menu; }
