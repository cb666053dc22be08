/*
 * Puts the log hook, crash report file and exit hook back to their defaults.
 */
#include "platform/os/os_state.h"

#include "platform/os/crash.h"
#include "platform/os/exit_hook.h"
#include "platform/os/oslog.h"

void reset_os_state() {
  set_os_log_hook(nullptr);
  set_default_crash_report_file();
  reset_exit_hook();
}
