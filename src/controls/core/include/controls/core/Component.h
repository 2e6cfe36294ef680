#pragma once
// Components and event slots, the ground every control and form stands on.
//
// A TComponent has a Name and an owner; an owner destroys what it owns. An event slot holds
// nothing or a handler bound to an object, so attaching, detaching and comparing handlers are
// plain assignments and comparisons.

#include <string>
#include <utility>
#include <vector>

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A method bound to an object: the object and a pointer to one of its member functions.
template <class... Args>
class TMethodEvent {
 public:
  using Code = void (TObject::*)(Args...);

  TMethodEvent() = default;
  TMethodEvent(std::nullptr_t) {}
  template <class T>
  TMethodEvent(T* object, void (T::*method)(Args...)) : Data(object), Method(static_cast<Code>(method)) {}

  explicit operator bool() const { return Data != nullptr && Method != nullptr; }
  void operator()(Args... args) const { (Data->*Method)(std::forward<Args>(args)...); }
  bool operator==(const TMethodEvent&) const = default;

  TObject* Data = nullptr;
  Code Method = nullptr;
};

using TNotifyEvent = TMethodEvent<TObject*>;
// Key is the typed character as a Unicode code point; a handler refuses it by setting 0.
using TKeyPressEvent = TMethodEvent<TObject*, char32_t&>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& name);
  TComponent* Owner() const { return FOwner; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(index); }
  TComponent* FindComponent(const std::string& name) const;

  // True while this component, or the form that owns it, is being read from its description.
  bool Loading() const;
  void SetLoading(bool loading) { FLoading = loading; }

  // Called once after the whole description has been read and every reference resolved.
  virtual void Loaded() {}

 protected:
  // Destroys the owned components, last created first. Controls call it at the start of their
  // destructor, while their own window and parent are still whole.
  void DestroyComponents();

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  std::string FName;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  bool FLoading = false;
};

// Runs a function when the scope ends, on every path out of it: a guard set for the length of
// a handler is restored even when a call inside raises an error.
template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : FCall(std::move(f)) {}
  ~TScopeExit() { FCall(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FCall;
};
