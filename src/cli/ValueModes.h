#pragma once
// The modes of dmflags that need no server: one VALUE (or only switches), values from standard
// input one per line, and the list of flags. Each gives the exit status; output goes to
// standard output, messages to standard error.

#include "BatchIo.h"
#include "Options.h"

namespace cli {

int ConvertOne(const Options& options);

// Values from standard input, one result line per input line, appended to `out`, the buffer of
// standard output. The loop ends at the end of the input, at a read error, or at the first
// failed write: once nobody reads the results, reading on would only burn the rest of the input.
int ConvertStandardInput(const Options& options, int inputFd, OutputBuffer& out);

int ListFlags(bool json);

}  // namespace cli
