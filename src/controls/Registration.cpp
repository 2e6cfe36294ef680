// The standard component classes and their published properties, as the form-description
// reader sees them. Each class lists only its own properties; the rest come from its parent.

#include <map>

#include "CheckLst.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"

namespace {

// An unchecked downcast: a setter may be applied only to a component of the class that lists the
// property, or of a class derived from it.
template <class T>
T& As(TComponent& c) {
  return static_cast<T&>(c);
}

using Setter = std::function<void(TComponent&, const TPropertyValue&, const TReadContext&)>;

// Builds a whole-number property with its inclusive limits. The limits are only stored here; the
// setters below cast to int without checking them again.
TPropertyInfo Integer(const std::string& name, std::int64_t min, std::int64_t max, Setter set) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = TPropertyKind::Integer;
  p.Min = min;
  p.Max = max;
  p.Apply = std::move(set);
  return p;
}

// Builds a property of any other kind. Choices holds the permitted names for enumerations, sets
// and colours; type names the component class or event type that a reference must have.
TPropertyInfo Prop(const std::string& name, TPropertyKind kind, Setter set, std::vector<std::string> choices = {},
                   std::string type = {}) {
  TPropertyInfo p;
  p.Name = name;
  p.Kind = kind;
  p.Choices = std::move(choices);
  p.TypeName = std::move(type);
  p.Apply = std::move(set);
  return p;
}

// Colours are looked up by name and carry their own values, so unlike the name lists below, the
// order of these entries does not matter.
const std::map<std::string, TColor>& ColorNames() {
  static const std::map<std::string, TColor> names = {
      {"clBlack", clBlack},         {"clRed", clRed},         {"clGreen", clGreen},
      {"clBlue", clBlue},           {"clWhite", clWhite},     {"clWindow", clWindow},
      {"clWindowText", clWindowText}, {"clBtnFace", clBtnFace}, {"clBtnText", clBtnText},
      {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText},
      {"clInfoBk", clInfoBk},       {"clInfoText", clInfoText}};
  return names;
}

// Takes the names from the map that ColorOf searches, so a colour added there becomes a permitted
// choice as well.
std::vector<std::string> ColorChoices() {
  std::vector<std::string> names;
  for (const auto& [name, value] : ColorNames()) names.push_back(name);
  return names;
}

// A colour arrives either as a number, which is used as it is, or as a name. A name that is not in
// the map makes at() throw std::out_of_range.
TColor ColorOf(const TPropertyValue& v) {
  if (v.Kind == TValueKind::Integer) return static_cast<TColor>(v.Integer);
  return ColorNames().at(v.Text);
}

// In these lists the position is the value: IndexOf turns a name into a number that is cast to the
// enumeration or used as a bit number. Each list must therefore keep the order of the values it
// stands for. They are built during static initialisation, so Standard() must not be called from
// another file's static initialiser.
const std::vector<std::string> AlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const std::vector<std::string> AnchorNames = {"akLeft", "akTop", "akRight", "akBottom"};
const std::vector<std::string> StyleNames = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const std::vector<std::string> CursorNames = {"crDefault", "crArrow", "crHandPoint", "crIBeam"};
const std::vector<std::string> CharsetNames = {"ANSI_CHARSET", "DEFAULT_CHARSET"};
const std::vector<std::string> BevelNames = {"bvNone", "bvLowered", "bvRaised"};
const std::vector<std::string> PositionNames = {"poDesigned", "poDefault", "poDesktopCenter", "poScreenCenter"};
const std::vector<std::string> WindowStateNames = {"wsNormal", "wsMinimized", "wsMaximized"};

// Returns the position of name. An unknown name gives 0, the same result as the first entry, so
// callers cannot tell the two apart.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}

// Sets one bit for each listed name, at the name's position: akLeft and akRight are positions 0
// and 2, which gives 1 | 4 = 5. Repeated names change nothing, and an empty set gives 0.
unsigned SetOf(const std::vector<std::string>& names, const TPropertyValue& v) {
  unsigned bits = 0;
  for (const std::string& item : v.Items) bits |= 1u << IndexOf(names, item);
  return bits;
}

TFont* FontOf(TComponent& c) { return As<TControl>(c).Font(); }

// Adds the font settings as dotted names on the control itself. Each setter fetches the control's
// own TFont through FontOf at the time it is applied, so no font object is held by the registry.
void AddFontProperties(TClassInfo& info) {
  using K = TPropertyKind;
  info.Properties.push_back(Prop("Font.Name", K::String, [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
    FontOf(c)->SetName(v.Text);
  }));
  info.Properties.push_back(Integer("Font.Height", -1000, 1000, [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
    FontOf(c)->SetHeight(static_cast<int>(v.Integer));
  }));
  info.Properties.push_back(Prop("Font.Color", K::Color, [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
    FontOf(c)->SetColor(ColorOf(v));
  }, ColorChoices()));
  info.Properties.push_back(Prop("Font.Style", K::Set, [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
    FontOf(c)->SetStyle(SetOf(StyleNames, v));
  }, StyleNames));
  // The charset is stored as its position in CharsetNames, 0 or 1.
  info.Properties.push_back(Prop("Font.Charset", K::Enumeration, [](TComponent& c, const TPropertyValue& v, const TReadContext&) {
    FontOf(c)->SetCharset(IndexOf(CharsetNames, v.Text));
  }, CharsetNames));
}

// The shared head of the setter lambdas. It captures nothing, so a setter depends only on its
// arguments; those that do not need context cast it to void to avoid an unused-parameter warning.
#define SETTER [](TComponent & c, const TPropertyValue& v, const TReadContext& context)

// Registers the two base classes that the visible controls inherit from. Neither gets a Create
// function, so they only supply properties to their descendants.
void RegisterControl(TClassRegistry& registry) {
  using K = TPropertyKind;
  TClassInfo info;
  info.Name = "TControl";
  // Makes the four geometry properties from one body. The lambda captures which by value because
  // it is stored in the registry and runs long after bound has returned.
  auto bound = [](const char* name, int which) {
    return Integer(name, -100000, 100000, [which](TComponent& c, const TPropertyValue& v, const TReadContext&) {
      auto& control = As<TControl>(c);
      const int n = static_cast<int>(v.Integer);
      switch (which) {
        case 0: control.SetLeft(n); break;
        case 1: control.SetTop(n); break;
        case 2: control.SetWidth(n); break;
        default: control.SetHeight(n); break;
      }
    });
  };
  info.Properties.push_back(bound("Left", 0));
  info.Properties.push_back(bound("Top", 1));
  info.Properties.push_back(bound("Width", 2));
  info.Properties.push_back(bound("Height", 3));
  // The name's position becomes the TAlign value, so "alBottom" is applied as 2.
  info.Properties.push_back(Prop("Align", K::Enumeration, SETTER {
    (void)context;
    As<TControl>(c).SetAlign(static_cast<TAlign>(IndexOf(AlignNames, v.Text)));
  }, AlignNames));
  info.Properties.push_back(Prop("Anchors", K::Set, SETTER {
    (void)context;
    As<TControl>(c).SetAnchors(SetOf(AnchorNames, v));
  }, AnchorNames));
  info.Properties.push_back(Prop("Caption", K::String, SETTER { (void)context; As<TControl>(c).SetCaption(v.Text); }));
  info.Properties.push_back(Prop("Color", K::Color, SETTER { (void)context; As<TControl>(c).SetColor(ColorOf(v)); }, ColorChoices()));
  info.Properties.push_back(Prop("ParentColor", K::Boolean, SETTER { (void)context; As<TControl>(c).SetParentColor(v.Integer != 0); }));
  info.Properties.push_back(Prop("ParentFont", K::Boolean, SETTER { (void)context; As<TControl>(c).SetParentFont(v.Integer != 0); }));
  info.Properties.push_back(Prop("Hint", K::String, SETTER { (void)context; As<TControl>(c).SetHint(v.Text); }));
  info.Properties.push_back(Prop("ShowHint", K::Boolean, SETTER { (void)context; As<TControl>(c).SetShowHint(v.Integer != 0); }));
  info.Properties.push_back(Prop("ParentShowHint", K::Boolean, SETTER { (void)context; As<TControl>(c).SetParentShowHint(v.Integer != 0); }));
  info.Properties.push_back(Prop("Visible", K::Boolean, SETTER { (void)context; As<TControl>(c).SetVisible(v.Integer != 0); }));
  info.Properties.push_back(Prop("Enabled", K::Boolean, SETTER { (void)context; As<TControl>(c).SetEnabled(v.Integer != 0); }));
  info.Properties.push_back(Prop("Cursor", K::Enumeration, SETTER {
    (void)context;
    As<TControl>(c).SetCursor(static_cast<TCursor>(IndexOf(CursorNames, v.Text)));
  }, CursorNames));
  // The reference is resolved by name when the property is applied. A component of another class
  // fails the dynamic_cast and sets a null menu instead of a wrongly typed pointer.
  info.Properties.push_back(Prop("PopupMenu", K::Component, SETTER {
    As<TControl>(c).SetPopupMenu(dynamic_cast<TPopupMenu*>(context.FindComponent(v.Text)));
  }, {}, "TPopupMenu"));
  // The description holds just the handler's name; context turns it into a callable, and the type
  // name tells which signature is expected.
  info.Properties.push_back(Prop("OnClick", K::Event, SETTER { As<TControl>(c).OnClick = context.NotifyHandler(v.Text); }, {}, "TNotifyEvent"));
  AddFontProperties(info);
  registry.Add(std::move(info));

  TClassInfo win;
  win.Name = "TWinControl";
  // TControl has to be in the registry by now, since the lookup gives the entry that TWinControl
  // inherits from.
  win.Parent = registry.Find("TControl");
  // Tab settings start at this level, so classes placed directly under TControl do not have them.
  win.Properties.push_back(Integer("TabOrder", 0, 10000, SETTER { (void)context; As<TWinControl>(c).SetTabOrder(static_cast<int>(v.Integer)); }));
  win.Properties.push_back(Prop("TabStop", K::Boolean, SETTER { (void)context; As<TWinControl>(c).SetTabStop(v.Integer != 0); }));
  registry.Add(std::move(win));
}

// Prepares the entry of a class that the reader can create, with its parent already looked up. The
// caller adds its own properties and then moves the entry into the registry; parent must have been
// registered before.
template <class T>
TClassInfo Creatable(TClassRegistry& registry, const char* parent, TClassRole role) {
  TClassInfo info;
  info.Name = T::ClassName;
  info.Parent = registry.Find(parent);
  info.Role = role;
  info.Create = [](TComponent* owner, TComponent* enclosing) -> TComponent* {
    auto* control = new T(owner);
    // Owner and enclosing component are separate: the first goes to the constructor, the second
    // becomes the visual parent only if it is a TWinControl. Otherwise the control is created
    // without a parent.
    if (auto* parentControl = dynamic_cast<TWinControl*>(enclosing)) control->SetParent(parentControl);
    return control;
  };
  return info;
}

void RegisterStd(TClassRegistry& registry) {
  using K = TPropertyKind;
  TClassInfo edit = Creatable<TEdit>(registry, "TWinControl", TClassRole::Control);
  edit.Properties.push_back(Prop("Text", K::String, SETTER { (void)context; As<TEdit>(c).SetText(v.Text); }));
  // The upper limit is the largest 32-bit int, so the cast cannot lose anything for values in
  // range.
  edit.Properties.push_back(Integer("MaxLength", 0, 2147483647, SETTER { (void)context; As<TEdit>(c).SetMaxLength(static_cast<int>(v.Integer)); }));
  edit.Properties.push_back(Prop("ReadOnly", K::Boolean, SETTER { (void)context; As<TEdit>(c).SetReadOnly(v.Integer != 0); }));
  edit.Properties.push_back(Prop("AutoSize", K::Boolean, SETTER { (void)context; As<TEdit>(c).SetAutoSize(v.Integer != 0); }));
  edit.Properties.push_back(Prop("OnChange", K::Event, SETTER { As<TEdit>(c).OnChange = context.NotifyHandler(v.Text); }, {}, "TNotifyEvent"));
  edit.Properties.push_back(Prop("OnKeyPress", K::Event, SETTER { As<TEdit>(c).OnKeyPress = context.KeyPressHandler(v.Text); }, {}, "TKeyPressEvent"));
  registry.Add(std::move(edit));

  // A label hangs under TControl, not TWinControl, and so takes no part in the tab order.
  TClassInfo label = Creatable<TLabel>(registry, "TControl", TClassRole::Control);
  label.Properties.push_back(Prop("AutoSize", K::Boolean, SETTER { (void)context; As<TLabel>(c).SetAutoSize(v.Integer != 0); }));
  label.Properties.push_back(Prop("Transparent", K::Boolean, SETTER { (void)context; As<TLabel>(c).SetTransparent(v.Integer != 0); }));
  registry.Add(std::move(label));

  // A group box adds no properties of its own; it is a Container with what it inherits.
  registry.Add(Creatable<TGroupBox>(registry, "TWinControl", TClassRole::Container));

  TClassInfo panel = Creatable<TPanel>(registry, "TWinControl", TClassRole::Container);
  panel.Properties.push_back(Prop("BevelOuter", K::Enumeration, SETTER {
    (void)context;
    As<TPanel>(c).SetBevelOuter(static_cast<TBevelCut>(IndexOf(BevelNames, v.Text)));
  }, BevelNames));
  registry.Add(std::move(panel));

  TClassInfo list = Creatable<TCheckListBox>(registry, "TWinControl", TClassRole::Control);
  // The list's lines arrive together in v.Items and are handed over in one call.
  list.Properties.push_back(Prop("Items", K::Strings, SETTER { (void)context; As<TCheckListBox>(c).SetItems(v.Items); }));
  list.Properties.push_back(Integer("ItemHeight", 1, 1000, SETTER { (void)context; As<TCheckListBox>(c).SetItemHeight(static_cast<int>(v.Integer)); }));
  list.Properties.push_back(Prop("OnClickCheck", K::Event, SETTER { As<TCheckListBox>(c).OnClickCheck = context.NotifyHandler(v.Text); }, {}, "TNotifyEvent"));
  registry.Add(std::move(list));
}

// Menus and their items have no parent entry, so none of the control properties apply to them and
// each lists everything it supports.
void RegisterMenus(TClassRegistry& registry) {
  using K = TPropertyKind;
  TClassInfo menu;
  menu.Name = TPopupMenu::ClassName;
  menu.Role = TClassRole::Menu;
  // The enclosing component is ignored: a popup menu belongs to its owner but has no visual
  // parent.
  menu.Create = [](TComponent* owner, TComponent*) -> TComponent* { return new TPopupMenu(owner); };
  menu.Properties.push_back(Integer("Left", -100000, 100000, SETTER { (void)context; As<TPopupMenu>(c).Left = static_cast<int>(v.Integer); }));
  menu.Properties.push_back(Integer("Top", -100000, 100000, SETTER { (void)context; As<TPopupMenu>(c).Top = static_cast<int>(v.Integer); }));
  registry.Add(std::move(menu));

  TClassInfo item;
  item.Name = TMenuItem::ClassName;
  item.Role = TClassRole::MenuItem;
  item.Create = [](TComponent* owner, TComponent* enclosing) -> TComponent* {
    // An item found inside anything but a popup menu gets a null menu; its constructor then skips
    // adding it to one.
    return new TMenuItem(owner, dynamic_cast<TPopupMenu*>(enclosing));
  };
  item.Properties.push_back(Prop("Caption", K::String, SETTER { (void)context; As<TMenuItem>(c).SetCaption(v.Text); }));
  item.Properties.push_back(Prop("OnClick", K::Event, SETTER { As<TMenuItem>(c).OnClick = context.NotifyHandler(v.Text); }, {}, "TNotifyEvent"));
  registry.Add(std::move(item));
}

// Registers the form, which inherits the control properties but has no Create function here,
// unlike the controls and menus.
void RegisterForm(TClassRegistry& registry) {
  using K = TPropertyKind;
  TClassInfo form;
  form.Name = TForm::ClassName;
  form.Parent = registry.Find("TWinControl");
  form.Role = TClassRole::Form;
  // Client width and height come as separate properties, while SetClientSize takes both. Each
  // setter passes on the current value of the other, so they work in either order.
  form.Properties.push_back(Integer("ClientWidth", 0, 100000, SETTER {
    (void)context;
    auto& f = As<TForm>(c);
    f.SetClientSize(static_cast<int>(v.Integer), f.ClientHeight());
  }));
  form.Properties.push_back(Integer("ClientHeight", 0, 100000, SETTER {
    (void)context;
    auto& f = As<TForm>(c);
    f.SetClientSize(f.ClientWidth(), static_cast<int>(v.Integer));
  }));
  form.Properties.push_back(Prop("Position", K::Enumeration, SETTER {
    (void)context;
    As<TForm>(c).Position = static_cast<TPosition>(IndexOf(PositionNames, v.Text));
  }, PositionNames));
  form.Properties.push_back(Prop("WindowState", K::Enumeration, SETTER {
    (void)context;
    As<TForm>(c).SetWindowState(static_cast<TWindowState>(IndexOf(WindowStateNames, v.Text)));
  }, WindowStateNames));
  // This value and TextHeight are divisors when ScaleForDisplay scales the form, hence the lower
  // limit of 1.
  form.Properties.push_back(Integer("PixelsPerInch", 1, 10000, SETTER { (void)context; As<TForm>(c).PixelsPerInch = static_cast<int>(v.Integer); }));
  form.Properties.push_back(Integer("TextHeight", 1, 10000, SETTER { (void)context; As<TForm>(c).TextHeight = static_cast<int>(v.Integer); }));
  form.Properties.push_back(Prop("Scaled", K::Boolean, SETTER { (void)context; As<TForm>(c).Scaled = v.Integer != 0; }));
  form.Properties.push_back(Prop("AutoScroll", K::Boolean, SETTER { (void)context; As<TForm>(c).AutoScroll = v.Integer != 0; }));
  form.Properties.push_back(Prop("OldCreateOrder", K::Boolean, SETTER { (void)context; As<TForm>(c).OldCreateOrder = v.Integer != 0; }));
  form.Properties.push_back(Prop("OnShow", K::Event, SETTER { As<TForm>(c).OnShow = context.NotifyHandler(v.Text); }, {}, "TNotifyEvent"));
  registry.Add(std::move(form));
}

#undef SETTER

}  // namespace

// Gives the one shared registry, filled on the first call and returned as const, so later callers
// can only read it.
const TClassRegistry& TClassRegistry::Standard() {
  // Filled in place: each class refers to its parent's entry in this same registry.
  static TClassRegistry registry;
  // Initialising a static runs the lambda exactly once, even when threads make the first call
  // together. RegisterControl must stay first, because the controls and the form look up TControl
  // or TWinControl as their parent.
  static const bool filled = [] {
    RegisterControl(registry);
    RegisterStd(registry);
    RegisterMenus(registry);
    RegisterForm(registry);
    return true;
  }();
  (void)filled;
  return registry;
}
