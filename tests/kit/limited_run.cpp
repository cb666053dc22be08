/*
 * Runs a body in a forked child under memory and time limits and carries its integer result back
 * as the exit status. The parent sorts the endings into a returned value, a reserved status, the
 * alarm or another signal. The variant for checks wraps its body so that failed expectations
 * become a result of 1.
 */
#include "kit/limited_run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MVL_KIT_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MVL_KIT_SHADOW_MEMORY 1
#endif
#endif

namespace testkit {

namespace {
// Reserved exit statuses, which a body must not return itself. Only the low eight bits of a result
// survive the exit, so 256 would arrive as 0.
constexpr int kNoLimit = 125, kThrew = 124;
}  // namespace

LimitedRun run_limited(const std::function<int()>& body, std::uint64_t address_space, unsigned seconds) {
  LimitedRun run;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child < 0) {
    run.how = "fork failed";
    return run;
  }
  if (child == 0) {
#ifndef MVL_KIT_SHADOW_MEMORY
    rlimit limit{address_space, address_space};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kNoLimit);
#else
    (void)address_space;
#endif
    ::alarm(seconds);
    // Whatever happens, the child never returns into the test runner, which
    // would go on to run the remaining tests a second time.
    int code = kThrew;
    // An exception that escapes leaves the code at kThrew, its value from before the call.
    try {
      code = body();
    } catch (...) {
    }
    std::fflush(nullptr);
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.how = "waitpid failed";
      return run;
    }
  }
  if (WIFEXITED(status)) {
    run.code = WEXITSTATUS(status);
    // A child ended by a signal never gets here and keeps returned false and code -1.
    run.returned = run.code != kNoLimit && run.code != kThrew;
    if (run.code == kNoLimit) run.how = "the limit could not be set";
    if (run.code == kThrew) run.how = "an exception escaped (an allocation over the limit?)";
    if (run.returned && run.code != 0) run.how = "returned " + std::to_string(run.code);
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    run.how = "still running after " + std::to_string(seconds) + " s";
  } else if (WIFSIGNALED(status)) {
    run.how = "killed by signal " + std::to_string(WTERMSIG(status)) + " (within " +
              std::to_string(address_space >> 20) + " MiB of address space)";
  }
  return run;
}

LimitedRun run_limited_checks(const std::function<void()>& body, std::uint64_t address_space, unsigned seconds) {
  return run_limited(
      [&] {
        body();
        return ::testing::Test::HasFailure() ? 1 : 0;
      },
      address_space, seconds);
}

}  // namespace testkit
