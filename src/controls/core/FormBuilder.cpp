// The last step of reading a form description: a checked tree is built into the form. The
// components are created in the order written, their properties applied in the order written,
// references between components resolved once all of them exist, and the form is Loading the
// whole time, so that no handler runs while it is built.

#include <algorithm>

#include "controls/core/FormReader.h"

namespace {

// Resolves the names in property values against the form that is being built.
class TFormReadContext : public TReadContext {
 public:
  TFormReadContext(TComponent& form, const TFormClassInfo& formClass) : FForm(form), FClass(formClass) {}

  TComponent* FindComponent(const std::string& name) const override { return FForm.FindComponent(name); }
  TNotifyEvent NotifyHandler(const std::string& name) const override {
    const TPublishedMethod* m = FClass.FindMethod(name);
    if (!m || !m->Notify) throw Exception("form class " + FClass.Name + " has no TNotifyEvent handler '" + name + "'");
    return m->Notify(FForm);
  }
  TKeyPressEvent KeyPressHandler(const std::string& name) const override {
    const TPublishedMethod* m = FClass.FindMethod(name);
    if (!m || !m->KeyPress)
      throw Exception("form class " + FClass.Name + " has no TKeyPressEvent handler '" + name + "'");
    return m->KeyPress(FForm);
  }

 private:
  TComponent& FForm;
  const TFormClassInfo& FClass;
};

std::int64_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) - names.begin();
}

// The value as Apply receives it, with Integer filled for the named kinds (see TPropertyValue).
TPropertyValue Prepared(const TPropertyValue& written, const TPropertyInfo& property) {
  TPropertyValue v = written;
  switch (property.Kind) {
    case TPropertyKind::Boolean:
      v.Integer = v.Text == "True" ? 1 : 0;
      break;
    case TPropertyKind::Enumeration:
      v.Integer = IndexOf(property.Choices, v.Text);
      break;
    case TPropertyKind::Color:
      if (v.Kind == TValueKind::Identifier) v.Integer = IndexOf(property.Choices, v.Text);
      break;
    case TPropertyKind::Set:
      v.Integer = 0;
      for (const std::string& e : v.Items) {
        const std::int64_t i = IndexOf(property.Choices, e);
        if (i < 63) v.Integer |= std::int64_t{1} << i;
      }
      break;
    default:
      break;
  }
  return v;
}

class TBuilder {
 public:
  TBuilder(TComponent& form, const TFormClassInfo& formClass)
      : FForm(form), FClass(formClass), FContext(form, formClass) {}

  void Build(const TObjectNode& root) {
    // The form stops Loading however the build ends, a throwing setter included.
    FForm.SetLoading(true);
    const TScopeExit loaded([this] { FForm.SetLoading(false); });
    FForm.SetName(root.Name);
    ApplyProperties(FForm, FClass.Info, root);
    for (const TObjectNode& child : root.Children) BuildObject(child, FForm);

    for (const TDeferred& d : FDeferred) d.Property->Apply(*d.Target, Prepared(d.Node->Value, *d.Property), FContext);

    for (const TPublishedField& field : FClass.Fields) {
      TComponent* c = FForm.FindComponent(field.Name);
      if (!c || !field.Set(FForm, c))
        throw Exception("published field '" + field.Name + "' (" + field.ClassName + ") of " + FClass.Name +
                        " cannot be bound to a component of the description");
    }

    for (TComponent* c : FCreated) c->Loaded();
    FForm.Loaded();
  }

 private:
  struct TDeferred {
    TComponent* Target;
    const TPropertyInfo* Property;
    const TPropertyNode* Node;
  };

  void BuildObject(const TObjectNode& node, TComponent& enclosing) {
    const TClassInfo* info = FClass.Registry->Find(node.ClassName);
    if (!info || !info->Create) throw Exception("class '" + node.ClassName + "' cannot be created");
    TComponent* c = info->Create(&FForm, &enclosing);
    if (!c) throw Exception("class '" + node.ClassName + "' created no component");
    FCreated.push_back(c);
    c->SetName(node.Name);
    ApplyProperties(*c, *info, node);
    for (const TObjectNode& child : node.Children) BuildObject(child, *c);
  }

  // References to other components wait until all of them exist; every other property is
  // applied at once, in the order written.
  void ApplyProperties(TComponent& target, const TClassInfo& info, const TObjectNode& node) {
    for (const TPropertyNode& p : node.Properties) {
      const TPropertyInfo* property = info.FindProperty(p.Name);
      if (!property || !property->Apply)
        throw Exception("property '" + p.Name + "' of " + node.ClassName + " cannot be written");
      if (property->Kind == TPropertyKind::Component)
        FDeferred.push_back({&target, property, &p});
      else
        property->Apply(target, Prepared(p.Value, *property), FContext);
    }
  }

  TComponent& FForm;
  const TFormClassInfo& FClass;
  TFormReadContext FContext;
  std::vector<TComponent*> FCreated;
  std::vector<TDeferred> FDeferred;
};

}  // namespace

void BuildForm(TComponent& form, const TFormClassInfo& formClass, const TObjectNode& root) {
  TBuilder(form, formClass).Build(root);
}

void ReadForm(TComponent& form, const TFormClassInfo& formClass, std::string_view text, std::string_view fileName) {
  const TObjectNode root = ParseFormDescription(text, fileName);
  CheckFormDescription(root, formClass, fileName);
  BuildForm(form, formClass, root);
}
