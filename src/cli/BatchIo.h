#pragma once
// Reading lines and writing results in large blocks, for dmflags' batch mode. Standard input
// is read in chunks into a buffer of fixed size, so a line of any length costs no more memory
// than a short one: a line too long to be a value is counted and skipped, never stored. Output
// collects in a buffer of its own and goes out in few large writes, but the reader asks for it
// to be written before it waits for input, so a person typing values gets each answer at once.
// Both report the reason of a failed read or write, and the writer stops at its first failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A buffered writer over a file descriptor. It is also a stream buffer, so that std::cout can
// write through it and share one buffer with the batch loop's direct appends. Each line feed
// written goes out as `lineEnd` (a carriage return and a line feed on Windows).
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd, std::string_view lineEnd = "\n", std::size_t capacity = 64 * 1024);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  void Append(std::string_view text);
  void Append(char c);
  void AppendNumber(std::int64_t value);

  // Writes everything collected so far; false when a write has failed, now or before.
  bool Flush();
  bool HasPending() const { return pptr() != pbase(); }
  bool Failed() const { return FError != 0; }
  // The errno of the first failed write, 0 while none has failed.
  int Error() const { return FError; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteAll(const char* data, std::size_t size);
  bool WriteBytes(const char* data, std::size_t size);

  int FFd;
  std::string FLineEnd;
  std::string FTranslated;  // the bytes of one write with the line ends put in
  std::vector<char> FBuffer;
  int FError = 0;
};

// One line of input without its line end (a line feed, or a carriage return and a line feed).
struct InputLine {
  // The line, or for a line that is too long only its first bytes.
  std::string_view Text;
  // The length of the whole line, which for a line that is too long is more than Text holds.
  std::uint64_t Length = 0;
  bool TooLong = false;
};

// Splits a file descriptor's bytes into lines. A line longer than the limit comes out with
// TooLong set and only its start kept; a last line without a line feed is a line too.
class LineReader {
 public:
  enum class Result { Line, End, Error };

  // BeforeWait runs when the reader is about to read and no input is waiting, so that the
  // caller can flush what it has written so far.
  LineReader(int fd, std::size_t maxLength, std::function<void()> beforeWait);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line; the text it points to stays valid until the next call.
  Result Next(InputLine& line);
  // The errno of the failed read after Next gave Error.
  int Error() const { return FError; }

  // How many bytes of a line that is too long are kept for messages.
  static constexpr std::size_t KeptStart = 32;

 private:
  // Reads more input after the bytes still unused; false at the end of input or on an error.
  bool Fill();
  bool InputWaiting() const;
  Result SkipRestOfLongLine(InputLine& line);

  int FFd;
  std::size_t FMaxLength;
  std::function<void()> FBeforeWait;
  std::vector<char> FBuffer;
  std::size_t FStart = 0;  // the first unused byte
  std::size_t FEnd = 0;    // one past the last byte read
  bool FAtEnd = false;
  int FError = 0;
  std::string FLongStart;
};

}  // namespace cli
