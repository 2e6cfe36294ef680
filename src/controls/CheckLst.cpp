/*
 * Shows a list whose rows carry check marks, on top of Qt's QListWidget. A press on the strip,
 * Space and the accessible toggle action all go through UserToggle, which flips the mark with
 * SetChecked and then raises the event; program code calls SetChecked alone. The marks are held
 * twice, in the Qt items and in the Marks vector, and both must change together. FWritingMarks is
 * up during such writes so that the itemChanged handler ignores them. A delegate paints the rows,
 * and two accessible classes describe the list and its rows to assistive technology.
 */
#include "CheckLst.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPointer>
#include <algorithm>

#include "SysUtils.h"

namespace {

// The glyph is two pixels smaller than the item and sits one pixel in from the leading edge.
int GlyphSize(int itemHeight) { return std::max(7, itemHeight - 2); }

// Paints a row by hand instead of leaving it to the style. Height and strip width are asked of
// Owner on every call, so a new item height needs a fresh layout but no new delegate.
class TCheckDelegate : public QStyledItemDelegate {
 public:
  TCheckDelegate(TCheckListBox* owner, QObject* parent) : QStyledItemDelegate(parent), Owner(owner) {}
  TCheckListBox* Owner;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), Owner->ItemHeight());
  }

  // With an item height of 13 the glyph is 11 pixels and the strip 13: the box starts at left + 1
  // and top + 1, the highlight at left + 13 and the text at left + 15.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    const QRect row = option.rect;
    const int glyph = GlyphSize(Owner->ItemHeight());
    const int strip = Owner->CheckStripWidth();
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(row, palette.color(QPalette::Base));

    QStyleOptionViewItem check(option);
    check.rect = QRect(row.left() + 1, row.top() + (row.height() - glyph) / 2, glyph, glyph);
    // The focus frame is drawn around the text further down, so the box must not draw its own. The
    // enabled flag is forced, so the mark looks the same in a disabled list.
    check.state &= ~QStyle::State_HasFocus;
    check.state |= QStyle::State_Enabled;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    check.state |= checked ? QStyle::State_On : QStyle::State_Off;
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, view);

    // The selection covers the text, not the check box, so that the mark stays readable.
    const QRect text(row.left() + strip, row.top(), row.width() - strip, row.height());
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(text, palette.color(QPalette::Highlight));
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    painter->drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.initFrom(view);
      focus.rect = text;
      focus.backgroundColor = palette.color(selected ? QPalette::Highlight : QPalette::Base);
      style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, view);
    }
    painter->restore();
  }

  // Marks change only through the list's own press and key handling, never on a release.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    return false;
  }
};

class TQtCheckList : public QListWidget {
 public:
  explicit TQtCheckList(TCheckListBox* owner) : Owner(owner) {
    // The view does not take ownership of a delegate; passing the list as its parent is what gets
    // it deleted.
    setItemDelegate(new TCheckDelegate(owner, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::StrongFocus);
    setDragEnabled(false);
    // A change of a mark that none of the list's own paths made comes from assistive
    // technology acting for the user, and counts as the user's toggle.
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
      if (Owner->WritingMarks()) return;
      const int row = this->row(item);
      const bool now = item->checkState() == Qt::Checked;
      // itemChanged reports any change of an item's data, so only a mark that differs from Marks
      // counts as a toggle. Marks is updated before the event is raised, so a handler that calls
      // Checked reads the new value.
      if (row >= 0 && row < int(Marks.size()) && Marks[row] != now) {
        Marks[row] = now;
        Owner->UserToggled();
      }
    });
  }
  TCheckListBox* Owner;
  // Holds one entry per row, in row order. Checked answers from here, not from the Qt item.
  std::vector<bool> Marks;  // what the list last wrote, to tell outside changes apart

  // Takes viewport coordinates. The right end is exclusive: with a strip of 13 and a row starting
  // at 0, x from 0 to 12 toggles and 13 does not.
  bool InCheckStrip(const QPoint& pos) const {
    QListWidgetItem* item = itemAt(pos);
    if (!item) return false;
    const QRect rect = visualItemRect(item);
    return pos.x() >= rect.left() && pos.x() < rect.left() + Owner->CheckStripWidth();
  }

 protected:
  // Selects the item before toggling it, so a handler of the event finds it in ItemIndex. A press
  // below the last row changes nothing.
  void LeftPress(QMouseEvent* event) {
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (item) setCurrentItem(item);
    if (item && InCheckStrip(event->position().toPoint())) Owner->UserToggle(row(item));
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      setFocus(Qt::MouseFocusReason);
      LeftPress(event);
    }
    event->accept();
  }
  // Each press of a double click counts as one press.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // Qt delivers the second press of a double click here and not to mousePressEvent, so a double
    // click on the strip toggles twice and ends on the mark it began with.
    if (event->button() == Qt::LeftButton) LeftPress(event);
    event->accept();
  }
  // Moves and releases stop here, so dragging with the button down does not carry the selection
  // along as it does in a plain QListWidget.
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && !(event->modifiers() & Qt::AltModifier)) {
      // Space toggles the selected item, and only a selected one: the item that merely has
      // the focus frame at start-up is not ticked by it. Ctrl+Space is the same toggle, not the
      // toolkit's change of selection, which would leave no item selected.
      const int index = Owner->ItemIndex();
      if (index >= 0) Owner->UserToggle(index);
      // Taken even when nothing is selected, otherwise the base class would act on the key.
      event->accept();
      return;
    }
    QListWidget::keyPressEvent(event);
  }
};

// The cast is unchecked: the widget must be the one that the TCheckListBox constructor made.
TQtCheckList* List(QWidget* widget) { return static_cast<TQtCheckList*>(widget); }

// One item of the list for assistive technology: its label, its mark as a checkable state,
// and a toggle action that counts as the user's toggle, so the value and command follow.
class TCheckItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TCheckItemAccessible(TQtCheckList* list, int row) : FList(list), FRow(row) {}

  // The interface is tied to a row number, not to an item. After a deletion it describes the item
  // that moved up into its row, and it turns invalid once the list is too short.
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
  // The result leaves as a void pointer, so the cast to the second base must be made here; a plain
  // this could point to the wrong part of the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {toggleAction()}; }
  void doAction(const QString& name) override {
    if (name == toggleAction() && isValid()) FList->Owner->UserToggle(FRow);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {QStringLiteral("Space")}; }

 private:
  // Becomes null when the list is destroyed, which makes isValid false for an interface that is
  // still held elsewhere.
  QPointer<TQtCheckList> FList;
  int FRow;
};

class TCheckListAccessible : public QAccessibleWidget {
 public:
  explicit TCheckListAccessible(TQtCheckList* list) : QAccessibleWidget(list, QAccessible::List) {}
  // The rows' interfaces have no QObject whose end would remove them from Qt's cache, so they are
  // deleted here by id.
  ~TCheckListAccessible() override {
    for (QAccessible::Id id : FItems) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return List()->count(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= List()->count()) return nullptr;
    // Interfaces are made on demand and without gaps, so that a position in FItems equals the row:
    // asking for row 3 first registers rows 0 to 3. After deletions FItems may be longer than the
    // list, which is why the range check uses count.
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
  TQtCheckList* List() const { return static_cast<TQtCheckList*>(widget()); }
  mutable std::vector<QAccessible::Id> FItems;
};

// TQtCheckList has no meta-object of its own and reports itself as a QListWidget, so it is
// recognised by the cast and not by the class name. Null leaves other objects to Qt's own
// interfaces.
QAccessibleInterface* CheckListAccessibleFactory(const QString&, QObject* object) {
  if (auto* list = dynamic_cast<TQtCheckList*>(object)) return new TCheckListAccessible(list);
  return nullptr;
}

}  // namespace

// The list is created before the base class, so its constructor may store the owner pointer but
// must not call through it.
TCheckListBox::TCheckListBox(TComponent* owner) : TWinControl(owner, new TQtCheckList(this)) {
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(CheckListAccessibleFactory);
    return true;
  }();
  (void)factoryInstalled;
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
  FWidth = 97;
  FHeight = 97;
}

int TCheckListBox::Count() const { return List(FWidget)->count(); }

std::vector<std::string> TCheckListBox::Items() const {
  std::vector<std::string> items;
  for (int i = 0; i < Count(); ++i) items.push_back(List(FWidget)->item(i)->text().toStdString());
  return items;
}

// Drops all marks and the selection; the new items start unchecked. AddItem raises and lowers the
// flag itself, so it is called after the flag is down here.
void TCheckListBox::SetItems(const std::vector<std::string>& items) {
  FWritingMarks = true;
  List(FWidget)->clear();
  List(FWidget)->Marks.clear();
  FWritingMarks = false;
  for (const std::string& item : items) AddItem(item);
}

void TCheckListBox::AddItem(const std::string& text) {
  FWritingMarks = true;
  auto* item = new QListWidgetItem(QString::fromStdString(text));
  // The state is set while the item belongs to no list, so no change is signalled. The list owns
  // the item once it is added.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  List(FWidget)->addItem(item);
  List(FWidget)->Marks.push_back(false);
  FWritingMarks = false;
}

void TCheckListBox::DeleteItem(int index) {
  // Checked before the flag goes up: an exception after that would leave FWritingMarks set, and
  // toggles from assistive technology would then be ignored.
  CheckIndex(index);
  FWritingMarks = true;
  // takeItem hands ownership back, hence the delete. Erasing the same position keeps the rest
  // aligned: marks no, yes, no become yes, no when row 0 goes.
  delete List(FWidget)->takeItem(index);
  List(FWidget)->Marks.erase(List(FWidget)->Marks.begin() + index);
  FWritingMarks = false;
}

void TCheckListBox::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

bool TCheckListBox::Checked(int index) const {
  CheckIndex(index);
  return List(FWidget)->Marks[index];
}

void TCheckListBox::SetChecked(int index, bool checked) {
  CheckIndex(index);
  if (List(FWidget)->Marks[index] == checked) return;
  FWritingMarks = true;
  List(FWidget)->Marks[index] = checked;
  List(FWidget)->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  FWritingMarks = false;
  if (QAccessible::isActive()) {
    if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FWidget))
      if (QAccessibleInterface* item = list->child(index)) {
        QAccessible::State changed;
        // Says that the checked state is what changed, not that the item is now checked; the new
        // value is read through state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
      }
  }
}

void TCheckListBox::UserToggle(int index) {
  SetChecked(index, !Checked(index));
  UserToggled();
}

void TCheckListBox::UserToggled() { Raise(OnClickCheck); }

// Asks for the selection and not the current row, because a row can be current without being
// selected.
int TCheckListBox::ItemIndex() const {
  const QList<QListWidgetItem*> selected = List(FWidget)->selectedItems();
  return selected.isEmpty() ? -1 : List(FWidget)->row(selected.first());
}

void TCheckListBox::SetItemIndex(int index) {
  if (index < 0) {
    List(FWidget)->clearSelection();
    return;
  }
  CheckIndex(index);
  List(FWidget)->setCurrentRow(index);
}

// Qt keeps the row sizes it has computed, so a new layout is forced. A height of 0 becomes 1, for
// which the glyph is still 7 pixels and the strip 9.
void TCheckListBox::SetItemHeight(int height) {
  FItemHeight = std::max(1, height);
  List(FWidget)->doItemsLayout();
}

// Used by both painting and hit testing, so the area that toggles matches the area left free of
// text. A height of 20 gives a glyph of 18 and a strip of 20.
int TCheckListBox::CheckStripWidth() const { return GlyphSize(FItemHeight) + 2; }

// Scaling from 96 to 120 turns a height of 13 into 16 (16.25 rounded).
void TCheckListBox::ChangeScale(int m, int d) {
  TWinControl::ChangeScale(m, d);
  SetItemHeight(MulDiv(FItemHeight, m, d));
}
