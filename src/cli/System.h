#pragma once
// The calls of the operating system that the server modes need besides sockets: random bytes
// for the challenge of a status request, keeping the process out of core dumps while it holds
// the rcon password, wiping memory that held it, and opening a file that must be private to the
// user who runs the program, and reading an environment variable. SystemPosix.cpp implements
// them for POSIX systems (owner and mode bits), SystemWin32.cpp for Windows (the file's access
// control list).

#include <cstddef>
#include <optional>
#include <string>

namespace cli::sys {

// Fills `size` bytes with random bytes from the system; false when it has none to give.
bool RandomBytes(unsigned char* data, std::size_t size);

// Keeps the process's memory, which holds the rcon password, from other eyes: no core file or
// crash dump is written of it, and no other process of the same user can read it. On Linux the
// process becomes non-dumpable with a core file size limit of 0; on Windows error reporting is
// turned off and the process object's access list keeps memory access from everyone. Gives
// the reason when a step fails.
std::optional<std::string> KeepOutOfCoreDumps();

// Overwrites memory in a way the compiler does not remove as a dead store.
void WipeMemory(void* data, std::size_t size);

// Reads the start of a file that only its owner, the user running this program, may access:
// into `buffer` until it is full, the file ends, or a line feed has been read. Refused, with the
// reason, when the path is a symbolic link, names no regular file, belongs to another user
// (even when the program runs as root), or lets its group or others access it. The checks look
// at the descriptor that is read, so the file cannot be swapped between check and read.
std::optional<std::string> ReadPrivateFile(const std::string& path, std::string& buffer, std::size_t& filled);

// The value of the environment variable `name`, in UTF-8, into `value`, whose memory is reserved
// for at least `room` bytes first, so that a secret in it can be wiped where it is; false when
// the variable is not set.
bool ReadEnvironment(const char* name, std::string& value, std::size_t room);

// Whether a read from the descriptor would not wait: bytes or the end of input wait there.
bool InputWaiting(int fd);

// Waits until a descriptor that was left non-blocking can be read or written.
void WaitUntilReady(int fd, bool forWriting);

}  // namespace cli::sys
