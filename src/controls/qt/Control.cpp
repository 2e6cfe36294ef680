/*
 * Keeps a control and its Qt widget in step: values are stored in the control and pushed to the
 * widget that FNative holds. Either side may go first. When Qt destroys the widget, a watch object
 * inside it clears the pointer, and the methods that test it then skip the widget; when the
 * control goes first, it deletes the widget itself. Context-menu requests travel the other way,
 * from the widget through an event filter to the control's menu.
 */
#include "controls/Control.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QWidget>

#include "QtNative.h"
#include "Toolkit.h"
#include "controls/PopupMenu.h"
#include "controls/core/ApplicationRules.h"

// Lives as a child of a control's widget: when the toolkit destroys the widget along with its
// parent, the control hears of it and stops using the widget.
class TWidgetWatch : public QObject {
 public:
  TWidgetWatch(TControl* owner, QObject* widget) : QObject(widget), Owner(owner) {}
  ~TWidgetWatch() override {
    // Owner is null when the control itself is deleting the widget and has already let go of it.
    if (!Owner) return;
    Owner->FNative->Widget = nullptr;
    Owner->FNative->Watch = nullptr;
  }
  TControl* Owner;
};

TControl::TControl(TComponent* owner, TNativeControl* native) : TComponent(owner), FNative(native), FFont(this) {
  FNative->Watch = new TWidgetWatch(this, FNative->Widget);
  FNative->Widget->setAttribute(Qt::WA_DeleteOnClose, false);
}

TControl::~TControl() {
  DestroyComponents();
  if (FParent) FParent->RemoveControl(this);
  // The pointer and the watch's Owner are cleared before the delete, because deleting the widget
  // also deletes the watch, its child, which would otherwise call back into a control that is half
  // destroyed.
  if (FNative->Widget) {
    QWidget* w = FNative->Widget;
    FNative->Widget = nullptr;
    static_cast<TWidgetWatch*>(FNative->Watch)->Owner = nullptr;
    delete w;
  }
  delete FNative;
}

void TControl::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (FNative->Widget) FNative->Widget->setObjectName(QString::fromStdString(name));
}

void TControl::ApplyGeometry() {
  // Without a parent the bounds stay in the fields only; Loaded applies them again.
  if (FNative->Widget && FParent) FNative->Widget->setGeometry(FLeft, FTop, FWidth, FHeight);
}

void TControl::ApplyFont() {
  if (FParentFont && FParent) FFont.Copy(FParent->FFont);
  if (!FNative->Widget) return;
  FNative->Widget->setFont(ToQFont(FFont));
  // Starting from the widget's present palette keeps the background that ApplyColor put there.
  QPalette palette = FNative->Widget->palette();
  const QColor text = ToQColor(FFont.Color());
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Text, text);
  FNative->Widget->setPalette(palette);
}

void TControl::ApplyColor() {
  if (!FNative->Widget) return;
  QPalette palette = FNative->Widget->palette();
  palette.setColor(QPalette::Window, ToQColor(Color()));
  FNative->Widget->setPalette(palette);
}

void TControl::ApplyHint() {
  if (!FNative->Widget) return;
  // A hint shows after the pointer has rested for half a second (the application's style sets
  // that) and stays for two and a half seconds.
  const bool show = ShowHint() && !FHint.empty();
  FNative->Widget->setToolTip(show ? QString::fromStdString(FHint) : QString());
  // With -1 Qt works out the duration from the length of the text.
  FNative->Widget->setToolTipDuration(show ? controls::HintHidePauseMs : -1);
}

void TControl::SetAccessibleName(const std::string& name) {
  FAccessibleName = name;
  if (FNative->Widget) FNative->Widget->setAccessibleName(QString::fromStdString(name));
}

void TControl::SetCursor(TCursor cursor) {
  FCursor = cursor;
  if (!FNative->Widget) return;
  switch (cursor) {
    case crHandPoint:
      FNative->Widget->setCursor(Qt::PointingHandCursor);
      break;
    case crIBeam:
      FNative->Widget->setCursor(Qt::IBeamCursor);
      break;
    case crArrow:
      FNative->Widget->setCursor(Qt::ArrowCursor);
      break;
    case crDefault:
      // Dropping the widget's own cursor lets its parent's show through again.
      FNative->Widget->unsetCursor();
      break;
  }
}

namespace {

// Opens a control's context menu on its context-menu request: at the pointer for a click, at
// the control's top-left corner for the keyboard's request, which is the Menu key or Shift+F10.
class TPopupMenuFilter : public QObject {
 public:
  TPopupMenuFilter(TControl* owner, QObject* parent) : QObject(parent), Owner(owner) {}
  TControl* Owner;

  bool eventFilter(QObject*, QEvent* event) override {
    // The menu is looked up at each event, so replacing it or setting it to null takes effect with
    // the same filter.
    if (!Owner->PopupMenu()) return false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      // Shift must be the sole modifier apart from the keypad flag: Ctrl+Shift+F10 passes through
      // to the widget.
      if (key->key() != Qt::Key_F10 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier) return false;
      const QPoint at = Owner->Native()->Widget->mapToGlobal(QPoint(0, 0));
      Owner->PopupMenu()->Popup(at.x(), at.y());
      event->accept();
      return true;
    }
    if (event->type() != QEvent::ContextMenu) return false;
    const auto* request = static_cast<QContextMenuEvent*>(event);
    const QPoint at = request->reason() == QContextMenuEvent::Mouse
                          ? request->globalPos()
                          : Owner->Native()->Widget->mapToGlobal(QPoint(0, 0));
    Owner->PopupMenu()->Popup(at.x(), at.y());
    event->accept();
    return true;
  }
};

}  // namespace

void TControl::SetPopupMenu(TPopupMenu* menu) {
  FPopupMenu = menu;
  // One filter serves for the widget's whole life; a second one would open the menu twice.
  if (!FNative->Widget || FNative->PopupFilter) return;
  auto* filter = new TPopupMenuFilter(this, FNative->Widget);
  FNative->PopupFilter = filter;
  FNative->Widget->installEventFilter(filter);
  // A list receives the pointer's requests on its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(FNative->Widget)) area->viewport()->installEventFilter(filter);
}

void TControl::Loaded() { ApplyGeometry(); }

// Qt hides a widget when its parent changes, so it has to be shown again afterwards, as
// ApplyVisible does.
void TControl::AttachNative() { FNative->Widget->setParent(FParent ? ClientWidgetOf(FParent) : nullptr); }

// A widget without a parent would appear as a window of its own, so it stays hidden until the
// control has one.
void TControl::ApplyVisible() { FNative->Widget->setVisible(FVisible && FParent); }

TWinControl::TWinControl(TComponent* owner, TNativeControl* native) : TControl(owner, native) {}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  // NoFocus also stops a click from giving the focus, not just the Tab key.
  if (FNative->Widget) FNative->Widget->setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

void TWinControl::SetFocus() {
  if (FNative->Widget) FNative->Widget->setFocus(Qt::OtherFocusReason);
}
