// Test support for the ground floor: its messages routed into the core's
// dispatcher (as the program's start-up does) so that a MessageSinkScope
// records them; afterwards the floor is back at its start.
#pragma once

#include <string>

#include "core/messages.h"
#include "kit/fixtures.h"
#include "os/os_state.h"
#include "os/oslog.h"

namespace testkit {

class OsLogToMessages {
 public:
  OsLogToMessages() {
    install_os_log_hook();
  }
  ~OsLogToMessages() { reset_os_state(); }
  OsLogToMessages(const OsLogToMessages&) = delete;
  OsLogToMessages& operator=(const OsLogToMessages&) = delete;
};


}  // namespace testkit
