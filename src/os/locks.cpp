#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "os/files.h"
#include "os/oslog.h"

namespace {

using Clock = std::chrono::steady_clock;

// flock locks belong to the open file, not to the process: they are seen by
// other processes and stay when another descriptor of the file is closed,
// unlike classic fcntl record locks. They also work whatever the file was
// opened for.
bool lock_file(std::FILE* file, const char* name, const std::string& filename, int timeout_ms, int kind) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms > 0 ? timeout_ms : 0);
  const int fd = file ? fileno(file) : -1;
  for (;;) {
    int err = fd < 0 ? EBADF : flock(fd, kind | LOCK_NB) == 0 ? 0 : errno;
    if (err == 0) return true;
    if (err != EWOULDBLOCK && err != EINTR) {
      os_log(OS_DEBUG_LINE, std::string(name) + "(" + filename + "): LockFile() failed: " + os_error_text(err));
      return false;
    }
    if (Clock::now() >= deadline) {
      os_log(OS_DEBUG_LINE, std::string(name) + "(" + filename + "): timed out");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

bool lock_file_for_read(std::FILE* file, const std::string& name, int timeout_ms) {
  return lock_file(file, "lock_file_for_read", name, timeout_ms, LOCK_SH);
}

bool lock_file_for_write(std::FILE* file, const std::string& name, int timeout_ms) {
  return lock_file(file, "lock_file_for_write", name, timeout_ms, LOCK_EX);
}

void unlock_file(std::FILE* file) {
  if (file && fileno(file) >= 0) flock(fileno(file), LOCK_UN);
}
