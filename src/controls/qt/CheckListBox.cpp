#include "controls/CheckListBox.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "CheckListWidget.h"
#include "QtNative.h"
#include "controls/core/Exceptions.h"

namespace {

// The keys that move the focus frame from item to item.
bool IsMoveKey(int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      return true;
    default:
      return false;
  }
}

// The glyph is two pixels smaller than the item and sits one pixel in from the leading edge.
int GlyphSize(int itemHeight) { return std::max(7, itemHeight - 2); }

class TCheckDelegate : public QStyledItemDelegate {
 public:
  TCheckDelegate(TCheckListBox* owner, QObject* parent) : QStyledItemDelegate(parent), Owner(owner) {}
  TCheckListBox* Owner;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), Owner->ItemHeight());
  }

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

}  // namespace

TCheckListWidget::TCheckListWidget(TCheckListBox* owner) : Owner(owner) {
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
  connect(this, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { Owner->WidgetMarkChanged(row(item), item->checkState() == Qt::Checked); });
}

bool TCheckListWidget::InCheckStrip(const QPoint& pos) const {
  QListWidgetItem* item = itemAt(pos);
  if (!item) return false;
  const QRect rect = visualItemRect(item);
  return pos.x() >= rect.left() && pos.x() < rect.left() + Owner->CheckStripWidth();
}

void TCheckListWidget::LeftPress(QMouseEvent* event) {
  QListWidgetItem* item = itemAt(event->position().toPoint());
  if (item) setCurrentItem(item);
  if (item && InCheckStrip(event->position().toPoint())) Owner->ToggleByUser(row(item));
}

void TCheckListWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    LeftPress(event);
  }
  event->accept();
}

// Each press of a double click counts as one press.
void TCheckListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) LeftPress(event);
  event->accept();
}

// Marks change on presses only; moves and releases do nothing, not even drag a selection.
void TCheckListWidget::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void TCheckListWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void TCheckListWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !(event->modifiers() & Qt::AltModifier)) {
    // Space toggles the selected item, and only a selected one: the item that merely has
    // the focus frame at start-up is not ticked by it. Ctrl+Space is the same toggle, not the
    // toolkit's change of selection, which would leave no item selected.
    const int index = Owner->ItemIndex();
    if (index >= 0) Owner->ToggleByUser(index);
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
  // A move key selects the item it lands on even when that item already has the focus frame:
  // with nothing selected and the frame on the first item, Home, Ctrl+Home, PageUp and Up
  // select the first item, as Down selects the second.
  if (IsMoveKey(event->key()) && selectedItems().isEmpty() && currentItem()) currentItem()->setSelected(true);
}

TCheckListBox::TCheckListBox(TComponent* owner) : TWinControl(owner, new TNativeControl(new TCheckListWidget(this))) {
  InstallCheckListAccessibility();
  SetTabStop(true);
  FColor = clWindow;
  FParentColor = false;
  FWidth = 97;
  FHeight = 97;
}

template <class F>
void TCheckListBox::WriteWidget(F write) {
  FWritingWidget = true;
  const TScopeExit done([this] { FWritingWidget = false; });
  write(*static_cast<TCheckListWidget*>(FNative->Widget));
}

std::vector<std::string> TCheckListBox::Items() const {
  std::vector<std::string> items;
  const auto* list = static_cast<const TCheckListWidget*>(FNative->Widget);
  for (int i = 0; i < Count(); ++i) items.push_back(list->item(i)->text().toStdString());
  return items;
}

void TCheckListBox::SetItems(const std::vector<std::string>& items) {
  WriteWidget([](TCheckListWidget& list) { list.clear(); });
  FMarks.clear();
  for (const std::string& item : items) AddItem(item);
}

void TCheckListBox::AddItem(const std::string& text) {
  WriteWidget([&](TCheckListWidget& list) {
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list.addItem(item);
  });
  FMarks.push_back(false);
}

void TCheckListBox::DeleteItem(int index) {
  CheckIndex(index);
  WriteWidget([&](TCheckListWidget& list) { delete list.takeItem(index); });
  FMarks.erase(FMarks.begin() + index);
}

void TCheckListBox::SetChecked(int index, bool checked) {
  CheckIndex(index);
  if (FMarks[index] == checked) return;
  FMarks[index] = checked;
  WriteWidget([&](TCheckListWidget& list) { list.item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked); });
  if (QAccessible::isActive()) {
    if (QAccessibleInterface* list = QAccessible::queryAccessibleInterface(FNative->Widget))
      if (QAccessibleInterface* item = list->child(index)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
      }
  }
}

int TCheckListBox::ItemIndex() const {
  const auto* list = static_cast<const TCheckListWidget*>(FNative->Widget);
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

void TCheckListBox::SetItemIndex(int index) {
  auto* list = static_cast<TCheckListWidget*>(FNative->Widget);
  if (index < 0) {
    list->clearSelection();
    return;
  }
  CheckIndex(index);
  list->setCurrentRow(index);
}

void TCheckListBox::SetItemHeight(int height) {
  FItemHeight = std::max(1, height);
  static_cast<TCheckListWidget*>(FNative->Widget)->doItemsLayout();
}

int TCheckListBox::CheckStripWidth() const { return GlyphSize(FItemHeight) + 2; }
