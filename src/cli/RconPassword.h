#pragma once
// Finding the server's console password for `dmflags --apply`. It comes from a file that only
// its owner can read, or from the environment; never from the command line, where every user
// of the machine can read it in the process list. The engine reads the password as the second
// word of the command line that carries it, so a password that could split or end that line is
// refused: it would change what the server runs. So is a password that the server can never
// match, since it changes some bytes before it compares. No message here ever shows the password,
// and a password taken is kept in memory of its own that WipeSecret clears.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The environment variable that may hold the password.
inline constexpr std::string_view PasswordVariable = "DMFLAGS_RCON_PASSWORD";

// The longest password taken. The engine cuts a command line at 1024 bytes; with this bound the
// whole of `rcon PASSWORD set dmflags N` always fits, so the cut can never fall into the number.
inline constexpr std::size_t MaxPasswordLength = 256;

// Why a password cannot be sent, or nothing when it can: empty, too long, or holding a blank, a
// quote, a semicolon, a line end or any other byte below 32, or byte 127; or holding what the
// server's console parser takes for a comment ("//", "/*"), a '%', or a byte from 128 up, which
// the server reads as '.'.
std::optional<std::string> CheckPassword(std::string_view password);

// A password, or the reason there is none. The reason never holds the password.
struct PasswordResult {
  std::optional<std::string> Password;
  std::string Problem;
};

// The first line of the file (without its line end). Refused when the path is a symbolic link,
// when the file is not a regular file, belongs to another user or lets its group or others
// access it (see sys::ReadPrivateFile), or when its first line is not a
// password that CheckPassword accepts.
PasswordResult ReadPasswordFile(const std::string& path);

// The value of the environment variable, checked the same way; `value` is null when unset.
PasswordResult PasswordFromEnvironment(const char* value);

// Overwrites the bytes of a text that held the password, before its memory is given back.
void WipeSecret(std::string& text);

}  // namespace cli
