// Walks its own arguments, after the lines of the arguments file named by
// MVL_ARGS_FILE, through the player's option chain, then prints what the
// game options left ("debug_keys=… errlvl=… scriptlog=… autosnap=…") and
// each argument no option took as "arg:" + the argument, one a line.
#include <cstdio>
#include <cstdlib>

#include "core/config.h"
#include "platform/backends.h"
#include "player/cmdline.h"
#include "script/scripterr.h"
#include "script/scriptlog.h"

int main() {
  register_gfx_backends();
  const char* file = std::getenv("MVL_ARGS_FILE");
  std::vector<std::string> left;
  process_command_line(left, cmdline_option_callback, file ? file : "");
  std::printf("debug_keys=%d errlvl=%d scriptlog=%d autosnap=%d\n", cmdline_flags().debug_keys ? 1 : 0,
              script_error_suppress_level(), script_log_on() ? 1 : 0,
              cmdline_flags().autosnap_ticks);
  for (const std::string& a : left) std::printf("arg:%s\n", a.c_str());
  return 0;
}
