/*
 * Answers questions about component classes by following Parent links from a class to its
 * ancestors, so a derived class also offers what it inherits. The registry owns its entries and
 * hands out pointers to them, and a form class links to the registry's TForm entry instead of
 * being registered itself. The registry must therefore hold TForm before a form class is made, and
 * must outlive it.
 */
#include "controls/core/ClassInfo.h"

#include <algorithm>

#include "controls/core/Exceptions.h"

const TPropertyInfo* TClassInfo::FindProperty(const std::string& name) const {
  // A class's own property comes before an inherited one of the same name, so a class can
  // narrow what it inherits (a tighter range, fewer choices).
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropertyInfo& p : c->Properties)
      if (p.Name == name) return &p;
  return nullptr;
}

std::vector<std::string> TClassInfo::PropertyNames() const {
  std::vector<std::string> names;
  for (const TClassInfo* c = this; c; c = c->Parent)
    for (const TPropertyInfo& p : c->Properties) names.push_back(p.Name);
  std::sort(names.begin(), names.end());
  // unique drops only neighbouring repeats, hence the sort first; a property redeclared by a
  // derived class is then listed once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool TClassInfo::InheritsFrom(const std::string& className) const {
  // The walk starts at the class itself, so a class counts as inheriting from its own name.
  for (const TClassInfo* c = this; c; c = c->Parent)
    if (c->Name == className) return true;
  return false;
}

bool TClassInfo::CanContain(const TClassInfo& child) const {
  const TClassRole r = child.Role;
  switch (Role) {
    case TClassRole::Form:
      return r == TClassRole::Control || r == TClassRole::Container || r == TClassRole::Menu;
    case TClassRole::Container:
      return r == TClassRole::Control || r == TClassRole::Container;
    case TClassRole::Control:
      return false;
    // Items may hold further items, which lets submenus nest.
    case TClassRole::Menu:
    case TClassRole::MenuItem:
      return r == TClassRole::MenuItem;
  }
  return false;
}

TClassInfo& TClassRegistry::Add(TClassInfo info) {
  // Other classes keep pointers to their parent's entry, so an entry is never replaced.
  if (FClasses.count(info.Name)) throw Exception("class '" + info.Name + "' is registered twice");
  // The key needs its own copy: moving info.Name into it would leave the stored entry without a
  // name.
  std::string name = info.Name;
  return FClasses.emplace(std::move(name), std::move(info)).first->second;
}

const TClassInfo* TClassRegistry::Find(const std::string& name) const {
  auto it = FClasses.find(name);
  return it == FClasses.end() ? nullptr : &it->second;
}

std::vector<std::string> TClassRegistry::Names() const {
  std::vector<std::string> names;
  // A class without Create can still be found and serve as a parent, but is not offered as one to
  // create.
  for (const auto& [name, info] : FClasses)
    if (info.Create) names.push_back(name);
  return names;  // the map keeps them sorted
}

TFormClassInfo::TFormClassInfo(std::string name, const TClassRegistry& registry)
    : Name(std::move(name)), Registry(&registry) {
  Info.Name = Name;
  Info.Parent = registry.Find("TForm");
  if (!Info.Parent) throw Exception("form class '" + Name + "': the class registry has no TForm");
  Info.Role = TClassRole::Form;
}

const TPublishedField* TFormClassInfo::FindField(const std::string& name) const {
  for (const TPublishedField& f : Fields)
    if (f.Name == name) return &f;
  return nullptr;
}

const TPublishedMethod* TFormClassInfo::FindMethod(const std::string& name) const {
  for (const TPublishedMethod& m : Methods)
    if (m.Name == name) return &m;
  return nullptr;
}
