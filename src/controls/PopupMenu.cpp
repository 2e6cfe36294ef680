/*
 * Builds popup menus whose access keys are chosen automatically. A TMenuItem owns its QAction,
 * while the TPopupMenu keeps plain pointers to its items and shows their actions in a QMenu. Items
 * join the menu on construction and leave it on destruction. Adding an item or changing a caption
 * works out the keys of the whole menu again, and a triggered action ends in the item's OnClick.
 */
#include "PopupMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <cctype>
#include <set>

#include "Events.h"

TMenuItem::TMenuItem(TComponent* owner, TPopupMenu* menu) : TComponent(owner), FMenu(menu), FAction(new QAction) {
  QObject::connect(FAction, &QAction::triggered, [this] { Click(); });
  if (FMenu) FMenu->Add(this);
}

TMenuItem::~TMenuItem() {
  // Leaving comes before the delete, since Remove still passes FAction to the QMenu.
  if (FMenu) FMenu->Remove(this);
  delete FAction;
}

void TMenuItem::SetCaption(const std::string& caption) {
  FCaption = caption;
  FAction->setSeparator(IsSeparator());
  if (FMenu)
    FMenu->AssignAccessKeys();
  else
    FAction->setText(QString::fromStdString(caption));
}

std::string TMenuItem::ShownCaption() const { return FAction->text().toStdString(); }

void TMenuItem::Click() {
  if (!Loading()) CallEvent(OnClick, this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FMenu(new QMenu) {}

TPopupMenu::~TPopupMenu() {
  // Items that outlive the menu must not call Remove on it. Their actions survive too, as a QMenu
  // does not own the actions added to it.
  for (TMenuItem* item : FItems) item->FMenu = nullptr;
  delete FMenu;
}

void TPopupMenu::Add(TMenuItem* item) {
  FItems.push_back(item);
  FMenu->addAction(item->FAction);
  AssignAccessKeys();
}

void TPopupMenu::Remove(TMenuItem* item) {
  std::erase(FItems, item);
  FMenu->removeAction(item->FAction);
}

// Marks in each caption the first letter or digit that no earlier item has taken, ignoring case:
// "Copy", "Cut", "Close" become "&Copy", "C&ut", "C&lose". An item whose characters are all taken
// gets no key.
void TPopupMenu::AssignAccessKeys() {
  std::set<char> used;
  for (TMenuItem* item : FItems) {
    if (item->IsSeparator()) continue;
    std::string shown;
    bool marked = false;
    for (char c : item->FCaption) {
      // A caption's own "&" would be read as a marker: show it as a literal ampersand.
      if (c == '&') {
        shown += "&&";
        continue;
      }
      const char key = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!marked && std::isalnum(static_cast<unsigned char>(c)) && !used.count(key)) {
        used.insert(key);
        shown += '&';
        marked = true;
      }
      shown += c;
    }
    item->FAction->setText(QString::fromStdString(shown));
  }
}

void TPopupMenu::Popup(int x, int y) { FMenu->popup(QPoint(x, y)); }

void TPopupMenu::Publish(TClassRegistry& registry) {
  TPublishing<TPopupMenu>(registry, nullptr, TClassRole::Menu,
                          [](TComponent* owner, TComponent*) -> TComponent* { return new TPopupMenu(owner); })
      .Integer("Left", -100000, 100000, &TPopupMenu::SetLeft)
      .Integer("Top", -100000, 100000, &TPopupMenu::SetTop);
}

void TMenuItem::Publish(TClassRegistry& registry) {
  TPublishing<TMenuItem>(registry, nullptr, TClassRole::MenuItem,
                         [](TComponent* owner, TComponent* enclosing) -> TComponent* {
                           return new TMenuItem(owner, dynamic_cast<TPopupMenu*>(enclosing));
                         })
      .String("Caption", &TMenuItem::SetCaption)
      .Event("OnClick", &TMenuItem::OnClick);
}
