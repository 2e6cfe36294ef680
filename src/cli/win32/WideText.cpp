/*
 * Converts between UTF-16 and UTF-8 without ever failing. Utf8FromWide joins surrogate pairs into
 * one character and leaves the bytes to AppendUtf8; WideFromUtf8 decodes by the lead byte and
 * splits large characters into pairs again. Lone surrogates survive the trip both ways.
 */
#include "WideText.h"

namespace cli::win32 {
namespace {

// Writes one to four bytes by the size of c: U+20AC gives E2 82 AC. Surrogates are not filtered
// out, so a lone D800 gives ED A0 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The cast matters where char is signed: byte C3 would otherwise turn negative and miss the range
// tests.
unsigned Byte(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }
// False past the end, so a sequence cut off by the end of the text is never read beyond it.
bool IsContinuation(std::string_view text, std::size_t at) {
  return at < text.size() && (Byte(text, at) & 0xC0u) == 0x80u;
}

}  // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const auto unit = static_cast<char32_t>(static_cast<unsigned short>(wide[i]));
    if (IsHighSurrogate(unit) && i + 1 < wide.size()) {
      const auto next = static_cast<char32_t>(static_cast<unsigned short>(wide[i + 1]));
      if (IsLowSurrogate(next)) {
        // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in hexadecimal.
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendUtf8(out, unit);
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned lead = Byte(utf8, i);
    // These defaults stand unless a branch below accepts a whole sequence. Only one byte is then
    // skipped, so C3 41 becomes U+FFFD followed by "A".
    char32_t c = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF && IsContinuation(utf8, i + 1)) {
      c = ((lead & 0x1Fu) << 6) | (Byte(utf8, i + 1) & 0x3Fu);
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && IsContinuation(utf8, i + 1) && IsContinuation(utf8, i + 2)) {
      const char32_t decoded =
          ((lead & 0x0Fu) << 12) | ((Byte(utf8, i + 1) & 0x3Fu) << 6) | (Byte(utf8, i + 2) & 0x3Fu);
      // Overlong forms are not characters; surrogates come back as the lone units they were.
      if (decoded >= 0x800) {
        c = decoded;
        length = 3;
      }
    } else if (lead >= 0xF0 && lead <= 0xF4 && IsContinuation(utf8, i + 1) && IsContinuation(utf8, i + 2) &&
               IsContinuation(utf8, i + 3)) {
      const char32_t decoded = ((lead & 0x07u) << 18) | ((Byte(utf8, i + 1) & 0x3Fu) << 12) |
                               ((Byte(utf8, i + 2) & 0x3Fu) << 6) | (Byte(utf8, i + 3) & 0x3Fu);
      // Turns away overlong forms such as F0 80 80 80 and values past Unicode's end such as F4 90
      // 80 80, which is 110000; each of their bytes becomes U+FFFD.
      if (decoded >= 0x10000 && decoded <= 0x10FFFF) {
        c = decoded;
        length = 4;
      }
    }
    if (c >= 0x10000) {
      // For 1F600 the remainder is F600: its top bits, 3D, give D83D and its low ten bits, 200,
      // give DE00.
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += length;
  }
  return out;
}

std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8FromWide(argv[i]));
  return args;
}

}  // namespace cli::win32
