#include "BatchIo.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "System.h"

namespace cli {
namespace {

// The most that one read or write moves, which the calls of every platform can count (Windows'
// take an unsigned int); a larger write goes out in several.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;
unsigned TransferSize(std::size_t size) { return static_cast<unsigned>(std::min(size, MaxTransfer)); }

// The start of a line that is kept for a message, cut before a UTF-8 character that it would
// otherwise split, so that the message shows the cut as a cut and not as a broken character.
std::string_view KeptStartOf(std::string_view text, std::size_t keep) {
  if (text.size() <= keep) return text;
  std::size_t cut = keep;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u; ++back) --cut;
  return text.substr(0, cut);
}

}  // namespace

OutputBuffer::OutputBuffer(int fd, std::string_view lineEnd, std::size_t capacity)
    : FFd(fd), FLineEnd(lineEnd), FBuffer(std::max<std::size_t>(capacity, 64)) {
  setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
}

void OutputBuffer::Append(std::string_view text) {
  if (text.size() <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text.data(), text.size());
    pbump(static_cast<int>(text.size()));
    return;
  }
  xsputn(text.data(), static_cast<std::streamsize>(text.size()));
}

void OutputBuffer::Append(char c) {
  if (pptr() == epptr()) Flush();
  *pptr() = c;
  pbump(1);
}

void OutputBuffer::AppendNumber(std::int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

bool OutputBuffer::Flush() {
  const auto size = static_cast<std::size_t>(pptr() - pbase());
  // After a failed write the rest of the output is dropped: the reader that it was for is gone
  // or the disk is full, and keeping it would only grow the buffer.
  if (!Failed() && size > 0) WriteAll(pbase(), size);
  setp(FBuffer.data(), FBuffer.data() + FBuffer.size());
  return !Failed();
}

bool OutputBuffer::WriteAll(const char* data, std::size_t size) {
  if (FLineEnd == "\n") return WriteBytes(data, size);
  FTranslated.clear();
  const char* const end = data + size;
  while (data < end) {
    const auto* feed = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (feed == nullptr) {
      FTranslated.append(data, end);
      break;
    }
    FTranslated.append(data, feed);
    FTranslated += FLineEnd;
    data = feed + 1;
  }
  return WriteBytes(FTranslated.data(), FTranslated.size());
}

bool OutputBuffer::WriteBytes(const char* data, std::size_t size) {
  while (size > 0) {
    const auto written = write(FFd, data, TransferSize(size));
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      sys::WaitUntilReady(FFd, true);
    } else {
      // A write of nothing would repeat forever; it only happens on a device that takes no more.
      FError = written < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  Flush();
  if (traits_type::eq_int_type(c, traits_type::eof())) return Failed() ? traits_type::eof() : traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return Failed() ? traits_type::eof() : c;
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size > static_cast<std::size_t>(epptr() - pptr())) {
    Flush();
    // A text larger than the whole buffer goes out directly instead of in buffer-sized pieces.
    if (size >= FBuffer.size()) {
      if (!Failed()) WriteAll(text, size);
      return Failed() ? 0 : count;
    }
  }
  std::memcpy(pptr(), text, size);
  pbump(static_cast<int>(size));
  return Failed() ? 0 : count;
}

int OutputBuffer::sync() { return Flush() ? 0 : -1; }

LineReader::LineReader(int fd, std::size_t maxLength, std::function<void()> beforeWait)
    : FFd(fd),
      FMaxLength(maxLength),
      FBeforeWait(std::move(beforeWait)),
      // Room for the longest line that is not too long with its line end, and for large reads.
      FBuffer(std::max<std::size_t>(64 * 1024, 2 * (maxLength + 2))) {}

bool LineReader::InputWaiting() const { return sys::InputWaiting(FFd); }

bool LineReader::Fill() {
  // After the end a terminal would wait for another end, so nothing is read again.
  if (FAtEnd || FError != 0) return false;
  if (FStart > 0) {
    std::memmove(FBuffer.data(), FBuffer.data() + FStart, FEnd - FStart);
    FEnd -= FStart;
    FStart = 0;
  }
  if (FBeforeWait && !InputWaiting()) FBeforeWait();
  for (;;) {
    const auto got = read(FFd, FBuffer.data() + FEnd, TransferSize(FBuffer.size() - FEnd));
    if (got > 0) {
      FEnd += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      FAtEnd = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      sys::WaitUntilReady(FFd, false);
      continue;
    }
    FError = errno;
    return false;
  }
}

LineReader::Result LineReader::Next(InputLine& line) {
  for (;;) {
    const char* begin = FBuffer.data() + FStart;
    const std::size_t available = FEnd - FStart;
    if (const void* found = std::memchr(begin, '\n', available)) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
      FStart += length + 1;
      if (length > 0 && begin[length - 1] == '\r') --length;
      line.Length = length;
      line.TooLong = length > FMaxLength;
      line.Text = line.TooLong ? KeptStartOf({begin, length}, KeptStart) : std::string_view(begin, length);
      return Result::Line;
    }
    // Without a line feed in more bytes than a line may hold with its line end, the line is too
    // long whatever follows.
    if (available > FMaxLength + 1) return SkipRestOfLongLine(line);
    if (FAtEnd) {
      if (available == 0) return Result::End;
      FStart = FEnd;
      line.Length = available;
      line.TooLong = available > FMaxLength;
      line.Text = line.TooLong ? KeptStartOf({begin, available}, KeptStart) : std::string_view(begin, available);
      return Result::Line;
    }
    // A line cut off by a read error is not answered: nobody knows how it would have ended.
    if (FError != 0) return Result::Error;
    Fill();
  }
}

LineReader::Result LineReader::SkipRestOfLongLine(InputLine& line) {
  FLongStart.assign(KeptStartOf({FBuffer.data() + FStart, FEnd - FStart}, KeptStart));
  std::uint64_t length = FEnd - FStart;
  char last = FBuffer[FEnd - 1];
  FStart = FEnd;
  for (;;) {
    if (!Fill()) {
      if (FError != 0) return Result::Error;
      line.Text = FLongStart;
      line.Length = length;
      line.TooLong = true;
      return Result::Line;
    }
    const char* begin = FBuffer.data();
    if (const void* found = std::memchr(begin, '\n', FEnd)) {
      const auto before = static_cast<std::size_t>(static_cast<const char*>(found) - begin);
      if (before > 0) last = begin[before - 1];
      length += before;
      FStart = before + 1;
      if (last == '\r') --length;
      line.Text = FLongStart;
      line.Length = length;
      line.TooLong = true;
      return Result::Line;
    }
    length += FEnd;
    last = FBuffer[FEnd - 1];
    FStart = FEnd;
  }
}

}  // namespace cli
