#pragma once
// Text crosses into Windows as UTF-16 and comes back as UTF-8: the control layer and the form
// keep UTF-8, and only the calls into Windows see wide text.

#include <string>
#include <string_view>

namespace win32 {

// A byte sequence that is not UTF-8 becomes U+FFFD, one for each maximal bad stretch that
// Windows' own converter finds; a NUL inside the text is kept.
std::wstring Widen(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace win32
