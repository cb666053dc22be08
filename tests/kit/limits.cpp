#include "kit/limits.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define MVL_KIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVL_KIT_ASAN 1
#endif
#endif

namespace testkit {

int run_limited(int (*body)(), std::size_t address_bytes, int seconds) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
#ifndef MVL_KIT_ASAN
    const rlimit limit{address_bytes, address_bytes};
    setrlimit(RLIMIT_AS, &limit);
#else
    (void)address_bytes;
#endif
    // An exception must not reach the test runner's own handlers, which
    // would go on running the other tests in this child.
    int status = kUncaughtException;
    try {
      status = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    _exit(status);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testkit
