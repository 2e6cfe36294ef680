#pragma once
// The last steps of a program must not keep it from ending: a display connection that no longer
// answers can block its own teardown for ever, long after the user closed the window.

#include <chrono>
#include <functional>

namespace controls {

// Runs work. When work has not returned within limit, the process ends at once with exitCode,
// after its standard streams have been flushed; work is then never finished.
void RunOrExitAfter(std::chrono::milliseconds limit, int exitCode, const std::function<void()>& work);

}  // namespace controls
