#pragma once
// Text at the Windows boundary of dmflags: Windows hands over and takes UTF-16, the program
// works in UTF-8. A UTF-16 text may hold a lone surrogate, which no UTF-8 text can; it is kept
// as the three bytes that UTF-8's pattern would give it (not well-formed UTF-8), so a message
// shows it escaped, byte by byte, as it shows any other broken input, and a file name holding
// one still names the same file when it goes back to Windows.

#include <string>
#include <string_view>
#include <vector>

namespace cli::win32 {

// The UTF-8 form of a UTF-16 text; a lone surrogate becomes its three-byte pattern.
std::string Utf8FromWide(std::wstring_view wide);

// The UTF-16 form of a text from Utf8FromWide or any UTF-8 text. A three-byte surrogate pattern
// becomes the surrogate again; any other byte that is not part of a well-formed character
// becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view utf8);

// The arguments of wmain in UTF-8, without the program's own name (argv[0]).
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);

}  // namespace cli::win32
