// The first step of reading a form description: the lexer and the parser, which turn the text
// into a tree of objects and properties. Nothing here knows of classes or properties; the
// checker sees to those.

#include <cstdint>

#include "FormReaderText.h"
#include "Text.h"
#include "controls/core/FormReader.h"

namespace {

using namespace formreader;

// Names are ASCII only. A byte of 0x80 or above is in none of these ranges, so an accented letter
// outside a string or a comment ends in the "unexpected character" error.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
enum class TToken { End, Name, String, Integer, Equals, Colon, LBracket, RBracket, LParen, RParen, Comma };

struct TLexeme {
  TToken Kind = TToken::End;
  std::string Text;          // Name: the name, dots included; String: the text without quotes
  std::int64_t Integer = 0;  // Integer
  std::string_view Raw;      // the token as written
  int Line = 1;
  int Column = 1;
};

class TLexer {
 public:
  // Both views are kept, not copied, and Raw of a lexeme points into the same text, so the text
  // has to outlive the lexer and its lexemes.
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
    if (IsNameStart(c)) {
      ReadName(t);
    } else if (IsDigit(c) || c == '-' || c == '$') {
      ReadInteger(t);
    } else if (c == '\'') {
      ReadString(t);
    } else {
      switch (c) {
        case '=':
          t.Kind = TToken::Equals;
          break;
        case ':':
          t.Kind = TToken::Colon;
          break;
        case '[':
          t.Kind = TToken::LBracket;
          break;
        case ']':
          t.Kind = TToken::RBracket;
          break;
        case '(':
          t.Kind = TToken::LParen;
          break;
        case ')':
          t.Kind = TToken::RParen;
          break;
        case ',':
          t.Kind = TToken::Comma;
          break;
        default:
          Fail(FFile, t.Line, t.Column, "unexpected character " + Quoted(FText.substr(FPos, 1)));
      }
      Advance();
    }
    t.Raw = FText.substr(start, FPos - start);
    MarkEnd();
    return t;
  }

 private:
  // Lines are counted at '\n'; a column counts characters, not the continuation bytes of UTF-8.
  void Advance() {
    // For the two bytes C3 A9 of one character, C3 & C0 is C0 and moves the column, while A9 & C0
    // is 80 and does not. A tab counts as one column.
    const unsigned char c = static_cast<unsigned char>(FText[FPos++]);
    if (c == '\n') {
      ++FLine;
      FColumn = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++FColumn;
    }
  }
  // Gives '\0' past the end, so the loops over names and digits stop there without a bounds check.
  // A NUL byte in the text looks the same, so SkipBlanks and ReadString compare FPos with the size
  // instead.
  char Peek(std::size_t ahead = 0) const { return FPos + ahead < FText.size() ? FText[FPos + ahead] : '\0'; }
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
        // A comment counts as visible text, so the end of the text is reported after a trailing
        // comment, not before it.
        MarkEnd();
      } else {
        break;
      }
    }
  }

  // Takes a name and its dotted parts as one token, as in Font.Size. Each dot has to be followed
  // by a letter or an underscore, so "Font." and "Font.9" fail.
  void ReadName(TLexeme& t) {
    const std::size_t start = FPos;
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

  // Accepts an optional '-', then decimal digits or '$' with hexadecimal ones, so -$FF reads as
  // -255.
  void ReadInteger(TLexeme& t) {
    const std::size_t start = FPos;
    const bool negative = Peek() == '-';
    if (negative) Advance();
    const bool hex = Peek() == '$';
    if (hex) Advance();
    // The magnitude is gathered against the int64 limit before each step, so no input
    // overflows; the property's own range is checked later against the exact value.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    const std::uint64_t base = hex ? 16 : 10;
    std::uint64_t magnitude = 0;
    bool tooLarge = false;
    std::size_t digits = 0;
    for (int d; (d = hex ? text::HexDigitValue(Peek()) : (IsDigit(Peek()) ? Peek() - '0' : -1)) >= 0; ++digits) {
      // With the limit 9223372036854775807, a magnitude of 922337203685477580 can take a further
      // 7, since (limit - 7) / 10 is that same number, but not an 8. After an overflow the loop
      // goes on consuming digits, so that the message can show the whole number.
      if (magnitude > (limit - static_cast<std::uint64_t>(d)) / base) tooLarge = true;
      if (!tooLarge) magnitude = magnitude * base + static_cast<std::uint64_t>(d);
      Advance();
    }
    if (digits == 0) {
      if (hex) Fail(FFile, FLine, FColumn, "expected hexadecimal digits after '$'");
      Fail(FFile, FLine, FColumn, "expected a number after '-'");
    }
    // Swallows the rest of a run such as 12ab or 1.5, so that it is reported as one bad number at
    // its start and not as a number followed by a stray token.
    if (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$') {
      while (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$') Advance();
      Fail(FFile, t.Line, t.Column, "invalid number " + Quoted(FText.substr(start, FPos - start)));
    }
    if (tooLarge)
      Fail(FFile, t.Line, t.Column, "integer " + Shown(FText.substr(start, FPos - start)) + " is too large");
    t.Kind = TToken::Integer;
    // The negative limit is 2^63, one more than int64 holds as a positive number, so the sign is
    // applied in unsigned arithmetic, where 0 - 2^63 is well defined and converts to the smallest
    // int64.
    t.Integer = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  void ReadString(TLexeme& t) {
    Advance();
    for (;;) {
      if (FPos >= FText.size() || Peek() == '\n' || Peek() == '\r')
        Fail(FFile, t.Line, t.Column, "unterminated string: a string ends with ' on the line where it begins");
      const char c = Peek();
      const auto u = static_cast<unsigned char>(c);
      if (c == '\'') {
        Advance();
        // A second quote directly after the first stands for one quote in the text; anything else
        // means that the string has closed. So 'it''s' gives it's, and '' gives an empty text.
        if (Peek() != '\'') break;
        t.Text += '\'';
        Advance();
      } else if ((u < 0x20 && c != '\t') || u == 0x7F) {
        Fail(FFile, FLine, FColumn, "control character " + Quoted(FText.substr(FPos, 1)) + " in a string");
      } else if (u >= 0x80) {
        // A length of 0 marks a malformed sequence. A good one is copied whole but advanced byte
        // by byte, so that the column grows by one.
        const std::size_t n = text::Utf8Length(FText, FPos);
        if (n == 0) Fail(FFile, FLine, FColumn, "invalid UTF-8 byte " + Quoted(FText.substr(FPos, 1)) + " in a string");
        t.Text += FText.substr(FPos, n);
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

// Words a token for the "found ..." part of an error. Strings are shown by their decoded text,
// numbers as written, so $FF does not turn into 255.
std::string Describe(const TLexeme& t) {
  switch (t.Kind) {
    case TToken::End:
      return "end of text";
    case TToken::Name:
      return Quoted(t.Text);
    case TToken::String:
      return "string " + Quoted(t.Text);
    case TToken::Integer:
      return "number " + Shown(t.Raw);
    default:
      return Quoted(t.Raw);
  }
}

// The kind is tested too, so a quoted 'end' is not taken for the keyword. Case matters: End is an
// ordinary name.
bool IsWord(const TLexeme& t, std::string_view word) { return t.Kind == TToken::Name && t.Text == word; }

// A plain name: no dots, and not one of the two words that shape the description.
bool IsPlainName(const TLexeme& t) {
  return t.Kind == TToken::Name && t.Text.find('.') == std::string::npos && t.Text != "object" && t.Text != "end";
}

// A recursive descent parser with one token of lookahead. ParseObject and ParseValue start with
// FToken on their first token and leave it on the first token after what they have read; their
// callers rely on this.
class TParser {
 public:
  TParser(std::string_view text, std::string_view file) : FLexer(text, file), FFile(file) {}

  TObjectNode Parse() {
    Next();
    if (!IsWord(FToken, "object")) Error("expected 'object' to begin the form description, found " + Describe(FToken));
    TObjectNode root = ParseObject(1);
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
    for (;;) {
      if (FToken.Kind == TToken::End)
        Error("missing 'end' of object " + Quoted(node.Name) + " begun at " + At(node.Line, node.Column));
      if (IsWord(FToken, "end")) {
        Next();
        return node;
      }
      if (IsWord(FToken, "object")) {
        // The nested call has consumed its own 'end', so the loop goes on with the token after it.
        // From here on Children is not empty, and a further property of this object is refused.
        node.Children.push_back(ParseObject(depth + 1));
        continue;
      }
      if (FToken.Kind != TToken::Name)
        Error("expected a property, a nested 'object' or 'end' in object " + Quoted(node.Name) + ", found " +
              Describe(FToken));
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

  // The first token alone decides the kind of the value. The name of the property is passed in for
  // the messages, since FToken has moved past it by now.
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
        // The text can be moved out because Next replaces the whole token straight after.
        v.Text = std::move(FToken.Text);
        Next();
        return v;
      case TToken::Name:
        // A dotted name, 'object' or 'end' goes to the error at the bottom, so "Width =" directly
        // before 'end' is reported there as lacking a value.
        if (!IsPlainName(FToken)) break;
        v.Kind = TValueKind::Identifier;
        v.Text = std::move(FToken.Text);
        Next();
        return v;
      case TToken::LBracket:
        v.Kind = TValueKind::Set;
        Next();
        // An empty set is settled here, because the loop below wants a name first and after each
        // comma: [a, b] passes, [a,] does not. Repeated names are kept.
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
        // The strings follow each other without commas; () gives an empty list.
        while (FToken.Kind == TToken::String) {
          v.Items.push_back(std::move(FToken.Text));
          Next();
        }
        if (FToken.Kind != TToken::RParen)
          Error("expected a string or ')' in the list of property " + Quoted(property) + ", found " + Describe(FToken));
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

}  // namespace

TObjectNode ParseFormDescription(std::string_view text, std::string_view fileName) {
  // Checked before the text is read, so there is no token to point at and the error names the
  // start. A text of exactly the limit is accepted.
  if (text.size() > MaxFormTextSize)
    Fail(fileName, 1, 1,
         "form description is too large: " + std::to_string(text.size()) + " bytes, at most " +
             std::to_string(MaxFormTextSize));
  return TParser(text, fileName).Parse();
}
