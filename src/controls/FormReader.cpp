/*
 * Turns the text description of a form into live components in three passes: parsing into a tree
 * of nodes, checking that tree against the registry and the form class, and building. ReadForm
 * runs them in that order, so a fault found in the description is reported with its line and
 * column before the form is touched. TLexer feeds TParser one token at a time, and TChecker and
 * TBuilder then walk the same tree. The builder relies on what the checker has established; its
 * own errors are plain Exceptions without a position.
 */
#include "FormReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>

namespace {

// Tokens from the text go into messages cut to this many bytes, so that one runaway string
// cannot bury the message.
constexpr std::size_t MaxShownBytes = 40;

// A piece of the description as a message shows it: bytes outside printable ASCII escaped as
// \xNN, and cut with "..." after MaxShownBytes bytes.
std::string Shown(std::string_view text) {
  std::string out;
  std::size_t count = 0;
  // With a signed char, byte 0xC3 would reach snprintf as a negative int and print as FFFFFFC3
  // instead of C3.
  for (unsigned char c : text) {
    // The 41st byte sets off the dots, so a text of exactly 40 bytes is shown whole. Input bytes
    // are counted, not output characters: forty escaped bytes take up 160 characters.
    if (count++ == MaxShownBytes) {
      out += "...";
      break;
    }
    if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quoted(std::string_view text) { return "'" + Shown(text) + "'"; }

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += Shown(n);
  }
  return out;
}

// "; <intro> a, b, c", or "; <none>" when there is nothing to choose from.
std::string Choices(const std::string& intro, const std::vector<std::string>& names, const std::string& none) {
  return names.empty() ? "; " + none : "; " + intro + " " + Join(names);
}

std::string At(int line, int column) { return std::to_string(line) + ":" + std::to_string(column); }

// Positioned errors leave through here. The text reads file:line:column: message, and the two
// numbers also travel separately in the exception. Because the function cannot return, code after
// a failed test may rely on the tested condition.
[[noreturn]] void Fail(std::string_view file, int line, int column, const std::string& message) {
  throw EReadError(std::string(file) + ":" + At(line, column) + ": " + message, line, column);
}

// Plain ASCII ranges keep the result independent of the locale, and no byte of a multi-byte UTF-8
// character can become part of a name.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The -1 for a character that is no digit is also what ends the digit loop in ReadInteger.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  // The caller must pass an i inside the text, because the first byte is read before any length is
  // compared. Later bytes are read only once n is known to fit in what is left.
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c0 = b(0);
  if (c0 < 0x80) return 1;
  // The lead byte gives the length. 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could
  // begin only overlong forms, so all of these give 0. For E2 82 AC the lead byte gives 3, both
  // followers match the continuation pattern, and the result is 3.
  const std::size_t n = c0 < 0xC2 ? 0 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : c0 < 0xF5 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  // After these four lead bytes the second byte has a narrower range. E0 80 80 would be overlong,
  // ED A0 80 is the surrogate U+D800, F0 80 80 80 is overlong again, and F4 90 80 80 would be
  // U+110000.
  if ((c0 == 0xE0 && b(1) < 0xA0) || (c0 == 0xED && b(1) >= 0xA0) || (c0 == 0xF0 && b(1) < 0x90) ||
      (c0 == 0xF4 && b(1) >= 0x90))
    return 0;
  return n;
}

enum class TToken { End, Name, String, Integer, Equals, Colon, LBracket, RBracket, LParen, RParen, Comma };

// One token and the place where it starts. Text is an owned copy that the parser may move out,
// while Raw points into the input and is valid only as long as that text is.
struct TLexeme {
  TToken Kind = TToken::End;
  std::string Text;          // Name: the name, dots included; String: the text without quotes
  std::int64_t Integer = 0;  // Integer
  std::string_view Raw;      // the token as written
  int Line = 1;
  int Column = 1;
};

// Cuts the text into tokens on demand. It holds views of the text and the file name, so both must
// outlive it. Once the text is used up, further calls of Next keep returning End at the same
// position.
class TLexer {
 public:
  TLexer(std::string_view text, std::string_view file) : FText(text), FFile(file) {}

  TLexeme Next() {
    SkipBlanks();
    TLexeme t;
    if (FPos >= FText.size()) {
      // The end of the text is reported just after its last non-blank character, so that an
      // error there names a line that the reader can see.
      t.Line = FEndLine;
      t.Column = FEndColumn;
      return t;
    }
    t.Line = FLine;
    t.Column = FColumn;
    const std::size_t start = FPos;
    const char c = FText[FPos];
    // The first character alone decides the kind of token. A minus begins a number and there is no
    // plus sign; a non-ASCII character outside strings and comments ends up in the default branch
    // as an error.
    if (IsNameStart(c)) {
      ReadName(t);
    } else if (IsDigit(c) || c == '-' || c == '$') {
      ReadInteger(t);
    } else if (c == '\'') {
      ReadString(t);
    } else {
      switch (c) {
        case '=': t.Kind = TToken::Equals; break;
        case ':': t.Kind = TToken::Colon; break;
        case '[': t.Kind = TToken::LBracket; break;
        case ']': t.Kind = TToken::RBracket; break;
        case '(': t.Kind = TToken::LParen; break;
        case ')': t.Kind = TToken::RParen; break;
        case ',': t.Kind = TToken::Comma; break;
        default: Fail(FFile, t.Line, t.Column, "unexpected character " + Quoted(FText.substr(FPos, 1)));
      }
      // Punctuation is one character long and is consumed here; the three Read methods have
      // already moved past their own tokens.
      Advance();
    }
    t.Raw = FText.substr(start, FPos - start);
    // The position has to be saved now, since the next SkipBlanks moves FLine and FColumn over
    // whatever blanks follow.
    MarkEnd();
    return t;
  }

 private:
  // Lines are counted at '\n'; a column counts characters, not the continuation bytes of UTF-8.
  void Advance() {
    // FPos moves forward only here, which keeps line and column in step with it. A tab counts as
    // one column, and of the two bytes C3 A9 only the first one counts.
    const unsigned char c = static_cast<unsigned char>(FText[FPos++]);
    if (c == '\n') {
      ++FLine;
      FColumn = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++FColumn;
    }
  }
  // Past the end this gives a NUL, which passes no name, digit, dot or quote test, so the scanning
  // loops stop there without a bounds check of their own.
  char Peek(std::size_t ahead = 0) const {
    return FPos + ahead < FText.size() ? FText[FPos + ahead] : '\0';
  }
  void MarkEnd() {
    FEndLine = FLine;
    FEndColumn = FColumn;
  }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      const char c = FText[FPos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (FPos < FText.size() && FText[FPos] != '\n') Advance();
        // A comment counts as visible text for the end position, so an error at the end of the
        // text points after a trailing comment and not before it.
        MarkEnd();
      } else {
        break;
      }
    }
  }

  void ReadName(TLexeme& t) {
    const std::size_t start = FPos;
    // Each turn takes one part of the name and the dot after it, so Font.Size becomes a single
    // token. Every part must begin with a letter or underscore: both "Font." and "Font.1" fail.
    for (;;) {
      while (IsNameChar(Peek())) Advance();
      if (Peek() != '.') break;
      Advance();
      if (!IsNameStart(Peek()))
        Fail(FFile, FLine, FColumn, "expected a name after the dot in " + Quoted(FText.substr(start, FPos - start)));
    }
    t.Kind = TToken::Name;
    t.Text = std::string(FText.substr(start, FPos - start));
  }

  void ReadInteger(TLexeme& t) {
    const std::size_t start = FPos;
    const bool negative = Peek() == '-';
    if (negative) Advance();
    // The sign comes before the dollar: -$10 is read as -16, whereas $-10 fails for want of a
    // digit after the dollar.
    const bool hex = Peek() == '$';
    if (hex) Advance();
    // The magnitude is gathered against the int64 limit before each step, so no input
    // overflows; the property's own range is checked later against the exact value.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    bool tooLarge = false;
    std::size_t digits = 0;
    // Digits are still consumed after the value has grown too large, so that the message can quote
    // the number from its beginning and parsing does not stop in the middle of it.
    for (int d; (d = hex ? HexDigit(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1)) >= 0; ++digits) {
      // The test is the overflow condition solved for magnitude. With the limit
      // 9223372036854775807 and 922337203685477580 gathered so far, a final 7 gives (limit - 7) /
      // 10 = 922337203685477580 and passes; a final 8 gives 922337203685477579 and is refused.
      if (magnitude > (limit - static_cast<std::uint64_t>(d)) / base) tooLarge = true;
      if (!tooLarge) magnitude = magnitude * base + static_cast<std::uint64_t>(d);
      Advance();
    }
    if (digits == 0) {
      if (hex) Fail(FFile, FLine, FColumn, "expected hexadecimal digits after '$'");
      Fail(FFile, FLine, FColumn, "expected a number after '-'");
    }
    // A number may not run straight into a name, a dot or a dollar. 12abc, 1.5 and $1G are each
    // swallowed whole and reported as one invalid number, not split into two tokens. This is
    // tested before the size, so a malformed number is called invalid even when it is also too
    // long.
    if (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$') {
      while (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$') Advance();
      Fail(FFile, t.Line, t.Column, "invalid number " + Quoted(FText.substr(start, FPos - start)));
    }
    if (tooLarge)
      Fail(FFile, t.Line, t.Column, "integer " + Shown(FText.substr(start, FPos - start)) + " is too large");
    t.Kind = TToken::Integer;
    // The negation is done in unsigned arithmetic because the magnitude may be 2^63, for
    // -9223372036854775808, and that value has no positive counterpart in int64.
    t.Integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  void ReadString(TLexeme& t) {
    Advance();
    for (;;) {
      // The end is recognised by position and not by Peek, whose NUL could also be a real NUL byte
      // in the text; that one is reported as a control character below.
      if (FPos >= FText.size() || Peek() == '\n' || Peek() == '\r')
        Fail(FFile, t.Line, t.Column, "unterminated string: a string ends with ' on the line where it begins");
      const char c = Peek();
      const auto u = static_cast<unsigned char>(c);
      if (c == '\'') {
        Advance();
        // A quote directly followed by another stands for one quote and the string goes on; any
        // other follower means that the string is closed. 'It''s' gives It's, '' gives an empty
        // string and '''' gives a single quote.
        if (Peek() != '\'') break;
        t.Text += '\'';
        Advance();
      } else if ((u < 0x20 && c != '\t') || u == 0x7F) {
        Fail(FFile, FLine, FColumn, "control character " + Quoted(FText.substr(FPos, 1)) + " in a string");
      } else if (u >= 0x80) {
        const std::size_t n = Utf8Length(FText, FPos);
        if (n == 0) Fail(FFile, FLine, FColumn, "invalid UTF-8 byte " + Quoted(FText.substr(FPos, 1)) + " in a string");
        t.Text += FText.substr(FPos, n);
        // Advance is called once per byte, yet the column moves by one for the whole character.
        for (std::size_t k = 0; k < n; ++k) Advance();
      } else {
        t.Text += c;
        Advance();
      }
    }
    t.Kind = TToken::String;
  }

  std::string_view FText;
  std::string_view FFile;
  std::size_t FPos = 0;
  int FLine = 1;
  int FColumn = 1;
  int FEndLine = 1;
  int FEndColumn = 1;
};

// Words a token for the "found ..." part of the parser's messages. Numbers are taken from Raw, so
// $FF is quoted as the user wrote it and not as 255.
std::string Describe(const TLexeme& t) {
  switch (t.Kind) {
    case TToken::End: return "end of text";
    case TToken::Name: return Quoted(t.Text);
    case TToken::String: return "string " + Quoted(t.Text);
    case TToken::Integer: return "number " + Shown(t.Raw);
    default: return Quoted(t.Raw);
  }
}

// The comparison is exact, so End with a capital is an ordinary name, and the string 'end' does
// not match because its kind is String.
bool IsWord(const TLexeme& t, std::string_view word) { return t.Kind == TToken::Name && t.Text == word; }

// A plain name: no dots, and not one of the two words that shape the description.
bool IsPlainName(const TLexeme& t) {
  return t.Kind == TToken::Name && t.Text.find('.') == std::string::npos && t.Text != "object" && t.Text != "end";
}

// A recursive descent parser with one token of lookahead. FToken is the next token not yet
// consumed: ParseObject and ParseValue are entered with it on their first token and leave it on
// the one after their last. Error reports the position of FToken, so a token has to be tested
// before Next replaces it.
class TParser {
 public:
  TParser(std::string_view text, std::string_view file) : FLexer(text, file), FFile(file) {}

  TObjectNode Parse() {
    Next();
    if (!IsWord(FToken, "object"))
      Error("expected 'object' to begin the form description, found " + Describe(FToken));
    TObjectNode root = ParseObject(1);
    // ParseObject has consumed the form's own 'end', so anything but End here is surplus text, a
    // second top-level object included.
    if (FToken.Kind != TToken::End) Error("text after the final 'end': found " + Describe(FToken));
    return root;
  }

 private:
  void Next() { FToken = FLexer.Next(); }
  [[noreturn]] void Error(const std::string& message) { Fail(FFile, FToken.Line, FToken.Column, message); }

  // The current token is 'object'. Each level of nesting is one level of recursion here, and
  // the depth is checked first, so the stack stays small whatever the input.
  TObjectNode ParseObject(int depth) {
    if (depth > MaxFormNesting)
      Error("objects nested too deeply: at most " + std::to_string(MaxFormNesting) + " levels");
    Next();
    TObjectNode node;
    if (!IsPlainName(FToken)) Error("expected a component name after 'object', found " + Describe(FToken));
    node.Name = FToken.Text;
    node.Line = FToken.Line;
    node.Column = FToken.Column;
    Next();
    if (FToken.Kind != TToken::Colon)
      Error("expected ':' after the component name " + Quoted(node.Name) + ", found " + Describe(FToken));
    Next();
    if (!IsPlainName(FToken))
      Error("expected a class name after " + Quoted(node.Name + ":") + ", found " + Describe(FToken));
    node.ClassName = FToken.Text;
    Next();
    // 'end' and 'object' are Name tokens too and must be tested before the general case, which is
    // why neither can be a property name. A property name may contain dots, unlike the names of
    // components and classes.
    for (;;) {
      // The error is placed at the end of the text, which says little about the cause, so the
      // message adds where the unfinished object began.
      if (FToken.Kind == TToken::End)
        Error("missing 'end' of object " + Quoted(node.Name) + " begun at " + At(node.Line, node.Column));
      if (IsWord(FToken, "end")) {
        Next();
        return node;
      }
      if (IsWord(FToken, "object")) {
        // The nested call has already consumed the child's 'end', so the loop continues with the
        // token that follows it.
        node.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      if (FToken.Kind != TToken::Name)
        Error("expected a property, a nested 'object' or 'end' in object " + Quoted(node.Name) + ", found " +
              Describe(FToken));
      // With this order enforced, the builder can apply an object's properties before creating its
      // children and still follow the order of the text.
      if (!node.Children.empty())
        Error("property " + Quoted(FToken.Text) + " of " + Quoted(node.Name) +
              " comes after its nested objects; write the properties of an object first");
      TPropertyNode property;
      property.Name = FToken.Text;
      property.Line = FToken.Line;
      property.Column = FToken.Column;
      Next();
      if (FToken.Kind != TToken::Equals)
        Error("expected '=' after the property name " + Quoted(property.Name) + ", found " + Describe(FToken));
      Next();
      property.Value = ParseValue(property.Name);
      node.Properties.push_back(std::move(property));
    }
  }

  // Reads one value and records its position and written kind. Whether that kind suits the
  // property is left to TChecker, as the parser knows nothing of classes; the property name is
  // passed in for messages only.
  TPropertyValue ParseValue(const std::string& property) {
    TPropertyValue v;
    v.Line = FToken.Line;
    v.Column = FToken.Column;
    switch (FToken.Kind) {
      case TToken::Integer:
        v.Kind = TValueKind::Integer;
        v.Integer = FToken.Integer;
        Next();
        return v;
      case TToken::String:
        v.Kind = TValueKind::String;
        // The text can be moved out because Next replaces the whole token straight afterwards.
        v.Text = std::move(FToken.Text);
        Next();
        return v;
      case TToken::Name:
        // A dotted name and the words object and end are no values. The break leads to the error
        // below the switch with FToken still intact for the message.
        if (!IsPlainName(FToken)) break;
        v.Kind = TValueKind::Identifier;
        v.Text = std::move(FToken.Text);
        Next();
        return v;
      case TToken::LBracket:
        v.Kind = TValueKind::Set;
        Next();
        // The empty set is dealt with first, since the loop demands a name on every turn. For the
        // same reason a comma before the closing bracket, as in [a,], is refused.
        if (FToken.Kind == TToken::RBracket) {
          Next();
          return v;
        }
        for (;;) {
          if (!IsPlainName(FToken))
            Error("expected a name in the set of property " + Quoted(property) + ", found " + Describe(FToken));
          v.Items.push_back(std::move(FToken.Text));
          Next();
          if (FToken.Kind == TToken::RBracket) break;
          if (FToken.Kind != TToken::Comma)
            Error("expected ',' or ']' in the set of property " + Quoted(property) + ", found " + Describe(FToken));
          Next();
        }
        Next();
        return v;
      case TToken::LParen:
        v.Kind = TValueKind::List;
        Next();
        // The strings of a list follow one another without commas, and () gives an empty list.
        while (FToken.Kind == TToken::String) {
          v.Items.push_back(std::move(FToken.Text));
          Next();
        }
        if (FToken.Kind != TToken::RParen)
          Error("expected a string or ')' in the list of property " + Quoted(property) + ", found " +
                Describe(FToken));
        Next();
        return v;
      default:
        break;
    }
    Error("expected a value for property " + Quoted(property) + ", found " + Describe(FToken));
  }

  TLexer FLexer;
  std::string_view FFile;
  TLexeme FToken;
};

// Fills the "takes ..." half of the wrong-kind message, and KindWritten the "not ..." half: a
// string property given 5 reads "takes a string in quotes, not an integer".
std::string KindWanted(const TPropertyInfo& p) {
  switch (p.Kind) {
    case TPropertyKind::Integer: return "an integer";
    case TPropertyKind::Boolean: return "True or False";
    case TPropertyKind::String: return "a string in quotes";
    case TPropertyKind::Enumeration: return "one of its value names";
    case TPropertyKind::Set: return "a set of names in [ ]";
    case TPropertyKind::Strings: return "a list of strings in ( )";
    case TPropertyKind::Color: return "a colour name or an integer";
    case TPropertyKind::Component: return "the name of a component of class " + p.TypeName;
    case TPropertyKind::Event: return "the name of a handler of type " + p.TypeName;
  }
  return "a value";
}

std::string KindWritten(const TPropertyValue& v) {
  switch (v.Kind) {
    case TValueKind::Integer: return "an integer";
    case TValueKind::String: return "a string";
    case TValueKind::Identifier: return "the name " + Quoted(v.Text);
    case TValueKind::Set: return "a set";
    case TValueKind::List: return "a list";
  }
  return "a value";
}

// This only words the error message. CanContain makes the actual decision, so a change to the
// nesting rules there needs a matching change here.
std::string RoleHolds(TClassRole role) {
  switch (role) {
    case TClassRole::Form: return "controls, containers and menus";
    case TClassRole::Container: return "controls and containers";
    case TClassRole::Control: return "no nested objects";
    case TClassRole::Menu:
    case TClassRole::MenuItem: return "menu items";
  }
  return "nothing";
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Checks a parsed tree without creating any component and throws at the first fault. Both maps
// keep pointers into the tree, so the tree must stay in place while the checker works, and one
// checker serves one tree.
class TChecker {
 public:
  TChecker(const TFormClassInfo& formClass, std::string_view file) : FClass(formClass), FFile(file) {}

  void Check(const TObjectNode& root) {
    if (!FClass.Registry) throw Exception("form class " + FClass.Name + " has no class registry");
    // The form itself is level 1, so its children start at 2, the same count that the parser uses.
    // Counting again here also bounds the recursion for a tree that was passed directly to
    // CheckFormDescription.
    for (const TObjectNode& child : root.Children) Collect(child, 2);

    // Entering the form's name first stops a nested component from reusing it. The form is not put
    // into FComponents, so neither a reference nor a published field can resolve to it.
    FSeen.emplace(root.Name, &root);
    if (root.ClassName != FClass.Name)
      Fail(FFile, root.Line, root.Column,
           "the form " + Quoted(root.Name) + " is of class " + Quoted(root.ClassName) + ", but this description is read into a " +
               FClass.Name);
    CheckProperties(root, FClass.Info);
    for (const TObjectNode& child : root.Children) CheckObject(child, FClass.Info, root);

    // Fields are matched only after the whole tree has passed. By then every class is known and
    // every name is unique, so Info can be used without a null test. A field's component may sit
    // at any depth and may be of a derived class.
    for (const TPublishedField& field : FClass.Fields) {
      auto it = FComponents.find(field.Name);
      if (it == FComponents.end())
        Fail(FFile, root.Line, root.Column,
             "published field " + Quoted(field.Name) + " (" + field.ClassName + ") has no component");
      const TObjectNode& node = *it->second.Node;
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
    if (depth > MaxFormNesting)
      Fail(FFile, node.Line, node.Column,
           "objects nested too deeply: at most " + std::to_string(MaxFormNesting) + " levels");
    // For a repeated name emplace keeps the first entry and says nothing; CheckObject reports the
    // repetition when it gets there.
    FComponents.emplace(node.Name, TNamed{&node, FClass.Registry->Find(node.ClassName)});
    for (const TObjectNode& child : node.Children) Collect(child, depth + 1);
  }

  void CheckObject(const TObjectNode& node, const TClassInfo& enclosing, const TObjectNode& enclosingNode) {
    // Names are unique across the whole form and not merely within one container, because this one
    // map serves every level.
    auto [seen, fresh] = FSeen.emplace(node.Name, &node);
    if (!fresh)
      Fail(FFile, node.Line, node.Column,
           "duplicate component name " + Quoted(node.Name) + "; first used at " +
               At(seen->second->Line, seen->second->Column));
    const TClassInfo* info = FClass.Registry->Find(node.ClassName);
    if (!info)
      Fail(FFile, node.Line, node.Column,
           "unknown class " + Quoted(node.ClassName) + Choices("valid classes are:", FClass.Registry->Names(), "no class can be created"));
    // A class may be registered with no Create function. It is then known by name but cannot
    // appear as an object in a description.
    if (!info->Create)
      Fail(FFile, node.Line, node.Column,
           "class " + node.ClassName + " cannot be created" +
               Choices("valid classes are:", FClass.Registry->Names(), "no class can be created"));
    if (!enclosing.CanContain(*info))
      Fail(FFile, node.Line, node.Column,
           Quoted(node.Name) + " (" + node.ClassName + ") may not be nested in " + Quoted(enclosingNode.Name) + " (" +
               enclosingNode.ClassName + "); a " + enclosingNode.ClassName + " holds " + RoleHolds(enclosing.Role));
    // Own properties come before the children, as in the text, so that the first error thrown is
    // also the first one a reader would meet.
    CheckProperties(node, *info);
    for (const TObjectNode& child : node.Children) CheckObject(child, *info, node);
  }

  void CheckProperties(const TObjectNode& node, const TClassInfo& info) {
    // Made afresh for every object and keyed by the name as written; it remembers the first
    // assignment so that a second one can point back to it.
    std::map<std::string, const TPropertyNode*> written;
    for (const TPropertyNode& p : node.Properties) {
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
      // A property without an Apply function is known to the class but cannot be set from a
      // description.
      if (!property->Apply)
        Fail(FFile, p.Line, p.Column, "property " + Quoted(p.Name) + " of " + node.ClassName + " cannot be written");
      CheckValue(node, p, *property);
    }
  }

  void CheckValue(const TObjectNode& node, const TPropertyNode& p, const TPropertyInfo& property) {
    const TPropertyValue& v = p.Value;
    // A value that carries no line of its own borrows the position of its property. The column
    // follows the same test, so line and column come from the same place.
    const int line = v.Line ? v.Line : p.Line;
    const int column = v.Line ? v.Column : p.Column;
    const std::string of = " property " + Quoted(p.Name) + " of " + node.ClassName;
    // Since Fail throws, neither this lambda nor the two built on it return once a fault is found.
    // The cases below depend on that: after wrongKind the value has the expected kind, and after
    // the handler lookup the method is not null.
    const auto fail = [&](const std::string& message) { Fail(FFile, line, column, message); };
    const auto wrongKind = [&] {
      fail("property " + Quoted(p.Name) + " of " + node.ClassName + " takes " + KindWanted(property) + ", not " +
           KindWritten(v));
    };
    const auto checkRange = [&] {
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
        // The spelling must match exactly, so true in lower case is refused.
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
          fail("invalid value " + Quoted(v.Text) + " for" + of + Choices("valid values are:", property.Choices, "it has no values"));
        return;
      case TPropertyKind::Color:
        // An integer colour is tested against the range alone, while a name must be one of the
        // listed choices.
        if (v.Kind == TValueKind::Integer) return checkRange();
        if (v.Kind != TValueKind::Identifier) wrongKind();
        if (!Contains(property.Choices, v.Text))
          fail("invalid colour " + Quoted(v.Text) + " for" + of +
               Choices("valid colours are:", property.Choices, "it takes only integers") +
               (property.Choices.empty() ? "" : ", or an integer"));
        return;
      case TPropertyKind::Set: {
        if (v.Kind != TValueKind::Set) wrongKind();
        std::set<std::string> elements;
        for (const std::string& e : v.Items) {
          if (!Contains(property.Choices, e))
            fail("invalid element " + Quoted(e) + " in" + of + Choices("valid elements are:", property.Choices, "it has no elements"));
          // Naming an element twice would not change the resulting bits, but it is still treated
          // as an error.
          if (!elements.insert(e).second) fail("element " + Quoted(e) + " appears twice in" + of);
        }
        return;
      }
      case TPropertyKind::Component: {
        if (v.Kind != TValueKind::Identifier) wrongKind();
        auto it = FComponents.find(v.Text);
        if (it == FComponents.end()) {
          std::vector<std::string> fitting;
          // The map is ordered by name, so the suggestions come out sorted by themselves; the
          // handlers below come from a vector and need a sort. Components whose class is unknown
          // are left out.
          for (const auto& [name, named] : FComponents)
            if (named.Info && named.Info->InheritsFrom(property.TypeName)) fitting.push_back(name);
          fail("unknown component " + Quoted(v.Text) + " for" + of +
               Choices("components of class " + property.TypeName + " are:", fitting,
                       "the form has no component of class " + property.TypeName));
        }
        // A null Info means that the referenced component has an unknown class. The reference is
        // let through here, and CheckObject raises the error when it reaches that component.
        if (it->second.Info && !it->second.Info->InheritsFrom(property.TypeName))
          fail("component " + Quoted(v.Text) + " is a " + it->second.Node->ClassName + ", but" + of + " takes a " +
               property.TypeName);
        return;
      }
      case TPropertyKind::Event: {
        if (v.Kind != TValueKind::Identifier) wrongKind();
        std::vector<std::string> fitting;
        for (const TPublishedMethod& m : FClass.Methods)
          if (m.EventType == property.TypeName) fitting.push_back(m.Name);
        std::sort(fitting.begin(), fitting.end());
        const std::string valid = Choices("handlers of type " + property.TypeName + " are:", fitting,
                                          "the form has no handler of type " + property.TypeName);
        const TPublishedMethod* method = FClass.FindMethod(v.Text);
        // A missing handler and a handler of the wrong type get different messages, but both end
        // with the names that would fit.
        if (!method) fail("unknown handler " + Quoted(v.Text) + " for event " + Quoted(p.Name) + " of " + node.ClassName + valid);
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

// Resolves the names in property values against the form that is being built.
class TFormReadContext : public TReadContext {
 public:
  TFormReadContext(TComponent& form, const TFormClassInfo& formClass) : FForm(form), FClass(formClass) {}

  TComponent* FindComponent(const std::string& name) const override { return FForm.FindComponent(name); }
  // The table entry belongs to the class; calling it with the form yields the handler for this
  // particular instance. A missing name and a method of another event type give the same error.
  TNotifyEvent NotifyHandler(const std::string& name) const override {
    const TPublishedMethod* m = FClass.FindMethod(name);
    if (!m || !m->Notify) throw Exception("form class " + FClass.Name + " has no TNotifyEvent handler '" + name + "'");
    return m->Notify(FForm);
  }
  TKeyPressEvent KeyPressHandler(const std::string& name) const override {
    const TPublishedMethod* m = FClass.FindMethod(name);
    if (!m || !m->KeyPress) throw Exception("form class " + FClass.Name + " has no TKeyPressEvent handler '" + name + "'");
    return m->KeyPress(FForm);
  }

 private:
  TComponent& FForm;
  const TFormClassInfo& FClass;
};

// The form stops Loading however the build ends, a throwing setter included.
class TLoadingScope {
 public:
  explicit TLoadingScope(TComponent& form) : FForm(form) { FForm.SetLoading(true); }
  ~TLoadingScope() { FForm.SetLoading(false); }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  TComponent& FForm;
};

// A missing name gives names.size(), which is no valid index. CheckValue has already refused such
// names, so a checked tree does not get that far.
std::int64_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) - names.begin();
}

// The value as Apply receives it, with Integer filled for the named kinds (see TPropertyValue).
TPropertyValue Prepared(const TPropertyValue& written, const TPropertyInfo& property) {
  // Working on a copy leaves the tree as it was written.
  TPropertyValue v = written;
  switch (property.Kind) {
    case TPropertyKind::Boolean:
      v.Integer = v.Text == "True" ? 1 : 0;
      break;
    case TPropertyKind::Enumeration:
      v.Integer = IndexOf(property.Choices, v.Text);
      break;
    case TPropertyKind::Color:
      // Integer now holds either a position in the list or a colour written as a number. Kind is
      // left unchanged, so Apply can tell the two apart.
      if (v.Kind == TValueKind::Identifier) v.Integer = IndexOf(property.Choices, v.Text);
      break;
    case TPropertyKind::Set:
      v.Integer = 0;
      for (const std::string& e : v.Items) {
        const std::int64_t i = IndexOf(property.Choices, e);
        // Each element sets the bit of its position: with choices a, b, c, d the set [b, d] gives
        // 2 + 8 = 10. The guard keeps the shift off the sign bit; an element at position 63 or
        // later sets no bit and is present only in Items.
        if (i < 63) v.Integer |= std::int64_t{1} << i;
      }
      break;
    default:
      break;
  }
  return v;
}

// Creates the components of a checked tree and fills the form in a fixed order: properties and
// nested objects, then references, published fields and finally Loaded. It tests its lookups again
// because BuildForm can also be called directly.
class TBuilder {
 public:
  TBuilder(TComponent& form, const TFormClassInfo& formClass) : FForm(form), FClass(formClass), FContext(form, formClass) {}

  void Build(const TObjectNode& root) {
    // Declared first, so it covers the whole build, and Loading is switched off only after the
    // Loaded calls below have returned.
    TLoadingScope loading(FForm);
    FForm.SetName(root.Name);
    ApplyProperties(FForm, FClass.Info, root);
    for (const TObjectNode& child : root.Children) BuildObject(child, FForm);

    // Every component exists and is named by now, so a reference may point forwards or backwards.
    // The form's own references are applied first, then the others in text order.
    for (const TDeferred& d : FDeferred) d.Property->Apply(*d.Target, Prepared(d.Node->Value, *d.Property), FContext);

    for (const TPublishedField& field : FClass.Fields) {
      // The fields are bound before the first Loaded call, so code that runs there finds them set.
      // Set may also refuse the component, which counts as a failed binding.
      TComponent* c = FForm.FindComponent(field.Name);
      if (!c || !field.Set(FForm, c))
        throw Exception("published field '" + field.Name + "' (" + field.ClassName + ") of " + FClass.Name +
                        " cannot be bound to a component of the description");
    }

    // Components are told in the order of creation, a container before the objects nested in it,
    // and the form comes last.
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
    // The form is the first argument at every depth, and only the second one follows the nesting.
    // Later lookups by name accordingly go to the form and not to the container.
    TComponent* c = info->Create(&FForm, &enclosing);
    if (!c) throw Exception("class '" + node.ClassName + "' created no component");
    FCreated.push_back(c);
    // The name is set before the properties and the children, so the component can already be
    // found by name while they are processed.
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
      // The entry keeps pointers to the target, the property and the node, so all three must stay
      // where they are until Build has used them. Events need not wait, because their handlers
      // come from the form class and not from other components.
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

TObjectNode ParseFormDescription(std::string_view text, std::string_view fileName) {
  // The size is tested before any token is read, which bounds the work and memory spent on one
  // description. A text of exactly MaxFormTextSize bytes is accepted.
  if (text.size() > MaxFormTextSize)
    Fail(fileName, 1, 1,
         "form description is too large: " + std::to_string(text.size()) + " bytes, at most " +
             std::to_string(MaxFormTextSize));
  return TParser(text, fileName).Parse();
}

void CheckFormDescription(const TObjectNode& root, const TFormClassInfo& formClass, std::string_view fileName) {
  TChecker(formClass, fileName).Check(root);
}

void BuildForm(TComponent& form, const TFormClassInfo& formClass, const TObjectNode& root) {
  TBuilder(form, formClass).Build(root);
}

void ReadForm(TComponent& form, const TFormClassInfo& formClass, std::string_view text, std::string_view fileName) {
  // The tree is a local that outlives both later passes, as their pointers into it require. If
  // parsing or checking throws, BuildForm is not reached and the form stays as it was.
  const TObjectNode root = ParseFormDescription(text, fileName);
  CheckFormDescription(root, formClass, fileName);
  BuildForm(form, formClass, root);
}
