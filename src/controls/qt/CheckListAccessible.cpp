// The check list for assistive technology: the list and, as its children, its items, each
// with its label, its mark as a checkable state, and a toggle action that counts as the user's.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <vector>

#include "CheckListWidget.h"

// One item of the list for assistive technology: its label, its mark as a checkable state,
// and a toggle action that counts as the user's toggle, so the value and command follow.
class TCheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TCheckItemAccessible(TCheckListWidget* list, int row) : FList(list), FRow(row) {}

  bool isValid() const override { return FList && FRow < FList->count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return FList ? FList->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(FList.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? FList->item(FRow)->text() : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // Where the item is on the screen: across the list's view only, never over its scroll bar;
  // of an item partly in view the part in view, of one out of view where it lies.
  QRect rect() const override {
    if (!isValid()) return {};
    QRect r = FList->visualItemRect(FList->item(FRow));
    const QRect view = FList->viewport()->rect();
    r.setLeft(std::max(r.left(), view.left()));
    r.setRight(std::min(r.right(), view.right()));
    const QRect shown = r & Seen();
    if (!shown.isEmpty()) r = shown;
    return QRect(FList->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::CheckBox; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.checkable = true;
    s.checked = FList->item(FRow)->checkState() == Qt::Checked;
    s.selectable = true;
    s.selected = FList->item(FRow)->isSelected();
    s.focusable = true;
    s.focused = FList->hasFocus() && FList->currentRow() == FRow;
    // An item outside the list's view is neither showing nor visible.
    s.offscreen = s.invisible = !Showing();
    return s;
  }

  // Whether any of the item lies in the part of the list's view that can be seen.
  bool Showing() const { return isValid() && FList->visualItemRect(FList->item(FRow)).intersects(Seen()); }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name == toggleAction() && isValid()) FList->Owner->ToggleByUser(FRow);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }

 private:
  // The part of the list's view that can be seen, in the view's coordinates: nothing while the
  // list is hidden or has no height.
  QRect Seen() const { return FList->viewport()->visibleRegion().boundingRect(); }

  QPointer<TCheckListWidget> FList;
  int FRow;
};

namespace {

class TCheckListAccessible : public QAccessibleWidget {
 public:
  explicit TCheckListAccessible(TCheckListWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~TCheckListAccessible() override {
    for (QAccessible::Id id : FItems) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return List()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= List()->count()) return nullptr;
    while (int(FItems.size()) <= index)
      FItems.push_back(QAccessible::registerAccessibleInterface(new TCheckItemAccessible(List(), int(FItems.size()))));
    return QAccessible::accessibleInterface(FItems[index]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (QAccessible::accessibleInterface(FItems[i]) == child) return int(i);
    return -1;
  }
  // Only a point in the list's view is on an item, not one on the scroll bar or beyond the edge.
  QAccessibleInterface* childAt(int x, int y) const override {
    QWidget* view = List()->viewport();
    const QPoint local = view->mapFromGlobal(QPoint(x, y));
    if (!view->visibleRegion().contains(local)) return nullptr;
    QListWidgetItem* item = List()->itemAt(local);
    return item ? child(List()->row(item)) : nullptr;
  }

 private:
  TCheckListWidget* List() const { return static_cast<TCheckListWidget*>(widget()); }
  mutable std::vector<QAccessible::Id> FItems;
};

QAccessibleInterface* CheckListAccessibleFactory(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<TCheckListWidget*>(object)) return new TCheckListAccessible(list);
  return nullptr;
}

}  // namespace

void InstallCheckListAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(CheckListAccessibleFactory);
    return true;
  }();
  (void)installed;
}
