// Test support for the ground floor: its messages routed into the core's
// dispatcher (as the program's start-up does) so that a MessageSinkScope
// records them.
#pragma once

#include <string>

#include "core/messages.h"
#include "kit/fixtures.h"
#include "platform/os/oslog.h"

namespace testkit {

class OsLogToMessages {
 public:
  OsLogToMessages() {
    install_os_log_hook();
  }
  ~OsLogToMessages() { set_os_log_hook(nullptr); }
  OsLogToMessages(const OsLogToMessages&) = delete;
  OsLogToMessages& operator=(const OsLogToMessages&) = delete;
};


}  // namespace testkit
