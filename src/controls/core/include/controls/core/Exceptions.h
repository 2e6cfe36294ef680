#pragma once
// The error classes of the control layer. Every failure that the layer reports is an Exception
// with a message meant for the user; EAbort is the silent one, dropped by the error box.

#include <stdexcept>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// Raised to leave a handler quietly: the application's error handling shows nothing for it.
class EAbort : public Exception {
 public:
  explicit EAbort(std::string message = "Operation aborted") : Exception(std::move(message)) {}
};

// An index outside a list's items.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// A fault in a form description. Line and Column are 1-based positions in the text.
class EReadError : public Exception {
 public:
  EReadError(std::string message, int line, int column) : Exception(std::move(message)), Line(line), Column(column) {}
  int Line;
  int Column;
};
