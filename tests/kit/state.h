// Every floor up to the core put back to its start, for fixtures that use
// nothing above it. A test of a higher floor adds that floor's reset.
#pragma once

#include "core/core_state.h"
#include "os/os_state.h"

namespace testkit {

inline void reset_through_core() {
  reset_core_state();
  reset_os_state();
}

}  // namespace testkit
