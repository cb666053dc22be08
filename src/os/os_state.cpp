/*
 * Holds no state of its own; each setting is put back through the module that owns it.
 */
#include "os/os_state.h"

#include "os/channel.h"
#include "os/crash.h"
#include "os/exit_hook.h"
#include "os/oslog.h"

void reset_os_state() {
  set_os_log_hook(nullptr);
  set_default_crash_report_file();
  set_channel_peer_uid_reader(nullptr);
  set_channel_write_timeout_ms(0);
  reset_exit_hook();
}
