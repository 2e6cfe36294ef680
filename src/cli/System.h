#pragma once
// The calls of the operating system that the server modes need besides sockets: random bytes
// for the challenge of a status request, keeping the process out of core dumps while it holds
// the rcon password, wiping memory that held it, and opening a file that must be private to the
// user who runs the program. This header and SystemPosix.cpp are the POSIX implementation
// (owner and mode bits); another platform's checks (such as a file's access list) stand beside
// them behind the same declarations.

#include <cstddef>
#include <optional>
#include <string>

namespace cli::sys {

// Fills `size` bytes with random bytes from the system; false when it has none to give.
bool RandomBytes(unsigned char* data, std::size_t size);

// Makes the process non-dumpable and its core file size limit 0, so that no core file and no
// other process of the same user can read its memory. Gives the reason when either fails.
std::optional<std::string> KeepOutOfCoreDumps();

// Overwrites memory in a way the compiler does not remove as a dead store.
void WipeMemory(void* data, std::size_t size);

// Reads the start of a file that only its owner, the user running this program, may access:
// into `buffer` until it is full, the file ends, or a line feed has been read. Refused, with the
// reason, when the path is a symbolic link, names no regular file, belongs to another user
// (even when the program runs as root), or lets its group or others access it. The checks look
// at the descriptor that is read, so the file cannot be swapped between check and read.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& buffer, std::size_t& filled);

}  // namespace cli::sys
