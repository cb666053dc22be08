// Test support for the ground floor: its messages routed into the core's
// dispatcher (as the program's start-up does) so that a MessageSinkScope
// records them, and the path of a helper program.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/messages.h"
#include "kit/fixtures.h"
#include "platform/os/oslog.h"

namespace testkit {

class OsLogToMessages {
 public:
  OsLogToMessages() {
    set_os_log_hook([](int level, const std::string& text) {
      debug_at_errlvl(static_cast<ErrorLevel>(level), text);
    });
  }
  ~OsLogToMessages() { set_os_log_hook(nullptr); }
  OsLogToMessages(const OsLogToMessages&) = delete;
  OsLogToMessages& operator=(const OsLogToMessages&) = delete;
};

// helper_program, or, when the build folder is not in the environment, the
// helpers folder beside the folder of this test program.
inline std::string helper_path(const std::string& name) {
  const char* build = std::getenv("MVL_BUILD_DIR");
  if (build && *build) return helper_program(name);
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
  dir = dir.substr(0, dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/helpers/" + name;
}

}  // namespace testkit
