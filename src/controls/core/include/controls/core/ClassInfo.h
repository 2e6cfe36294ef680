#pragma once
// Run-time class information for the form-description reader: which component classes exist,
// which properties each one publishes and how a value is applied to it, and which fields and
// handlers a form class publishes. Each class publishes its own properties, next to its own
// definition, with the typed helpers of TPublishing at the end of this file; the reader never
// switches over class names.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "controls/core/Component.h"
#include "controls/core/Exceptions.h"

// A value as written in a description. Before a value reaches a property's Apply, the reader
// has checked it against the property and filled Integer for the named kinds: the index in
// Choices for an Enumeration or a Color name, 1 or 0 for a Boolean True or False, and for a Set
// the mask with bit i set for Choices[i]. A Color written as a number keeps Kind Integer.
enum class TValueKind { Integer, String, Identifier, Set, List };

struct TPropertyValue {
  TValueKind Kind = TValueKind::Integer;
  std::int64_t Integer = 0;
  std::string Text;                // String, Identifier
  std::vector<std::string> Items;  // Set (identifiers) and List (strings)
  int Line = 0;
  int Column = 0;
};

// What a property takes.
enum class TPropertyKind {
  Integer,      // an integer between Min and Max
  Boolean,      // True or False
  String,       // a quoted text
  Enumeration,  // one identifier of Choices
  Set,          // [a, b, ...] of identifiers of Choices
  Strings,      // ( 'a' 'b' ... ): a list of texts
  Color,        // a colour name of Choices, or an integer
  Component,    // the name of another component of the form, of class TypeName or derived
  Event,        // the name of a published handler of the form of event type TypeName
};

// Resolves names while a description is applied to a form.
class TReadContext {
 public:
  virtual ~TReadContext() = default;
  virtual TComponent* FindComponent(const std::string& name) const = 0;
  virtual TNotifyEvent NotifyHandler(const std::string& name) const = 0;
  virtual TKeyPressEvent KeyPressHandler(const std::string& name) const = 0;
};

struct TPropertyInfo {
  std::string Name;
  TPropertyKind Kind = TPropertyKind::Integer;
  std::vector<std::string> Choices;  // Enumeration, Set, Color
  std::string TypeName;              // Component: a class name; Event: "TNotifyEvent" or "TKeyPressEvent"
  std::int64_t Min = INT32_MIN;
  std::int64_t Max = INT32_MAX;
  std::function<void(TComponent&, const TPropertyValue&, const TReadContext&)> Apply;
};

// Where a class may stand in a description, and what may be nested in it.
enum class TClassRole { Form, Control, Container, Menu, MenuItem };

class TClassInfo {
 public:
  std::string Name;
  const TClassInfo* Parent = nullptr;
  TClassRole Role = TClassRole::Control;
  // Creates an instance owned by the form, inside the enclosing component (a container control,
  // the form, a menu or a menu item). Empty for the abstract classes and for forms.
  std::function<TComponent*(TComponent* owner, TComponent* enclosing)> Create;
  std::vector<TPropertyInfo> Properties;

  const TPropertyInfo* FindProperty(const std::string& name) const;
  std::vector<std::string> PropertyNames() const;  // own and inherited, sorted
  bool InheritsFrom(const std::string& className) const;
  // Whether an object of class child may be nested directly inside an object of this class.
  bool CanContain(const TClassInfo& child) const;
};

// The component classes that a form description may name. The control layer's backends each
// carry the registry of the standard classes (controls/StandardClasses.h).
class TClassRegistry {
 public:
  TClassInfo& Add(TClassInfo info);
  const TClassInfo* Find(const std::string& name) const;
  std::vector<std::string> Names() const;  // the classes that can be created, sorted

 private:
  std::map<std::string, TClassInfo> FClasses;
};

struct TPublishedField {
  std::string Name;
  std::string ClassName;
  std::function<bool(TComponent&, TComponent*)> Set;  // false when the component has the wrong class
  std::function<bool(TComponent&)> IsSet;
};

struct TPublishedMethod {
  std::string Name;
  std::string EventType;  // "TNotifyEvent" or "TKeyPressEvent"
  std::function<TNotifyEvent(TComponent&)> Notify;
  std::function<TKeyPressEvent(TComponent&)> KeyPress;
};

// A form class: its name, its base class info (TForm's), and what it publishes.
class TFormClassInfo {
 public:
  TFormClassInfo(std::string name, const TClassRegistry& registry);

  template <class F, class C>
  TFormClassInfo& Field(const std::string& name, C* F::*member) {
    Fields.push_back({name, C::ClassName,
                      [member](TComponent& form, TComponent* c) {
                        auto* typed = dynamic_cast<C*>(c);
                        if (!typed) return false;
                        static_cast<F&>(form).*member = typed;
                        return true;
                      },
                      [member](TComponent& form) { return (static_cast<F&>(form).*member) != nullptr; }});
    return *this;
  }

  template <class F>
  TFormClassInfo& Handler(const std::string& name, void (F::*method)(TObject*)) {
    Methods.push_back({name,
                       "TNotifyEvent",
                       [method](TComponent& form) { return TNotifyEvent(&static_cast<F&>(form), method); },
                       {}});
    return *this;
  }

  template <class F>
  TFormClassInfo& Handler(const std::string& name, void (F::*method)(TObject*, char32_t&)) {
    Methods.push_back({name, "TKeyPressEvent", {}, [method](TComponent& form) {
                         return TKeyPressEvent(&static_cast<F&>(form), method);
                       }});
    return *this;
  }

  const TPublishedField* FindField(const std::string& name) const;
  const TPublishedMethod* FindMethod(const std::string& name) const;

  std::string Name;
  const TClassRegistry* Registry;
  TClassInfo Info;  // the form class as the reader sees it: TForm's properties, role Form
  std::vector<TPublishedField> Fields;
  std::vector<TPublishedMethod> Methods;
};

// The names of an enumeration's values, a set's elements or a property's named colours as a
// description writes them, each with what it stands for.
template <class V>
using TNamedValues = std::vector<std::pair<std::string, V>>;

template <class V>
std::vector<std::string> NamesOf(const TNamedValues<V>& values) {
  std::vector<std::string> names;
  for (const auto& [name, value] : values) names.push_back(name);
  return names;
}

// The published properties of class C, added to a registry by the class itself. Each property
// is applied through a setter of the class, a member function or any callable taking a C& and
// the value, with the value the reader has already checked and resolved: a named value arrives
// as what its name stands for, never as a name to look up again.
template <class C>
class TPublishing {
 public:
  // Publishes class C under its ClassName, derived from parent (nullptr for a root class). A
  // class without create cannot be created by a description (a form, an abstract base).
  TPublishing(TClassRegistry& registry, const char* parent, TClassRole role,
              std::function<TComponent*(TComponent* owner, TComponent* enclosing)> create = {}) {
    TClassInfo info;
    info.Name = C::ClassName;
    info.Parent = parent ? registry.Find(parent) : nullptr;
    if (parent && !info.Parent) throw Exception(std::string("class ") + C::ClassName + ": no parent class " + parent);
    info.Role = role;
    info.Create = std::move(create);
    FInfo = &registry.Add(std::move(info));
  }
  TPublishing(const TPublishing&) = delete;
  TPublishing& operator=(const TPublishing&) = delete;

  template <class F>
  TPublishing& Integer(const char* name, std::int64_t min, std::int64_t max, F set) {
    TPropertyInfo& p = Add(name, TPropertyKind::Integer, [set](C& c, const TPropertyValue& v, const TReadContext&) {
      std::invoke(set, c, static_cast<int>(v.Integer));
    });
    p.Min = min;
    p.Max = max;
    return *this;
  }
  template <class F>
  TPublishing& Boolean(const char* name, F set) {
    Add(name, TPropertyKind::Boolean,
        [set](C& c, const TPropertyValue& v, const TReadContext&) { std::invoke(set, c, v.Integer != 0); });
    return *this;
  }
  template <class F>
  TPublishing& String(const char* name, F set) {
    Add(name, TPropertyKind::String,
        [set](C& c, const TPropertyValue& v, const TReadContext&) { std::invoke(set, c, v.Text); });
    return *this;
  }
  template <class F>
  TPublishing& Strings(const char* name, F set) {
    Add(name, TPropertyKind::Strings,
        [set](C& c, const TPropertyValue& v, const TReadContext&) { std::invoke(set, c, v.Items); });
    return *this;
  }
  template <class E, class F>
  TPublishing& Enumeration(const char* name, const TNamedValues<E>& values, F set) {
    Add(name, TPropertyKind::Enumeration, [values, set](C& c, const TPropertyValue& v, const TReadContext&) {
      std::invoke(set, c, values.at(static_cast<std::size_t>(v.Integer)).second);
    }).Choices = NamesOf(values);
    return *this;
  }
  // A set of elements, each standing for bits; the setter gets the bits of the elements written.
  template <class F>
  TPublishing& Set(const char* name, const TNamedValues<unsigned>& elements, F set) {
    Add(name, TPropertyKind::Set, [elements, set](C& c, const TPropertyValue& v, const TReadContext&) {
      unsigned bits = 0;
      for (std::size_t i = 0; i < elements.size(); ++i)
        if ((v.Integer >> i) & 1) bits |= elements[i].second;
      std::invoke(set, c, bits);
    }).Choices = NamesOf(elements);
    return *this;
  }
  // A colour, by one of its names or as a number.
  template <class V, class F>
  TPublishing& Color(const char* name, const TNamedValues<V>& named, F set) {
    Add(name, TPropertyKind::Color, [named, set](C& c, const TPropertyValue& v, const TReadContext&) {
      std::invoke(set, c,
                  v.Kind == TValueKind::Integer ? static_cast<V>(v.Integer)
                                                : named.at(static_cast<std::size_t>(v.Integer)).second);
    }).Choices = NamesOf(named);
    return *this;
  }
  // Another component of the form, of class T or derived; resolved once all of them exist.
  template <class T, class F>
  TPublishing& Reference(const char* name, F set) {
    Add(name, TPropertyKind::Component, [set](C& c, const TPropertyValue& v, const TReadContext& context) {
      std::invoke(set, c, dynamic_cast<T*>(context.FindComponent(v.Text)));
    }).TypeName = T::ClassName;
    return *this;
  }
  TPublishing& Event(const char* name, TNotifyEvent C::*slot) {
    Add(name, TPropertyKind::Event, [slot](C& c, const TPropertyValue& v, const TReadContext& context) {
      c.*slot = context.NotifyHandler(v.Text);
    }).TypeName = "TNotifyEvent";
    return *this;
  }
  TPublishing& Event(const char* name, TKeyPressEvent C::*slot) {
    Add(name, TPropertyKind::Event, [slot](C& c, const TPropertyValue& v, const TReadContext& context) {
      c.*slot = context.KeyPressHandler(v.Text);
    }).TypeName = "TKeyPressEvent";
    return *this;
  }

 private:
  TPropertyInfo& Add(const char* name, TPropertyKind kind,
                     std::function<void(C&, const TPropertyValue&, const TReadContext&)> apply) {
    TPropertyInfo p;
    p.Name = name;
    p.Kind = kind;
    p.Apply = [apply = std::move(apply)](TComponent& c, const TPropertyValue& v, const TReadContext& context) {
      apply(static_cast<C&>(c), v, context);
    };
    FInfo->Properties.push_back(std::move(p));
    return FInfo->Properties.back();
  }

  TClassInfo* FInfo;  // the class's entry in the registry, which never moves
};
