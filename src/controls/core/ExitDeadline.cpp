/*
 * Runs work on the calling thread while a second thread waits, and ends the whole process if work
 * is not done within the limit.
 */
#include "controls/core/ExitDeadline.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace controls {

void RunOrExitAfter(std::chrono::milliseconds limit, int exitCode, const std::function<void()>& work) {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (finished.wait_for(lock, limit, [&] { return done; })) return;
    // _Exit need not flush open streams, so it is done here.
    std::fflush(nullptr);
    std::_Exit(exitCode);
  });
  // The watch is called off however work ends, an error leaving it included.
  struct TCallOff {
    std::mutex& Mutex;
    std::condition_variable& Finished;
    bool& Done;
    std::thread& Watch;
    ~TCallOff() {
      {
        // Without the lock, the watch could miss the change between its test and its wait.
        const std::lock_guard<std::mutex> lock(Mutex);
        Done = true;
      }
      Finished.notify_one();
      Watch.join();
    }
  } callOff{mutex, finished, done, watch};
  work();
}

}  // namespace controls
