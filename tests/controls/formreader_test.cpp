// The form-description reader against the plain test registry: where each fault is reported,
// that nothing is built from a faulty description, and how a sound one is built.

#include "controls/core/FormReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestRegistry.h"

namespace {

using namespace std::string_literals;

// Feeds form descriptions as text to ReadForm and checks what becomes of them. Tables of faulty
// texts go through one parameterised test, which compares the position and wording of the error
// and then makes sure the form was left untouched. Sound texts fill a fresh TTestForm, whose Log
// records creations, property writes, handler calls and Loaded in order, so a test can check the
// sequence as well as the final values. Further tests look at the parsed tree alone and at the
// class tables that ReadForm is given through TestFormClass().
const std::string FileName = "test.form";

// Every published field of TTestForm filled, every property kind used, an event bound before
// the property whose setter would raise it, and references to components written further down.
const std::string SoundForm = R"(// The test form, shaped like the main window.
object Form1: TTestForm
  Caption = 'Varnok dmflags'
  Font.Height = -11
  Font.Style = [fsBold, fsUnderline]
  Color = clBtnFace
  Position = poDesktopCenter
  ShowHint = False
  PopupMenu = PopupMenu1
  OnShow = FormShow
  object CheckListBox1: TCheckListBox
    Align = alClient
    Items = (
      'No Health'
      'It''s'
      'Grüße')
    ItemHeight = 13
    PopupMenu = PopupMenu1
    OnClickCheck = CheckListBox1ClickCheck
  end
  object Panel2: TPanel
    Align = alTop
    BevelOuter = bvNone
    object Label1: TLabel
      Caption = ''
      Font.Color = clBlue
      FocusControl = EFlag
    end
    object GroupBox1: TGroupBox
      Caption = 'DM Flags'
      object EFlag: TEdit
        Left = 8
        Anchors = [akLeft, akTop, akRight]
        Color = $80000005
        OnChange = EFlagChange
        Text = '0'
        MaxLength = 10
        ReadOnly = True
        OnKeyPress = EFlagKeyPress
      end
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 2147483647
    Top = -2147483648
    object SelectAll1: TMenuItem
      Caption = 'Select All'
      OnClick = SelectAll1Click
    end
  end
end
)";

// A form that fills every published field with nothing else set.
std::string MinimalForm(const std::string& editClass = "TEdit", const std::string& editName = "EFlag") {
  // The five components here are the ones the form's published fields need: CheckListBox1, Panel2,
  // EFlag, PopupMenu1 and SelectAll1. Changing a parameter therefore causes just one fault. The
  // name "EFlag2" leaves the field EFlag unfilled, reported at the form's name, 1:8. The class
  // "TLabel" fills it wrongly, reported at the component's name on the fifth line, after four
  // spaces and "object ", which is 5:12.
  return "object Form1: TTestForm\n"
         "  object CheckListBox1: TCheckListBox\n"
         "  end\n"
         "  object Panel2: TPanel\n"
         "    object " +
         editName + ": " + editClass +
         "\n"
         "    end\n"
         "  end\n"
         "  object PopupMenu1: TPopupMenu\n"
         "    object SelectAll1: TMenuItem\n"
         "    end\n"
         "  end\n"
         "end\n";
}

// text with lines inserted after the first line that holds marker.
std::string Inserted(std::string text, const std::string& marker, const std::string& lines) {
  // The marker must occur in the text, with a line end after it. If it did not, find would give
  // npos, npos + 1 would wrap to 0, and the lines would land at the very top instead. With the
  // marker "object EFlag" the new lines become the first ones in the body of that component.
  return text.insert(text.find('\n', text.find(marker)) + 1, lines);
}

std::string Form(const std::string& body) { return "object Form1: TTestForm\n" + body + "end\n"; }

// The form itself counts as the first level, so levels = 65 gives the form and 64 panels.
std::string NestedPanels(int levels) {
  // With one object a line and no indentation, level n begins at line n, column 1. The 65th level
  // is therefore expected at 65:1, whatever the full depth of the text.
  std::string text = "object Form1: TTestForm\n";
  // The number in the name keeps the names distinct, so that a duplicate name cannot be the fault
  // that is found.
  for (int i = 1; i < levels; ++i) text += "object P" + std::to_string(i) + ": TPanel\n";
  // This loop starts at 0 and the one above at 1, because the form needs its "end" too. With the
  // ends balanced, 64 levels are sound syntax and fail only later, for want of the published
  // fields.
  for (int i = 0; i < levels; ++i) text += "end\n";
  return text;
}

// One faulty text with the error it must give. The rows differ only in data, so a new fault needs
// a new row and no new code.
struct TFaultCase {
  // Shown only in the test output. It plays no part in the checks.
  std::string Name;
  // A std::string, so that a row can hold zero bytes. Such rows need the s suffix on the literal,
  // since a plain literal would be cut at the first zero byte.
  std::string Text;
  // Counted from 1, as is Column.
  int Line;
  // Counted in characters, not bytes: after 'Grüße' on the same line, Foo is expected at column
  // 21, where counting the UTF-8 bytes would give 23.
  int Column;
  // Needs to be only a part of the message, so a row can quote as much of the wording as it wants
  // to fix. The position at the start of the message is checked separately.
  std::string Fragment;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// TFaultCase. The suites are instantiated without a name generator, which leaves only an index in
// the test names; the printed Name tells which row an index stands for.
void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.Name; }

// Empty on purpose: it ties the parameter type to the test below, so that several tables can be
// run through the same checks under their own prefixes.
class FaultyDescription : public testing::TestWithParam<TFaultCase> {};

// Only EReadError is caught. An exception of another type leaves the body and GoogleTest counts it
// as a failure, so the rows also fix the type of the error.
TEST_P(FaultyDescription, IsReportedWhereItIsAndBuildsNothing) {
  const TFaultCase& c = GetParam();
  TTestForm form;
  try {
    ReadForm(form, TestFormClass(), c.Text, FileName);
    // FAIL returns from the test, so the checks below run only after an error was caught. The text
    // is cut to 200 characters because some rows hold hundreds of thousands.
    FAIL() << "no error for: " << c.Text.substr(0, 200);
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Line, c.Line) << e.Message;
    EXPECT_EQ(e.Column, c.Column) << e.Message;
    // rfind with start position 0 can match only at the very beginning, so this is a test for a
    // prefix such as "test.form:2:13: ". It is built from the error's own Line and Column, which
    // makes the message and the fields agree with each other even when the row's numbers are
    // wrong.
    EXPECT_EQ(e.Message.rfind(FileName + ":" + std::to_string(e.Line) + ":" + std::to_string(e.Column) + ": ", 0), 0u)
        << e.Message;
    EXPECT_NE(e.Message.find(c.Fragment), std::string::npos) << e.Message;
  }
  // The count shows that no component was left behind. The empty Log goes further: the form's own
  // properties are written before the first component is created, and those writes would show up
  // there.
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_TRUE(form.Log.empty());
  // An error must not leave the form in its loading state, in which setters keep their events
  // quiet.
  EXPECT_FALSE(form.Loading());
}

// A fault at the end of the text is placed just after the last character that is not blank, and a
// comment counts as text: "// nothing here" has 15 characters, so the position is 1:16, and the
// two line ends after it change nothing. A text of blanks alone gives 1:1. Broken strings are
// reported at the opening quote, but a bad character inside a string at the character itself. Long
// tokens are cut in messages: "Foo" and 37 more letters make 40, then "..." follows.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FaultyDescription,
    testing::Values(
        TFaultCase{"Empty", "", 1, 1, "expected 'object' to begin the form description, found end of text"},
        TFaultCase{"OnlyAComment", "// nothing here\n\n", 1, 16, "found end of text"},
        TFaultCase{"MisspeltObject", "objekt Form1: TTestForm\nend\n", 1, 1, "found 'objekt'"},
        TFaultCase{"NoComponentName", "object : TTestForm\nend\n", 1, 8,
                   "expected a component name after 'object', found ':'"},
        TFaultCase{"NoColon", "object Form1 TTestForm\nend\n", 1, 14,
                   "expected ':' after the component name 'Form1', found 'TTestForm'"},
        TFaultCase{"NoClassName", "object Form1:\nend\n", 2, 1, "expected a class name after 'Form1:', found 'end'"},
        TFaultCase{"DottedComponentName", "object Form.One: TTestForm\nend\n", 1, 8,
                   "expected a component name after 'object', found 'Form.One'"},
        TFaultCase{"MissingEndAtEndOfText", "object Form1: TTestForm\n  Caption = 'x'\n\n", 2, 16,
                   "missing 'end' of object 'Form1' begun at 1:8"},
        TFaultCase{"MissingEndOfOuterObject", "object Form1: TTestForm\n  object P: TPanel\n  end\n// done\n", 4, 8,
                   "missing 'end' of object 'Form1'"},
        TFaultCase{"MissingEndInsideNested", "object Form1: TTestForm\n  object P: TPanel\n", 2, 19,
                   "missing 'end' of object 'P' begun at 2:10"},
        TFaultCase{"TextAfterFinalEnd", "object Form1: TTestForm\nend\nend\n", 3, 1,
                   "text after the final 'end': found 'end'"},
        TFaultCase{"NoEquals", Form("  Caption 'x'\n"), 2, 11,
                   "expected '=' after the property name 'Caption', found string 'x'"},
        TFaultCase{"NoValue", Form("  Caption =\n"), 3, 1, "expected a value for property 'Caption', found 'end'"},
        TFaultCase{"DottedNameAsValue", Form("  Caption = Font.Height\n"), 2, 13,
                   "expected a value for property 'Caption', found 'Font.Height'"},
        TFaultCase{"DotWithoutName", Form("  Font. = 1\n"), 2, 8, "expected a name after the dot in 'Font.'"},
        TFaultCase{"PropertyAfterNestedObject", Form("  object P: TPanel\n  end\n  Caption = 'x'\n"), 4, 3,
                   "property 'Caption' of 'Form1' comes after its nested objects"},
        TFaultCase{"JunkInBody", Form("  = 5\n"), 2, 3,
                   "expected a property, a nested 'object' or 'end' in object 'Form1', found '='"},
        TFaultCase{"UnterminatedString", Form("  Caption = 'abc\n"), 2, 13, "unterminated string"},
        TFaultCase{"StringBrokenByCarriageReturn", Form("  Caption = 'abc\r\n"), 2, 13, "unterminated string"},
        TFaultCase{"ControlCharacterInString", Form("  Caption = 'a\x01z'\n"), 2, 15,
                   "control character '\\x01' in a string"},
        TFaultCase{"InvalidUtf8InString", Form("  Caption = 'a\xC3('\n"), 2, 15,
                   "invalid UTF-8 byte '\\xC3' in a string"},
        TFaultCase{"OverlongUtf8InString", Form("  Caption = '\xC0\xAF'\n"), 2, 14, "invalid UTF-8 byte '\\xC0'"},
        TFaultCase{"SurrogateInString", Form("  Caption = '\xED\xA0\x80'\n"), 2, 14, "invalid UTF-8 byte '\\xED'"},
        TFaultCase{"ColumnsCountCharactersNotBytes", Form("  Caption = 'Grüße' Foo = 1\n"), 2, 21,
                   "unknown property 'Foo'"},
        TFaultCase{"CrLfLineEnds", "object Form1: TTestForm\r\n  Foo = 1\r\nend\r\n", 2, 3, "unknown property 'Foo'"},
        TFaultCase{"UnexpectedCharacter", Form("  Caption = #13\n"), 2, 13, "unexpected character '#'"},
        TFaultCase{"NulByte", "object Form1: TTestForm\n\0"s, 2, 1, "unexpected character '\\x00'"},
        TFaultCase{"LettersAfterDigits", Form("  Left = 12abc\n"), 2, 10, "invalid number '12abc'"},
        TFaultCase{"Fraction", Form("  Left = 1.5\n"), 2, 10, "invalid number '1.5'"},
        TFaultCase{"MinusWithoutDigits", Form("  Left = -x\n"), 2, 11, "expected a number after '-'"},
        TFaultCase{"DollarWithoutDigits", Form("  Left = $\n"), 2, 11, "expected hexadecimal digits after '$'"},
        TFaultCase{"IntegerBeyond64Bits", Form("  Left = 99999999999999999999\n"), 2, 10,
                   "integer 99999999999999999999 is too large"},
        TFaultCase{"HexBeyond64Bits", Form("  Left = $10000000000000000\n"), 2, 10, "is too large"},
        TFaultCase{"SetWithoutComma", Form("  Font.Style = [fsBold fsItalic]\n"), 2, 24,
                   "expected ',' or ']' in the set of property 'Font.Style', found 'fsItalic'"},
        TFaultCase{"SetWithTrailingComma", Form("  Font.Style = [fsBold,]\n"), 2, 24,
                   "expected a name in the set of property 'Font.Style', found ']'"},
        TFaultCase{"SetNotClosed", "object Form1: TTestForm\n  Font.Style = [fsBold,\n", 2, 24,
                   "expected a name in the set of property 'Font.Style', found end of text"},
        TFaultCase{"NameInList", Form("  object L: TCheckListBox\n    Items = ( 'a' b )\n  end\n"), 3, 19,
                   "expected a string or ')' in the list of property 'Items', found 'b'"},
        TFaultCase{"LongTokenIsCut", Form("  Foo" + std::string(100, 'a') + " = 1\n"), 2, 3,
                   "unknown property 'Foo" + std::string(37, 'a') + "...' of TTestForm"}));

// A wrong name is reported where the name stands and a wrong value where the value begins. For a
// set that is the bracket, so 'fsHuge' is reported at column 16 and not at its own place. Most of
// these texts also leave published fields unfilled, yet the row's own fault is expected and not
// the one at 1:8. The check of the fields must therefore stay last, although its position comes
// earlier in the text.
INSTANTIATE_TEST_SUITE_P(
    Meaning, FaultyDescription,
    testing::Values(
        TFaultCase{"RootOfAnotherClass", "object Form1: TForm\nend\n", 1, 8,
                   "the form 'Form1' is of class 'TForm', but this description is read into a TTestForm"},
        TFaultCase{"UnknownClass", Form("  object B: TButton\n  end\n"), 2, 10,
                   "unknown class 'TButton'; valid classes are: TCheckListBox, TEdit, TGroupBox, TLabel, TMenuItem, "
                   "TPanel, TPopupMenu"},
        TFaultCase{"AbstractClass", Form("  object C: TControl\n  end\n"), 2, 10,
                   "class TControl cannot be created; valid classes are: TCheckListBox"},
        TFaultCase{"MenuItemInPanel", Form("  object Panel2: TPanel\n    object N1: TMenuItem\n    end\n  end\n"), 3,
                   12,
                   "'N1' (TMenuItem) may not be nested in 'Panel2' (TPanel); a TPanel holds controls and containers"},
        TFaultCase{"MenuItemOnForm", Form("  object N1: TMenuItem\n  end\n"), 2, 10,
                   "a TTestForm holds controls, containers and menus"},
        TFaultCase{"ControlInControl", Form("  object E: TEdit\n    object L: TLabel\n    end\n  end\n"), 3, 12,
                   "a TEdit holds no nested objects"},
        TFaultCase{"ControlInMenu", Form("  object M: TPopupMenu\n    object E: TEdit\n    end\n  end\n"), 3, 12,
                   "a TPopupMenu holds menu items"},
        TFaultCase{"MenuInPanel", Form("  object P: TPanel\n    object M: TPopupMenu\n    end\n  end\n"), 3, 12,
                   "'M' (TPopupMenu) may not be nested in 'P' (TPanel)"},
        TFaultCase{"DuplicateComponentName", Form("  object A: TPanel\n  end\n  object A: TEdit\n  end\n"), 4, 10,
                   "duplicate component name 'A'; first used at 2:10"},
        TFaultCase{"ComponentNamedLikeTheForm", Form("  object Form1: TEdit\n  end\n"), 2, 10,
                   "duplicate component name 'Form1'; first used at 1:8"},
        TFaultCase{"UnknownPropertyOfForm", Form("  Foo = 1\n"), 2, 3,
                   "unknown property 'Foo' of TTestForm; valid properties are: Caption, Color, FailWith, Font.Height, "
                   "Font.Style, Height, Left, OnShow, PopupMenu, Position, ShowHint, Top, Width"},
        TFaultCase{"UnknownPropertyListsInherited", Form("  object E: TEdit\n    Foo = 1\n  end\n"), 3, 5,
                   "unknown property 'Foo' of TEdit; valid properties are: Align, Anchors, Caption, Color, FailWith, "
                   "Font.Color, Font.Height, Height, Hint, Left, MaxLength, OnChange, OnClick, OnKeyPress, PopupMenu, "
                   "ReadOnly, ShowHint, Text, Top, Width"},
        TFaultCase{"PropertySetTwice", Form("  Caption = 'a'\n  Left = 1\n  Caption = 'b'\n"), 4, 3,
                   "property 'Caption' is set twice in 'Form1'; first set at 2:3"},
        TFaultCase{"IntegerForString", Form("  Caption = 5\n"), 2, 13,
                   "property 'Caption' of TTestForm takes a string in quotes, not an integer"},
        TFaultCase{"StringForInteger", Form("  Width = '5'\n"), 2, 11,
                   "property 'Width' of TTestForm takes an integer, not a string"},
        TFaultCase{"BelowMinimum", Form("  Width = -1\n"), 2, 11,
                   "integer -1 is out of range for property 'Width' of TTestForm: valid values are 0 to 65535"},
        TFaultCase{"AboveInt32", Form("  Left = 2147483648\n"), 2, 10, "integer 2147483648 is out of range"},
        TFaultCase{"LowestInt64", Form("  Left = -9223372036854775808\n"), 2, 10,
                   "integer -9223372036854775808 is out of range"},
        TFaultCase{"BooleanNotTrueOrFalse", Form("  ShowHint = Yes\n"), 2, 14,
                   "invalid value 'Yes' for property 'ShowHint' of TTestForm; valid values are: False, True"},
        TFaultCase{"BooleanAsInteger", Form("  ShowHint = 1\n"), 2, 14, "takes True or False, not an integer"},
        TFaultCase{"UnknownEnumerationValue", Form("  Position = poMiddle\n"), 2, 14,
                   "invalid value 'poMiddle' for property 'Position' of TTestForm; valid values are: poDesigned, "
                   "poDefault, poDesktopCenter, poScreenCenter"},
        TFaultCase{"EnumerationAsString", Form("  Position = 'poDefault'\n"), 2, 14,
                   "takes one of its value names, not a string"},
        TFaultCase{"UnknownColour", Form("  Color = clPink\n"), 2, 11,
                   "invalid colour 'clPink' for property 'Color' of TTestForm; valid colours are: clBlack, clRed, "
                   "clBlue, clWindow, clWindowText, clBtnFace, or an integer"},
        TFaultCase{"ColourOutOfRange", Form("  Color = -1\n"), 2, 11, "valid values are 0 to 4294967295"},
        TFaultCase{"UnknownSetElement", Form("  Font.Style = [fsBold, fsHuge]\n"), 2, 16,
                   "invalid element 'fsHuge' in property 'Font.Style' of TTestForm; valid elements are: fsBold, "
                   "fsItalic, fsUnderline, fsStrikeOut"},
        TFaultCase{"SetElementTwice", Form("  Font.Style = [fsBold, fsBold]\n"), 2, 16,
                   "element 'fsBold' appears twice in property 'Font.Style'"},
        TFaultCase{"NameForSet", Form("  object E: TEdit\n    Anchors = akLeft\n  end\n"), 3, 15,
                   "takes a set of names in [ ], not the name 'akLeft'"},
        TFaultCase{"StringForList", Form("  object L: TCheckListBox\n    Items = 'a'\n  end\n"), 3, 13,
                   "takes a list of strings in ( ), not a string"},
        TFaultCase{"UnknownComponent", Form("  PopupMenu = PopupMenu2\n  object PopupMenu1: TPopupMenu\n  end\n"), 2,
                   15,
                   "unknown component 'PopupMenu2' for property 'PopupMenu' of TTestForm; components of class "
                   "TPopupMenu are: PopupMenu1"},
        TFaultCase{"NoComponentOfTheClass", Form("  object L: TLabel\n    FocusControl = Nothing\n  end\n"), 3, 20,
                   "the form has no component of class TEdit"},
        TFaultCase{"ComponentOfWrongClass", Form("  PopupMenu = EFlag\n  object EFlag: TEdit\n  end\n"), 2, 15,
                   "component 'EFlag' is a TEdit, but property 'PopupMenu' of TTestForm takes a TPopupMenu"},
        TFaultCase{"FormIsNoComponentOfItself", Form("  object L: TLabel\n    FocusControl = Form1\n  end\n"), 3, 20,
                   "unknown component 'Form1'"},
        TFaultCase{"UnknownHandler", Form("  OnShow = FormHide\n"), 2, 12,
                   "unknown handler 'FormHide' for event 'OnShow' of TTestForm; handlers of type TNotifyEvent are: "
                   "CheckListBox1ClickCheck, EFlagChange, FormShow, SelectAll1Click"},
        TFaultCase{"KeyPressHandlerForNotifyEvent", Form("  OnShow = EFlagKeyPress\n"), 2, 12,
                   "handler 'EFlagKeyPress' is a TKeyPressEvent, but event 'OnShow' of TTestForm takes a TNotifyEvent"},
        TFaultCase{"NotifyHandlerForKeyPressEvent", Form("  object E: TEdit\n    OnKeyPress = EFlagChange\n  end\n"), 3,
                   18, "takes a TKeyPressEvent; handlers of type TKeyPressEvent are: EFlagKeyPress"},
        TFaultCase{"HandlerAsString", Form("  OnShow = 'FormShow'\n"), 2, 12,
                   "takes the name of a handler of type TNotifyEvent, not a string"},
        TFaultCase{"FirstFaultInTextWins", Form("  Foo = 1\n  object A: TPanel\n  end\n  object A: TPanel\n  end\n"), 2,
                   3, "unknown property 'Foo'"},
        TFaultCase{"PublishedFieldWithoutComponent", MinimalForm("TEdit", "EFlag2"), 1, 8,
                   "published field 'EFlag' (TEdit) has no component"},
        TFaultCase{"PublishedFieldOfWrongClass", MinimalForm("TLabel"), 5, 12,
                   "published field 'EFlag' (TEdit) is filled by a component of class TLabel"}));

// Inputs a fuzzer would try: each must end in an EReadError, never in a crash or a hang.
INSTANTIATE_TEST_SUITE_P(
    Hostile, FaultyDescription,
    testing::Values(
        TFaultCase{"SixtyFiveLevels", NestedPanels(65), 65, 1, "objects nested too deeply: at most 64 levels"},
        TFaultCase{"TenThousandLevels", NestedPanels(10000), 65, 1, "objects nested too deeply"},
        TFaultCase{"SixtyFourLevelsParseButLackFields", NestedPanels(64), 1, 8, "published field"},
        TFaultCase{"TooLarge", std::string(MaxFormTextSize + 1, ' '), 1, 1, "form description is too large"},
        TFaultCase{"LargestAllowedBlank", std::string(MaxFormTextSize, ' '), 1, 1, "found end of text"},
        TFaultCase{"OneHugeString", Form("  Caption = '" + std::string(500000, 'x') + "\n"), 2, 13,
                   "unterminated string"},
        TFaultCase{"ManySetElements", Form("  Font.Style = [" + std::string(200000, ',') + "]\n"), 2, 17,
                   "expected a name in the set"},
        TFaultCase{"BinaryHeader",
                   "\x7F"
                   "ELF\x02\x01\x01\0\0\0"s,
                   1, 1, "unexpected character '\\x7F'"},
        TFaultCase{"Utf8ByteOrderMark", "\xEF\xBB\xBFobject Form1: TTestForm\nend\n", 1, 1,
                   "unexpected character '\\xEF'"},
        TFaultCase{"BinaryAfterHeader", "object Form1: TTestForm\n\xFF\xFE\x00"s, 2, 1,
                   "unexpected character '\\xFF'"}));

// The whole Log is compared, so a step that is added, lost or moved in the building makes this
// test fail. A change of order in the reader has to be made in the list below too.
TEST(FormReader, SoundDescriptionIsBuiltInOrder) {
  TTestForm form;
  ReadForm(form, TestFormClass(), SoundForm, FileName);

  // Own properties first, then each nested object as it is created; references wait until all
  // components exist; Loaded runs last, components in creation order and the form at the end.
  const std::vector<std::string> expected = {"Form1.Caption",
                                             "Form1.Font.Height",
                                             "Form1.Font.Style",
                                             "Form1.Color",
                                             "Form1.Position",
                                             "Form1.ShowHint",
                                             "Form1.OnShow",
                                             "new CheckListBox1",
                                             "CheckListBox1.Align",
                                             "CheckListBox1.Items",
                                             "CheckListBox1.ItemHeight",
                                             "CheckListBox1.OnClickCheck",
                                             "new Panel2",
                                             "Panel2.Align",
                                             "Panel2.BevelOuter",
                                             "new Label1",
                                             "Label1.Caption",
                                             "Label1.Font.Color",
                                             "new GroupBox1",
                                             "GroupBox1.Caption",
                                             "new EFlag",
                                             "EFlag.Left",
                                             "EFlag.Anchors",
                                             "EFlag.Color",
                                             "EFlag.OnChange",
                                             "EFlag.Text",
                                             "EFlag.MaxLength",
                                             "EFlag.ReadOnly",
                                             "EFlag.OnKeyPress",
                                             "new PopupMenu1",
                                             "PopupMenu1.Left",
                                             "PopupMenu1.Top",
                                             "new SelectAll1",
                                             "SelectAll1.Caption",
                                             "SelectAll1.OnClick",
                                             "Form1.PopupMenu",
                                             "CheckListBox1.PopupMenu",
                                             "Label1.FocusControl",
                                             "Loaded CheckListBox1",
                                             "Loaded Panel2",
                                             "Loaded Label1",
                                             "Loaded GroupBox1",
                                             "Loaded EFlag",
                                             "Loaded PopupMenu1",
                                             "Loaded SelectAll1",
                                             "Loaded Form1"};
  // The reference properties show the waiting: PopupMenu stands before OnShow in the text, but
  // Form1.PopupMenu is logged only after SelectAll1, the last component, has been created and
  // filled.
  EXPECT_EQ(form.Log, expected);
  // The final values would look the same if a property had been written outside the loading state,
  // so this needs a counter of its own.
  EXPECT_EQ(form.WritesWhileNotLoading, 0);
  EXPECT_EQ(form.HandlerCalls, 0);
  EXPECT_FALSE(form.Loading());

  EXPECT_EQ(form.Name(), "Form1");
  EXPECT_EQ(form.Caption, "Varnok dmflags");
  EXPECT_EQ(form.FontHeight, -11);
  // A set is stored as bits, one for each element by its place in the list fsBold, fsItalic,
  // fsUnderline, fsStrikeOut. fsBold is at place 0 and gives 1, fsUnderline is at place 2 and
  // gives 4, together 5.
  EXPECT_EQ(form.FontStyle, 1u | 4u);
  EXPECT_EQ(form.Color, 0x8000000Fu);
  // An enumeration value is stored as its place in the list, counted from 0: poDesigned,
  // poDefault, poDesktopCenter, so 2.
  EXPECT_EQ(form.Position, 2);
  EXPECT_FALSE(form.ShowHint);

  // The form owns nested components directly too, whatever their depth, and does not count itself.
  // ASSERT stops the test here on a wrong count, before the loop below asks for an index that does
  // not exist.
  ASSERT_EQ(form.ComponentCount(), 7);
  const std::vector<std::string> order = {"CheckListBox1", "Panel2",     "Label1",    "GroupBox1",
                                          "EFlag",         "PopupMenu1", "SelectAll1"};
  // The order is that of the "object" lines in the text: an enclosing component comes before what
  // is nested in it, and its whole content before its next sibling.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(form.Components(i)->Name(), order[i]);

  // The published fields must point at the very objects the form owns, not at copies. Label1 and
  // GroupBox1 are not compared here and are reached by name further down.
  EXPECT_EQ(form.CheckListBox1, form.FindComponent("CheckListBox1"));
  EXPECT_EQ(form.Panel2, form.FindComponent("Panel2"));
  EXPECT_EQ(form.EFlag, form.FindComponent("EFlag"));
  EXPECT_EQ(form.PopupMenu1, form.FindComponent("PopupMenu1"));
  EXPECT_EQ(form.SelectAll1, form.FindComponent("SelectAll1"));
  EXPECT_TRUE(form.FieldsBoundWhenLoaded);
  // The checks below go through this pointer, so a null must end the test here.
  ASSERT_NE(form.EFlag, nullptr);

  // Enclosing follows the nesting in the text, unlike the owner, which is the form for all
  // components. EFlag stands inside GroupBox1, so that is what encloses it although the form owns
  // it.
  EXPECT_EQ(form.CheckListBox1->Enclosing, &form);
  EXPECT_EQ(form.EFlag->Enclosing, form.FindComponent("GroupBox1"));
  EXPECT_EQ(form.SelectAll1->Enclosing, form.PopupMenu1);
  EXPECT_EQ(form.PopupMenu, form.PopupMenu1);
  EXPECT_EQ(form.CheckListBox1->PopupMenu, form.PopupMenu1);
  EXPECT_EQ(dynamic_cast<TTestLabel*>(form.FindComponent("Label1"))->FocusControl, form.EFlag);
  // Colours keep red in the lowest byte and blue in the third, so clBlue is 0xFF0000 and not
  // 0x0000FF.
  EXPECT_EQ(dynamic_cast<TTestLabel*>(form.FindComponent("Label1"))->FontColor, 0xFF0000u);

  // The doubled quote in 'It''s' stands for a single one, and the letters beyond ASCII must come
  // through with their UTF-8 bytes unchanged.
  EXPECT_EQ(form.CheckListBox1->Items, (std::vector<std::string>{"No Health", "It's", "Grüße"}));
  EXPECT_EQ(form.CheckListBox1->Align, 5);
  EXPECT_EQ(form.EFlag->Text, "0");
  // Three elements set three separate bits: 1 + 2 + 4 = 7.
  EXPECT_EQ(form.EFlag->Anchors, 1u | 2u | 4u);
  // Written as $80000005 in the text. The top bit of 32 is set, so the value would not fit a
  // signed 32-bit integer.
  EXPECT_EQ(form.EFlag->Color, 0x80000005u);
  EXPECT_EQ(form.EFlag->MaxLength, 10);
  EXPECT_TRUE(form.EFlag->ReadOnly);
  // The highest and, on the next line, the lowest 32-bit value must both be accepted; a row of the
  // fault tables has 2147483648, one more, refused.
  EXPECT_EQ(form.PopupMenu1->Left, 2147483647);
  // The LL suffix keeps the number in a signed type before the minus is applied, since 2147483648
  // itself does not fit an int.
  EXPECT_EQ(form.PopupMenu1->Top, -2147483648LL);
  EXPECT_EQ(form.SelectAll1->Caption, "Select All");
}

// The counterpart to the silence during reading: without it, a reader that never bound the events
// would still pass a test that only expects no calls.
TEST(FormReader, BoundHandlersRunOnlyAfterReading) {
  TTestForm form;
  ReadForm(form, TestFormClass(), SoundForm, FileName);
  // The count of five below holds only if reading made no calls, hence the check at this point.
  ASSERT_EQ(form.HandlerCalls, 0);

  // The same setter that stayed silent while reading raises the bound handler now.
  form.EFlag->SetText("5");
  char32_t key = U'7';
  form.EFlag->TypeKey(key);
  form.SelectAll1->OnClick(form.SelectAll1);
  form.OnShow(&form);
  form.CheckListBox1->OnClickCheck(form.CheckListBox1);
  // One call from each of the five lines above: SetText, TypeKey and the three events called
  // directly.
  EXPECT_EQ(form.HandlerCalls, 5);
  // Taking the last five entries leaves out what reading logged. The handlers must also stand next
  // to each other, in the order of the calls. Reading has logged far more than five entries, so
  // end() - 5 stays inside the vector.
  const std::vector<std::string> tail(form.Log.end() - 5, form.Log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"handler EFlagChange", "handler EFlagKeyPress", "handler SelectAll1Click",
                                            "handler FormShow", "handler CheckListBox1ClickCheck"}));
}

// By the time Text is written, OnChange is already bound, so only the loading state can keep the
// handler from running. Writing the two lines the other way round would prove nothing.
TEST(FormReader, EventWrittenBeforeTheSetterThatRaisesItStaysQuiet) {
  // The insertion follows the "object EFlag" line, so both properties belong to EFlag, with the
  // event first.
  const std::string text = Inserted(MinimalForm(), "object EFlag", "      OnChange = EFlagChange\n      Text = '7'\n");
  TTestForm form;
  ReadForm(form, TestFormClass(), text, FileName);
  // Shows that the setter did run, so that the zero calls below are not due to a property that was
  // skipped.
  EXPECT_EQ(form.EFlag->Text, "7");
  EXPECT_EQ(form.HandlerCalls, 0);
  EXPECT_EQ(form.WritesWhileNotLoading, 0);
}

// A description without a fault of its own, in which a setter throws while the form is being
// built.
struct TThrowCase {
  std::string Name;
  std::string Text;
};

// As for TFaultCase, the printed name tells which row an index stands for.
void PrintTo(const TThrowCase& c, std::ostream* os) { *os << c.Name; }

// Kept apart from FaultyDescription because here components may remain after the error, where a
// faulty description must leave none.
class ThrowingSetter : public testing::TestWithParam<TThrowCase> {};

// The setter's own exception must reach the caller with its type kept, not turned into an
// EReadError, and the loading state must end on this way out too.
TEST_P(ThrowingSetter, LeavesTheFormNoLongerLoading) {
  TTestForm form;
  EXPECT_THROW(ReadForm(form, TestFormClass(), GetParam().Text, FileName), ETestSetterFailure);
  EXPECT_FALSE(form.Loading());
  EXPECT_EQ(form.HandlerCalls, 0);
  // What was created before the failure belongs to the form and goes with it.
  for (int i = 0; i < form.ComponentCount(); ++i) EXPECT_EQ(form.Components(i)->Owner(), &form);
}

// The two rows are the two ends of the building. On the form, FailWith is written before the first
// component is created, so the loop over the components has nothing to check. On SelectAll1, the
// last object in the text, the other components have been created already and their owner is
// checked.
INSTANTIATE_TEST_SUITE_P(FormReader, ThrowingSetter,
                         testing::Values(TThrowCase{"OnTheForm",
                                                    Inserted(MinimalForm(), "object Form1", "  FailWith = 'form'\n")},
                                         TThrowCase{"OnTheLastComponent", Inserted(MinimalForm(), "object SelectAll1",
                                                                                   "      FailWith = 'item'\n")}));

// Parsing needs no form and no class registry: names of classes, properties and values are kept as
// written, and whether they exist is not asked at this stage.
TEST(FormReader, ParsedTreeKeepsPositionsAndValues) {
  const TObjectNode root = ParseFormDescription(SoundForm, FileName);
  EXPECT_EQ(root.Name, "Form1");
  EXPECT_EQ(root.ClassName, "TTestForm");
  EXPECT_EQ(root.Line, 2);
  // The position of an object is that of its name, not of the word "object": six letters and a
  // space come first, hence 8.
  EXPECT_EQ(root.Column, 8);
  ASSERT_EQ(root.Children.size(), 3u);
  // The way to EFlag: the second child of the form is Panel2, its second child is GroupBox1, and
  // the only child of that is EFlag.
  const TObjectNode& edit = root.Children[1].Children[1].Children[0];
  EXPECT_EQ(edit.Name, "EFlag");
  EXPECT_EQ(edit.Line, 31);
  EXPECT_EQ(edit.Column, 14);
  // Properties keep the order of the text, here Left, Anchors, Color.
  const TPropertyNode& color = edit.Properties[2];
  EXPECT_EQ(color.Name, "Color");
  EXPECT_EQ(color.Line, 34);
  EXPECT_EQ(color.Column, 9);
  EXPECT_EQ(color.Value.Kind, TValueKind::Integer);
  // The tree holds the full positive number, 2147483653. Hexadecimal digits are not taken as a
  // negative 32-bit value, which matters because colours are accepted only from 0 to 4294967295.
  EXPECT_EQ(color.Value.Integer, 0x80000005);
  // A value has a position apart from its property, so that an error can point at either: the name
  // is at 34:9, and "Color = " takes eight columns, so the value is at 34:17.
  EXPECT_EQ(color.Value.Column, 17);
  EXPECT_EQ(root.Properties[1].Value.Integer, -11);
  EXPECT_EQ(root.Properties[2].Value.Kind, TValueKind::Set);
  // In the tree a set is still a list of names. The bits appear only when the value is written to
  // a property.
  EXPECT_EQ(root.Properties[2].Value.Items, (std::vector<std::string>{"fsBold", "fsUnderline"}));
}

// Sets just the name and the upper limit; the rest keeps the defaults of TPropertyInfo. In the
// test below, the limit also serves as a mark to tell apart two properties of the same name.
TPropertyInfo IntegerProperty(std::string name, std::int64_t max) {
  TPropertyInfo p;
  p.Name = std::move(name);
  p.Max = max;
  return p;
}

// Both classes have a Width, with limits 100 and 10, so the limit that comes back shows which of
// the two was found.
TEST(ClassInfo, OwnPropertiesComeBeforeInheritedOnes) {
  TClassInfo base;
  base.Name = "TBase";
  base.Properties = {IntegerProperty("Width", 100), IntegerProperty("Caption", 1)};
  TClassInfo derived;
  derived.Name = "TDerived";
  // Parent is a plain pointer, so the base must live at least as long as the class derived from
  // it.
  derived.Parent = &base;
  derived.Properties = {IntegerProperty("Width", 10), IntegerProperty("Text", 1)};

  ASSERT_NE(derived.FindProperty("Width"), nullptr);
  EXPECT_EQ(derived.FindProperty("Width")->Max, 10);
  // Comparing addresses shows that the lookup returns the entry inside the parent's own list and
  // no copy. Such a pointer is good only as long as that vector is not changed.
  EXPECT_EQ(derived.FindProperty("Caption"), &base.Properties[1]);
  EXPECT_EQ(derived.FindProperty("Height"), nullptr);
  // The names of both classes come merged and sorted, and Width, which both have, appears once.
  EXPECT_EQ(derived.PropertyNames(), (std::vector<std::string>{"Caption", "Text", "Width"}));
  EXPECT_TRUE(derived.InheritsFrom("TBase"));
  // A class counts as inheriting from itself, so a property that takes a TEdit can accept a
  // component of exactly that class.
  EXPECT_TRUE(derived.InheritsFrom("TDerived"));
  EXPECT_FALSE(base.InheritsFrom("TDerived"));
}

// The table covers all 25 pairs of roles. Its first column is false throughout: a form may not be
// nested in anything. Menus may stand only directly on a form, while menu items may hold further
// menu items.
TEST(ClassInfo, RolesDecideWhatNests) {
  using R = TClassRole;
  // The rows and columns of the table go by position, so a new role must be added here and in the
  // table at the same place.
  const std::vector<R> roles = {R::Form, R::Control, R::Container, R::Menu, R::MenuItem};
  // Rows: the enclosing role; columns: the nested role, in the order of roles.
  const std::vector<std::vector<bool>> allowed = {
      {false, true, true, true, false},     // Form
      {false, false, false, false, false},  // Control
      {false, true, true, false, false},    // Container
      {false, false, false, false, true},   // Menu
      {false, false, false, false, true},   // MenuItem
  };
  for (std::size_t i = 0; i < roles.size(); ++i)
    for (std::size_t j = 0; j < roles.size(); ++j) {
      // Fresh objects for each pair, with nothing set but the role, so that the answer cannot
      // depend on names or parents.
      TClassInfo outer, inner;
      outer.Role = roles[i];
      inner.Role = roles[j];
      EXPECT_EQ(outer.CanContain(inner), allowed[i][j]) << "outer " << i << ", inner " << j;
    }
}

// Names() feeds the "valid classes are" part of the error messages, so it may offer only what a
// description can really create.
TEST(ClassInfo, RegistryListsOnlyCreatableClassesAndRefusesTwins) {
  EXPECT_EQ(TestRegistry().Names(), (std::vector<std::string>{"TCheckListBox", "TEdit", "TGroupBox", "TLabel",
                                                              "TMenuItem", "TPanel", "TPopupMenu"}));
  // TControl can be found although it is not listed. That allows the message that it cannot be
  // created, in place of the one for an unknown class.
  ASSERT_NE(TestRegistry().Find("TControl"), nullptr);
  // An unknown name gives null and no exception, so the caller has to check the result.
  EXPECT_EQ(TestRegistry().Find("TButton"), nullptr);

  // A registry of its own, so that the additions do not change the one the other tests share.
  TClassRegistry registry;
  TClassInfo a;
  a.Name = "TA";
  registry.Add(a);
  // The second class of the same name is refused with an exception; it neither replaces the first
  // nor is silently dropped.
  EXPECT_THROW(registry.Add(a), Exception);
}

// A form class takes TForm from the registry as its parent, so building one from a registry
// without TForm must fail at once and not at the first read.
TEST(ClassInfo, FormClassNeedsTForm) {
  TClassRegistry empty;
  EXPECT_THROW(TFormClassInfo("TTestForm", empty), Exception);

  const TFormClassInfo& form = TestFormClass();
  EXPECT_EQ(form.Info.Name, "TTestForm");
  EXPECT_EQ(form.Info.Role, TClassRole::Form);
  // The parent is the registry's own entry and no copy, so the registry has to outlive the form
  // class.
  EXPECT_EQ(form.Info.Parent, TestRegistry().Find("TForm"));
  ASSERT_NE(form.FindField("EFlag"), nullptr);
  EXPECT_EQ(form.FindField("EFlag")->ClassName, "TEdit");
  ASSERT_NE(form.FindMethod("EFlagKeyPress"), nullptr);
  // The event type is kept with the method, so that a handler can be refused for an event of
  // another type, as the rows with EFlagKeyPress and OnShow expect.
  EXPECT_EQ(form.FindMethod("EFlagKeyPress")->EventType, "TKeyPressEvent");
  // A name without a method gives null. FormHide is also the name in the row for an unknown
  // handler.
  EXPECT_EQ(form.FindMethod("FormHide"), nullptr);
}

}  // namespace
