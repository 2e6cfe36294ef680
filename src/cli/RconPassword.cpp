#include "RconPassword.h"

#include "System.h"

namespace cli {
namespace {

PasswordResult Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

// A password kept in memory of its own from the start: with room for the longest password, the
// string never keeps it in its inline buffer, which a move would leave behind on the stack
// unwiped, however short the password is.
PasswordResult Taken(std::string_view password) {
  PasswordResult result;
  result.Password.emplace();
  result.Password->reserve(MaxPasswordLength + 1);
  result.Password->assign(password);
  return result;
}

}  // namespace

std::optional<std::string> CheckPassword(std::string_view password) {
  if (password.empty()) return "it is empty";
  if (password.size() > MaxPasswordLength) {
    return "it is longer than " + std::to_string(MaxPasswordLength) + " bytes";
  }
  for (std::size_t i = 0; i < password.size(); ++i) {
    const auto byte = static_cast<unsigned char>(password[i]);
    if (byte == ' ') return "it holds a blank, which would end it early on the server";
    if (byte == '"' || byte == '\'') return "it holds a quote, which the server would read as quoting";
    if (byte == ';') return "it holds a semicolon, which would start another command on the server";
    if (byte == '\n' || byte == '\r') return "it holds a line end, which would start another command on the server";
    if (byte < 32 || byte == 127) return "it holds a control character";
    // The server's console parser ends a word at a comment, and the server reads every '%' and
    // every byte from 128 up as '.' before it compares: such a password can never match.
    if (byte == '/' && i + 1 < password.size() && (password[i + 1] == '/' || password[i + 1] == '*')) {
      return std::string("it holds '/") + password[i + 1] +
             "', where the server's console parser ends the word, so the server can never match it";
    }
    if (byte == '%') return "it holds '%', which the server reads as '.', so the server can never match it";
    if (byte >= 128) {
      return "it holds a byte from 128 up (a character beyond ASCII), which the server reads as '.', so the server "
             "can never match it";
    }
  }
  return std::nullopt;
}

PasswordResult ReadPasswordFile(const std::string& path) {
  // One password line and its line end at most; a longer first line is refused unread.
  std::string content(MaxPasswordLength + 2, '\0');
  std::size_t filled = 0;
  if (const std::optional<std::string> problem = sys::ReadPrivateFile(path, content, filled)) {
    WipeSecret(content);
    return Refused(*problem);
  }
  std::string_view line(content.data(), filled);
  const std::size_t lineEnd = line.find('\n');
  if (lineEnd == std::string_view::npos && filled == content.size()) {
    WipeSecret(content);
    return Refused("its first line is longer than " + std::to_string(MaxPasswordLength) + " bytes");
  }
  line = line.substr(0, lineEnd);
  // A file written on another system may end its line with a carriage return as well.
  if (lineEnd != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (const std::optional<std::string> problem = CheckPassword(line)) {
    WipeSecret(content);
    return Refused("the password in it cannot be used: " + *problem);
  }
  PasswordResult result = Taken(line);
  WipeSecret(content);
  return result;
}

PasswordResult PasswordFromEnvironment(const char* value) {
  if (value == nullptr) return Refused("it is not set");
  if (const std::optional<std::string> problem = CheckPassword(value)) {
    return Refused("the password in it cannot be used: " + *problem);
  }
  return Taken(value);
}

void WipeSecret(std::string& text) {
  sys::WipeMemory(text.data(), text.size());
  text.clear();
}

}  // namespace cli
