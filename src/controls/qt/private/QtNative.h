#pragma once
// The Qt backend's parts of the control layer's objects: the widget of each control, the menu and
// its actions, and what the application object keeps of the toolkit. Private to the backend.

class QAction;
class QMenu;
class QObject;
class QScrollBar;
class QWidget;
class TWinControl;

struct TNativeControl {
  explicit TNativeControl(QWidget* widget) : Widget(widget) {}
  // The widget that draws the control; null once the toolkit has destroyed it.
  QWidget* Widget;
  QObject* Watch = nullptr;        // a child of the widget that tells when the widget is destroyed
  QObject* PopupFilter = nullptr;  // opens the control's menu on its context-menu request
  // A form's own: the widget its controls are placed in, and the scroll bar for a window that
  // is lower than the content.
  QWidget* Client = nullptr;
  QScrollBar* ScrollBar = nullptr;
};

struct TNativeMenu {
  QMenu* Menu;
};

struct TNativeMenuItem {
  QAction* Action;
};

struct TNativeApplication {
  QObject* PaletteWatch;  // tells the forms of a new desktop palette
};

// The widget that a container's child controls are placed in, in its client coordinates.
QWidget* ClientWidgetOf(const TWinControl* container);
