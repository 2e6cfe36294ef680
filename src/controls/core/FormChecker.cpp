// The second step of reading a form description: the whole tree is checked against the form
// class and its registry before anything is built, so a faulty description leaves the form as
// it was. Every fault names its position and, for an unknown name, the valid choices.

#include <algorithm>
#include <map>
#include <set>

#include "FormReaderText.h"
#include "controls/core/FormReader.h"

namespace {

using namespace formreader;

// Completes "takes ..." in the wrong-kind message. For references and events the wanted type is
// named from the property's TypeName.
std::string KindWanted(const TPropertyInfo& p) {
  switch (p.Kind) {
    case TPropertyKind::Integer:
      return "an integer";
    case TPropertyKind::Boolean:
      return "True or False";
    case TPropertyKind::String:
      return "a string in quotes";
    case TPropertyKind::Enumeration:
      return "one of its value names";
    case TPropertyKind::Set:
      return "a set of names in [ ]";
    case TPropertyKind::Strings:
      return "a list of strings in ( )";
    case TPropertyKind::Color:
      return "a colour name or an integer";
    case TPropertyKind::Component:
      return "the name of a component of class " + p.TypeName;
    case TPropertyKind::Event:
      return "the name of a handler of type " + p.TypeName;
  }
  return "a value";
}

// The other half of that message: what was written instead. Only an identifier is quoted back; the
// other kinds are just named.
std::string KindWritten(const TPropertyValue& v) {
  switch (v.Kind) {
    case TValueKind::Integer:
      return "an integer";
    case TValueKind::String:
      return "a string";
    case TValueKind::Identifier:
      return "the name " + Quoted(v.Text);
    case TValueKind::Set:
      return "a set";
    case TValueKind::List:
      return "a list";
  }
  return "a value";
}

// Puts the rules of TClassInfo::CanContain into words for the nesting message, so a change to
// either needs the same change in the other.
std::string RoleHolds(TClassRole role) {
  switch (role) {
    case TClassRole::Form:
      return "controls, containers and menus";
    case TClassRole::Container:
      return "controls and containers";
    case TClassRole::Control:
      return "no nested objects";
    case TClassRole::Menu:
    case TClassRole::MenuItem:
      return "menu items";
  }
  return "nothing";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Checks one tree against one form class. The code after a Fail uses what was just tested, such as
// a looked-up pointer, so it counts on Fail not returning; the first fault therefore ends the
// check.
class TChecker {
 public:
  // The class is kept by reference and the file name as a view, so both must outlive the checker.
  TChecker(const TFormClassInfo& formClass, std::string_view file) : FClass(formClass), FFile(file) {}

  void Check(const TObjectNode& root) {
    // Tested first because Collect already looks classes up in the registry.
    if (!FClass.Registry) throw Exception("form class " + FClass.Name + " has no class registry");
    // The form itself is level 1, so its direct children start at 2.
    for (const TObjectNode& child : root.Children) Collect(child, 2);

    // The form's name is entered before its children are checked, so a component that repeats it
    // is reported as a duplicate.
    FSeen.emplace(root.Name, &root);
    if (root.ClassName != FClass.Name)
      Fail(FFile, root.Line, root.Column,
           "the form " + Quoted(root.Name) + " is of class " + Quoted(root.ClassName) +
               ", but this description is read into a " + FClass.Name);
    CheckProperties(root, FClass.Info);
    for (const TObjectNode& child : root.Children) CheckObject(child, FClass.Info, root);

    // Published fields come last, once each component has passed its own checks. The form is not
    // in FComponents, so a field cannot be filled by the form itself.
    for (const TPublishedField& field : FClass.Fields) {
      auto it = FComponents.find(field.Name);
      if (it == FComponents.end())
        Fail(FFile, root.Line, root.Column,
             "published field " + Quoted(field.Name) + " (" + field.ClassName + ") has no component");
      const TObjectNode& node = *it->second.Node;
      // Info cannot be null here: CheckObject has already refused unknown classes. A component of
      // a derived class also fits the field.
      if (!it->second.Info->InheritsFrom(field.ClassName))
        Fail(FFile, node.Line, node.Column,
             "published field " + Quoted(field.Name) + " (" + field.ClassName + ") is filled by a component of class " +
                 node.ClassName);
    }
  }

 private:
  struct TNamed {
    const TObjectNode* Node;
    const TClassInfo* Info;  // null while the class is unknown; that error comes in its place
  };

  // Gathers every nested component first, so that a reference may name a component that is
  // written further down, while the checks themselves still report the first fault in the text.
  void Collect(const TObjectNode& node, int depth) {
    // Tested before going deeper, which also bounds the recursion of CheckObject, since that runs
    // over the same tree afterwards.
    if (depth > MaxFormNesting)
      Fail(FFile, node.Line, node.Column,
           "objects nested too deeply: at most " + std::to_string(MaxFormNesting) + " levels");
    // emplace keeps the first component of a repeated name; the repeat itself is left for
    // CheckObject to report.
    FComponents.emplace(node.Name, TNamed{&node, FClass.Registry->Find(node.ClassName)});
    for (const TObjectNode& child : node.Children) Collect(child, depth + 1);
  }

  // Checks the component's name, class, nesting and properties before its children, which keeps
  // the faults in text order. The enclosing class decides what may be nested, and the enclosing
  // node is needed just for the message.
  void CheckObject(const TObjectNode& node, const TClassInfo& enclosing, const TObjectNode& enclosingNode) {
    // An existing entry is left as it was, so when fresh is false, seen still points to the first
    // use.
    auto [seen, fresh] = FSeen.emplace(node.Name, &node);
    if (!fresh)
      Fail(FFile, node.Line, node.Column,
           "duplicate component name " + Quoted(node.Name) + "; first used at " +
               At(seen->second->Line, seen->second->Column));
    const TClassInfo* info = FClass.Registry->Find(node.ClassName);
    if (!info)
      Fail(FFile, node.Line, node.Column,
           "unknown class " + Quoted(node.ClassName) +
               Choices("valid classes are:", FClass.Registry->Names(), "no class can be created"));
    // A class can be registered without Create, so being found is not enough: the builder needs
    // Create to make the component.
    if (!info->Create)
      Fail(FFile, node.Line, node.Column,
           "class " + node.ClassName + " cannot be created" +
               Choices("valid classes are:", FClass.Registry->Names(), "no class can be created"));
    if (!enclosing.CanContain(*info))
      Fail(FFile, node.Line, node.Column,
           Quoted(node.Name) + " (" + node.ClassName + ") may not be nested in " + Quoted(enclosingNode.Name) + " (" +
               enclosingNode.ClassName + "); a " + enclosingNode.ClassName + " holds " + RoleHolds(enclosing.Role));
    CheckProperties(node, *info);
    for (const TObjectNode& child : node.Children) CheckObject(child, *info, node);
  }

  void CheckProperties(const TObjectNode& node, const TClassInfo& info) {
    // Local to one object, so two components may each set the same property, while one component
    // may not set it twice.
    std::map<std::string, const TPropertyNode*> written;
    for (const TPropertyNode& p : node.Properties) {
      // Finds the declaration nearest to the class, so a range or list of choices narrowed by a
      // derived class is the one CheckValue applies.
      const TPropertyInfo* property = info.FindProperty(p.Name);
      if (!property)
        Fail(FFile, p.Line, p.Column,
             "unknown property " + Quoted(p.Name) + " of " + node.ClassName +
                 Choices("valid properties are:", info.PropertyNames(), "it has no properties"));
      auto [first, fresh] = written.emplace(p.Name, &p);
      if (!fresh)
        Fail(FFile, p.Line, p.Column,
             "property " + Quoted(p.Name) + " is set twice in " + Quoted(node.Name) + "; first set at " +
                 At(first->second->Line, first->second->Column));
      if (!property->Apply)
        Fail(FFile, p.Line, p.Column, "property " + Quoted(p.Name) + " of " + node.ClassName + " cannot be written");
      CheckValue(node, p, *property);
    }
  }

  void CheckValue(const TObjectNode& node, const TPropertyNode& p, const TPropertyInfo& property) {
    const TPropertyValue& v = p.Value;
    // A value whose Line is 0 has no position of its own; the property's position is reported
    // instead.
    const int line = v.Line ? v.Line : p.Line;
    const int column = v.Line ? v.Column : p.Column;
    // The leading space lets this follow "for", "in" or "but" directly in the messages.
    const std::string of = " property " + Quoted(p.Name) + " of " + node.ClassName;
    const auto fail = [&](const std::string& message) { Fail(FFile, line, column, message); };
    // The cases below go on to read the value as the wanted kind right after calling this, so it
    // too must not return.
    const auto wrongKind = [&] {
      fail("property " + Quoted(p.Name) + " of " + node.ClassName + " takes " + KindWanted(property) + ", not " +
           KindWritten(v));
    };
    const auto checkRange = [&] {
      // Both ends are valid: with Min 0 and Max 10, 10 passes and 11 is refused.
      if (v.Integer < property.Min || v.Integer > property.Max)
        fail("integer " + std::to_string(v.Integer) + " is out of range for" + of + ": valid values are " +
             std::to_string(property.Min) + " to " + std::to_string(property.Max));
    };
    switch (property.Kind) {
      case TPropertyKind::Integer:
        if (v.Kind != TValueKind::Integer) wrongKind();
        checkRange();
        return;
      case TPropertyKind::Boolean:
        if (v.Kind != TValueKind::Identifier) wrongKind();
        // The spelling must match exactly, so "true" is refused. The builder relies on this, as it
        // takes any text other than "True" as false.
        if (v.Text != "True" && v.Text != "False")
          fail("invalid value " + Quoted(v.Text) + " for" + of + "; valid values are: False, True");
        return;
      case TPropertyKind::String:
        if (v.Kind != TValueKind::String) wrongKind();
        return;
      case TPropertyKind::Strings:
        if (v.Kind != TValueKind::List) wrongKind();
        return;
      case TPropertyKind::Enumeration:
        if (v.Kind != TValueKind::Identifier) wrongKind();
        if (!Contains(property.Choices, v.Text))
          fail("invalid value " + Quoted(v.Text) + " for" + of +
               Choices("valid values are:", property.Choices, "it has no values"));
        return;
      case TPropertyKind::Color:
        // An integer colour is held to the range and a named one to the choices. With no choices,
        // any name is refused and the message says that only integers are taken.
        if (v.Kind == TValueKind::Integer) return checkRange();
        if (v.Kind != TValueKind::Identifier) wrongKind();
        if (!Contains(property.Choices, v.Text))
          fail("invalid colour " + Quoted(v.Text) + " for" + of +
               Choices("valid colours are:", property.Choices, "it takes only integers") +
               (property.Choices.empty() ? "" : ", or an integer"));
        return;
      case TPropertyKind::Set: {
        if (v.Kind != TValueKind::Set) wrongKind();
        // Order is free and an empty set passes, but a repeat is refused: [A, B, A] fails at the
        // second A.
        std::set<std::string> elements;
        for (const std::string& e : v.Items) {
          if (!Contains(property.Choices, e))
            fail("invalid element " + Quoted(e) + " in" + of +
                 Choices("valid elements are:", property.Choices, "it has no elements"));
          if (!elements.insert(e).second) fail("element " + Quoted(e) + " appears twice in" + of);
        }
        return;
      }
      case TPropertyKind::Component: {
        if (v.Kind != TValueKind::Identifier) wrongKind();
        // Collect has already gathered the whole tree, so a component written further down is
        // found too.
        auto it = FComponents.find(v.Text);
        if (it == FComponents.end()) {
          // Gathered from a map, so the suggestions come out sorted without a further step.
          std::vector<std::string> fitting;
          for (const auto& [name, named] : FComponents)
            if (named.Info && named.Info->InheritsFrom(property.TypeName)) fitting.push_back(name);
          fail("unknown component " + Quoted(v.Text) + " for" + of +
               Choices("components of class " + property.TypeName + " are:", fitting,
                       "the form has no component of class " + property.TypeName));
        }
        // With a null Info the class is unknown and nothing can be compared; CheckObject reports
        // that class when it reaches the component.
        if (it->second.Info && !it->second.Info->InheritsFrom(property.TypeName))
          fail("component " + Quoted(v.Text) + " is a " + it->second.Node->ClassName + ", but" + of + " takes a " +
               property.TypeName);
        return;
      }
      case TPropertyKind::Event: {
        if (v.Kind != TValueKind::Identifier) wrongKind();
        // Built before the handler is looked up because both messages below end with this list.
        // Methods has no promised order, hence the sort.
        std::vector<std::string> fitting;
        for (const TPublishedMethod& m : FClass.Methods)
          if (m.EventType == property.TypeName) fitting.push_back(m.Name);
        std::sort(fitting.begin(), fitting.end());
        const std::string valid = Choices("handlers of type " + property.TypeName + " are:", fitting,
                                          "the form has no handler of type " + property.TypeName);
        const TPublishedMethod* method = FClass.FindMethod(v.Text);
        if (!method)
          fail("unknown handler " + Quoted(v.Text) + " for event " + Quoted(p.Name) + " of " + node.ClassName + valid);
        // Handler types are compared by name, so EventType and TypeName must be spelled alike.
        if (method->EventType != property.TypeName)
          fail("handler " + Quoted(v.Text) + " is a " + method->EventType + ", but event " + Quoted(p.Name) + " of " +
               node.ClassName + " takes a " + property.TypeName + valid);
        return;
      }
    }
  }

  const TFormClassInfo& FClass;
  std::string_view FFile;
  std::map<std::string, TNamed> FComponents;        // nested components, the first of each name
  std::map<std::string, const TObjectNode*> FSeen;  // names met so far in text order, the form's too
};

}  // namespace

// Returns normally only for a description without a fault. Each call uses a new checker, so no
// names carry over from one description to the next.
void CheckFormDescription(const TObjectNode& root, const TFormClassInfo& formClass, std::string_view fileName) {
  TChecker(formClass, fileName).Check(root);
}
