/*
 * Keeps a context menu's items and their Qt actions in step. An item joins its menu on
 * construction and leaves it on destruction, and a new item or a changed caption works out the
 * access keys of the whole menu again, since they are assigned over all captions together.
 */
#include "controls/PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <vector>

#include "Native.h"
#include "QtNative.h"
#include "controls/core/Events.h"

TMenuItem::TMenuItem(TComponent* owner, TPopupMenu* menu)
    : TComponent(owner), FMenu(menu), FNative(new TNativeMenuItem{new QAction}) {
  QObject::connect(FNative->Action, &QAction::triggered, [this] { Click(); });
  if (FMenu) FMenu->Add(this);
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
  delete FNative->Action;
  delete FNative;
}

void TMenuItem::SetCaption(const std::string& caption) {
  FCaption = caption;
  FNative->Action->setSeparator(IsSeparator());
  if (FMenu)
    FMenu->AssignAccessKeys();
  else
    FNative->Action->setText(QString::fromStdString(caption));
}

std::string TMenuItem::ShownCaption() const { return FNative->Action->text().toStdString(); }

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FNative(new TNativeMenu{new QMenu}) {}

TPopupMenu::~TPopupMenu() {
  // Items may outlive the menu, so their pointer to it is cleared here; their destructors would
  // otherwise call Remove on a deleted menu.
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FNative->Menu;
  delete FNative;
}

void TPopupMenu::Add(TMenuItem* item) {
  FItems.push_back(item);
  FNative->Menu->addAction(item->FNative->Action);
  AssignAccessKeys();
}

void TPopupMenu::Remove(TMenuItem* item) {
  std::erase(FItems, item);
  FNative->Menu->removeAction(item->FNative->Action);
}

void TPopupMenu::AssignAccessKeys() {
  std::vector<std::string> captions;
  // Separators are passed along too, so that shown[i] belongs to FItems[i].
  for (TMenuItem* item : FItems) captions.push_back(item->FCaption);
  const std::vector<std::string> shown = AccessKeyCaptions(captions);
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (!FItems[i]->IsSeparator()) FItems[i]->FNative->Action->setText(QString::fromStdString(shown[i]));
}

void TPopupMenu::Popup(int x, int y) { FNative->Menu->popup(QPoint(x, y)); }
