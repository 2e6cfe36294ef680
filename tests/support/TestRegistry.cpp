/*
 * Builds the table of test classes that the form reader works from, and implements the few test
 * components that have behaviour. Each property is described by a TPropertyInfo whose Apply first
 * records the write in the log of the owning form and then stores the value in a plain member.
 * MakeRegistry puts these together into classes, TestRegistry keeps the single result, and
 * TestFormClass adds the fields and handlers of TTestForm on top. Naming, loading and handler
 * calls go into the same log, so the order of entries shows the order in which things happened.
 */
#include "TestRegistry.h"

#include <utility>

namespace {

// Looks at the component itself and then at its direct owner, no further. A component owned by
// something other than a form gives null.
TTestFormBase* FormOf(TComponent& c) {
  if (auto* form = dynamic_cast<TTestFormBase*>(&c)) return form;
  return dynamic_cast<TTestFormBase*>(c.Owner());
}

// Without a form there is nowhere to log, and the entry is silently dropped.
void Note(TComponent& c, const std::string& entry) {
  if (TTestFormBase* form = FormOf(c)) form->Log.push_back(entry);
}

using TSetter = std::function<void(TComponent&, const TPropertyValue&, const TReadContext&)>;

// A property of class T. Its Apply logs the write, counts it when the form is not loading, and
// then runs set on the component as a T.
template <class T, class F>
TPropertyInfo Property(std::string name, TPropertyKind kind, F set) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = kind;
  // The name and the setter are captured by value, because this function outlives the call that
  // made it. If the component is not a T, the reference cast below throws std::bad_cast.
  p.Apply = [name, set](TComponent& c, const TPropertyValue& v, const TReadContext& context) {
    // Logged before the setter runs, so a write that throws still leaves its entry: FailWith on
    // EFlag adds "EFlag.FailWith" and then fails.
    Note(c, c.Name() + "." + name);
    if (!c.Loading())
      if (TTestFormBase* form = FormOf(c)) ++form->WritesWhileNotLoading;
    set(dynamic_cast<T&>(c), v, context);
  };
  return p;
}

// The limits are only recorded in the description; Apply does not check them. The default range is
// that of a 32-bit integer, so a value within it survives the cast to int.
template <class T>
TPropertyInfo Integer(std::string name, int T::*member, std::int64_t min = INT32_MIN, std::int64_t max = INT32_MAX) {
  TPropertyInfo p = Property<T>(
      std::move(name), TPropertyKind::Integer,
      [member](T& c, const TPropertyValue& v, const TReadContext&) { c.*member = static_cast<int>(v.Integer); });
  p.Min = min;
  p.Max = max;
  return p;
}

template <class T>
TPropertyInfo Boolean(std::string name, bool T::*member) {
  return Property<T>(std::move(name), TPropertyKind::Boolean,
                     [member](T& c, const TPropertyValue& v, const TReadContext&) { c.*member = v.Integer != 0; });
}

template <class T>
TPropertyInfo String(std::string name, std::string T::*member) {
  return Property<T>(std::move(name), TPropertyKind::String,
                     [member](T& c, const TPropertyValue& v, const TReadContext&) { c.*member = v.Text; });
}

// The number is stored as it comes, without a look at the choices. Their order therefore has to
// agree with the values that M gives to the names.
template <class T, class M>
TPropertyInfo Enumeration(std::string name, M T::*member, std::vector<std::string> choices) {
  TPropertyInfo p = Property<T>(
      std::move(name), TPropertyKind::Enumeration,
      [member](T& c, const TPropertyValue& v, const TReadContext&) { c.*member = static_cast<M>(v.Integer); });
  p.Choices = std::move(choices);
  return p;
}

// The value arrives as one integer that already combines the chosen elements, and it is stored
// whole, replacing the earlier set rather than adding to it.
template <class T>
TPropertyInfo Set(std::string name, unsigned T::*member, std::vector<std::string> choices) {
  TPropertyInfo p = Property<T>(
      std::move(name), TPropertyKind::Set,
      [member](T& c, const TPropertyValue& v, const TReadContext&) { c.*member = static_cast<unsigned>(v.Integer); });
  p.Choices = std::move(choices);
  return p;
}

// These two tables run in parallel: the position of a name in the first is the position of its
// value in the second. Add or move entries in both at once.
const std::vector<std::string> ColorNames = {"clBlack", "clRed", "clBlue", "clWindow", "clWindowText", "clBtnFace"};
const std::vector<std::uint32_t> ColorValues = {0x000000, 0x0000FF, 0xFF0000, 0x80000005, 0x80000008, 0x8000000F};

template <class T>
TPropertyInfo Color(std::string name, std::uint32_t T::*member) {
  TPropertyInfo p =
      Property<T>(std::move(name), TPropertyKind::Color, [member](T& c, const TPropertyValue& v, const TReadContext&) {
        // For an identifier the integer is a position in the tables: clBlue is at 2 and becomes
        // 0xFF0000. Any other kind of value is the colour itself. A position past the end makes
        // at() throw.
        c.*member =
            v.Kind == TValueKind::Identifier ? ColorValues.at(v.Integer) : static_cast<std::uint32_t>(v.Integer);
      });
  p.Choices = ColorNames;
  p.Min = 0;
  // The upper limit covers all 32 bits, because values such as 0x8000000F lie above the largest
  // signed integer.
  p.Max = 0xFFFFFFFF;
  return p;
}

template <class T, class C>
TPropertyInfo Reference(std::string name, C* T::*member) {
  TPropertyInfo p = Property<T>(std::move(name), TPropertyKind::Component,
                                [member](T& c, const TPropertyValue& v, const TReadContext& context) {
                                  // The cast gives null for an unknown name and for a component of
                                  // another class alike, so both end in the same message, such as
                                  // "no TEdit 'Panel2'". The member keeps its old value then.
                                  auto* target = dynamic_cast<C*>(context.FindComponent(v.Text));
                                  if (!target) throw Exception("no " + std::string(C::ClassName) + " '" + v.Text + "'");
                                  c.*member = target;
                                });
  p.TypeName = C::ClassName;
  return p;
}

// The description holds only the handler's name; the context turns it into a callable event at the
// time of the write.
template <class T>
TPropertyInfo Notify(std::string name, TNotifyEvent T::*member) {
  TPropertyInfo p = Property<T>(std::move(name), TPropertyKind::Event,
                                [member](T& c, const TPropertyValue& v, const TReadContext& context) {
                                  c.*member = context.NotifyHandler(v.Text);
                                });
  p.TypeName = "TNotifyEvent";
  return p;
}

// Kept apart from Notify because the event has another signature, so it needs the context's other
// lookup and its own type name.
template <class T>
TPropertyInfo KeyPress(std::string name, TKeyPressEvent T::*member) {
  TPropertyInfo p = Property<T>(std::move(name), TPropertyKind::Event,
                                [member](T& c, const TPropertyValue& v, const TReadContext& context) {
                                  c.*member = context.KeyPressHandler(v.Text);
                                });
  p.TypeName = "TKeyPressEvent";
  return p;
}

// Written for TComponent, the common base, so that the same property can be given to the form, the
// controls and the menu items.
TPropertyInfo FailWith() {
  return Property<TComponent>("FailWith", TPropertyKind::String,
                              [](TComponent&, const TPropertyValue& v, const TReadContext&) {
                                throw ETestSetterFailure("FailWith: " + v.Text);
                              });
}

// T needs a constructor taking the owner and the enclosing component. The parent is kept as a
// pointer, so the class it points to must outlive this description.
template <class T>
TClassInfo Class(const TClassInfo* parent, TClassRole role, std::vector<TPropertyInfo> properties) {
  TClassInfo info;
  info.Name = T::ClassName;
  info.Parent = parent;
  info.Role = role;
  info.Create = [](TComponent* owner, TComponent* enclosing) -> TComponent* { return new T(owner, enclosing); };
  info.Properties = std::move(properties);
  return info;
}

TClassRegistry MakeRegistry() {
  TClassRegistry r;
  using F = TTestFormBase;
  // Filled in by hand rather than through Class, since TTestFormBase has no constructor with an
  // owner and an enclosing component. Create is not set, so the registry itself offers no way to
  // make a form.
  TClassInfo form;
  form.Name = "TForm";
  form.Role = TClassRole::Form;
  form.Properties = {
      String<F>("Caption", &F::Caption),
      Integer<F>("Left", &F::Left),
      Integer<F>("Top", &F::Top),
      Integer<F>("Width", &F::Width, 0, 65535),
      Integer<F>("Height", &F::Height, 0, 65535),
      Color<F>("Color", &F::Color),
      Integer<F>("Font.Height", &F::FontHeight, -1000, 1000),
      Set<F>("Font.Style", &F::FontStyle, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}),
      Enumeration<F>("Position", &F::Position, {"poDesigned", "poDefault", "poDesktopCenter", "poScreenCenter"}),
      Boolean<F>("ShowHint", &F::ShowHint),
      Reference<F>("PopupMenu", &F::PopupMenu),
      Notify<F>("OnShow", &F::OnShow),
      FailWith(),
  };
  r.Add(std::move(form));

  using C = TTestControl;
  // Create is left unset here too, which is what makes TControl abstract: it only provides
  // properties for the classes below.
  TClassInfo control;
  control.Name = C::ClassName;
  control.Role = TClassRole::Control;
  control.Properties = {
      Integer<C>("Left", &C::Left),
      Integer<C>("Top", &C::Top),
      Integer<C>("Width", &C::Width, 0, 65535),
      Integer<C>("Height", &C::Height, 0, 65535),
      Set<C>("Anchors", &C::Anchors, {"akLeft", "akTop", "akRight", "akBottom"}),
      Enumeration<C>("Align", &C::Align, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}),
      Color<C>("Color", &C::Color),
      Integer<C>("Font.Height", &C::FontHeight, -1000, 1000),
      Color<C>("Font.Color", &C::FontColor),
      String<C>("Caption", &C::Caption),
      String<C>("Hint", &C::Hint),
      Boolean<C>("ShowHint", &C::ShowHint),
      Reference<C>("PopupMenu", &C::PopupMenu),
      Notify<C>("OnClick", &C::OnClick),
      FailWith(),
  };
  // This points at the entry inside the registry, so TControl must be added before its
  // descendants, and the entry must stay at the same address while more classes are added and when
  // the registry is returned.
  const TClassInfo* controlInfo = &r.Add(std::move(control));

  using E = TTestEdit;
  // Text is written through SetText instead of straight into the member, so that a write made
  // outside loading raises OnChange as a real edit would.
  r.Add(Class<E>(controlInfo, TClassRole::Control,
                 {
                     Property<E>("Text", TPropertyKind::String,
                                 [](E& e, const TPropertyValue& v, const TReadContext&) { e.SetText(v.Text); }),
                     Integer<E>("MaxLength", &E::MaxLength, 0),
                     Boolean<E>("ReadOnly", &E::ReadOnly),
                     Notify<E>("OnChange", &E::OnChange),
                     KeyPress<E>("OnKeyPress", &E::OnKeyPress),
                 }));
  r.Add(Class<TTestLabel>(controlInfo, TClassRole::Control,
                          {Reference<TTestLabel>("FocusControl", &TTestLabel::FocusControl)}));
  using L = TTestCheckListBox;
  // Writing Items replaces the whole list; nothing is appended to earlier entries.
  r.Add(Class<L>(controlInfo, TClassRole::Control,
                 {
                     Property<L>("Items", TPropertyKind::Strings,
                                 [](L& l, const TPropertyValue& v, const TReadContext&) { l.Items = v.Items; }),
                     Integer<L>("ItemHeight", &L::ItemHeight, 1, 1000),
                     Notify<L>("OnClickCheck", &L::OnClickCheck),
                 }));
  r.Add(Class<TTestPanel>(
      controlInfo, TClassRole::Container,
      {Enumeration<TTestPanel>("BevelOuter", &TTestPanel::BevelOuter, {"bvNone", "bvLowered", "bvRaised"})}));
  // It has no properties of its own, and differs from a plain control by its Container role.
  r.Add(Class<TTestGroupBox>(controlInfo, TClassRole::Container, {}));
  // The menu classes have no parent, as they are not controls, so they list Left and Top or
  // Caption and OnClick themselves.
  r.Add(Class<TTestPopupMenu>(
      nullptr, TClassRole::Menu,
      {Integer<TTestPopupMenu>("Left", &TTestPopupMenu::Left), Integer<TTestPopupMenu>("Top", &TTestPopupMenu::Top)}));
  r.Add(Class<TTestMenuItem>(nullptr, TClassRole::MenuItem,
                             {String<TTestMenuItem>("Caption", &TTestMenuItem::Caption),
                              Notify<TTestMenuItem>("OnClick", &TTestMenuItem::OnClick), FailWith()}));
  return r;
}

// The handlers of the test form do nothing but this, so a test can tell from the count and from
// entries like "handler FormShow" which ones ran and when.
void Called(TTestForm& form, const char* handler) {
  ++form.HandlerCalls;
  form.Log.push_back(std::string("handler ") + handler);
}

}  // namespace

void TTestFormBase::Loaded() { Log.push_back("Loaded " + Name()); }

// The base call comes first so that the name is in place before the entry is made. A component is
// thus logged as new when it gets its name, not when it is constructed, and renaming it logs
// again.
void TTestComponent::SetName(const std::string& name) {
  TComponent::SetName(name);
  Note(*this, "new " + name);
}

void TTestComponent::Loaded() { Note(*this, "Loaded " + Name()); }

// Setting the same text twice raises OnChange only once. The member is updated before the event,
// so a handler that reads Text sees the new value. While loading, the text is stored without an
// event.
void TTestEdit::SetText(const std::string& text) {
  if (text == Text) return;
  Text = text;
  if (!Loading() && OnChange) OnChange(this);
}

// The handler receives this function's own copy of the key by reference, so a change it makes ends
// here. Text is not touched in any case.
void TTestEdit::TypeKey(char32_t key) {
  if (!Loading() && OnKeyPress) OnKeyPress(this, key);
}

void TTestForm::Loaded() {
  TTestFormBase::Loaded();
  // Taken at this moment on purpose: a field bound later would leave the flag false even though
  // its pointer is set by the time a test looks.
  FieldsBoundWhenLoaded = CheckListBox1 && Panel2 && EFlag && PopupMenu1 && SelectAll1;
}

void TTestForm::FormShow(TObject*) { Called(*this, "FormShow"); }
void TTestForm::EFlagChange(TObject*) { Called(*this, "EFlagChange"); }
void TTestForm::SelectAll1Click(TObject*) { Called(*this, "SelectAll1Click"); }
void TTestForm::CheckListBox1ClickCheck(TObject*) { Called(*this, "CheckListBox1ClickCheck"); }
void TTestForm::EFlagKeyPress(TObject*, char32_t&) { Called(*this, "EFlagKeyPress"); }

const TClassRegistry& TestRegistry() {
  // Built on the first call and shared from then on, so pointers into the registry stay valid for
  // all its users.
  static const TClassRegistry registry = MakeRegistry();
  return registry;
}

const TFormClassInfo& TestFormClass() {
  static const TFormClassInfo info = [] {
    // Calling TestRegistry here completes the registry before this description exists, so at exit
    // it is also destroyed after it.
    TFormClassInfo f("TTestForm", TestRegistry());
    // Each string is the name used in a form description and must go with the right member. The
    // five fields are the ones TTestForm::Loaded checks, so a new field belongs in both places.
    f.Field("CheckListBox1", &TTestForm::CheckListBox1)
        .Field("Panel2", &TTestForm::Panel2)
        .Field("EFlag", &TTestForm::EFlag)
        .Field("PopupMenu1", &TTestForm::PopupMenu1)
        .Field("SelectAll1", &TTestForm::SelectAll1)
        .Handler("EFlagChange", &TTestForm::EFlagChange)
        .Handler("SelectAll1Click", &TTestForm::SelectAll1Click)
        .Handler("FormShow", &TTestForm::FormShow)
        .Handler("CheckListBox1ClickCheck", &TTestForm::CheckListBox1ClickCheck)
        .Handler("EFlagKeyPress", &TTestForm::EFlagKeyPress);
    return f;
  }();
  return info;
}
