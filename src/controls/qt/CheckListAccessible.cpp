// The check list for assistive technology: the list and, as its children, its items, each
// with its label, its mark as a checkable state, and a toggle action that counts as the user's.

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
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
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect r = FList->visualItemRect(FList->item(FRow));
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
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name == toggleAction() && isValid()) FList->Owner->ToggleByUser(FRow);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }

 private:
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
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = List()->viewport()->mapFromGlobal(QPoint(x, y));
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
