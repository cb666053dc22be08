// Dispatches one message with every hook at its default, logging into a
// folder: messages_helper <log folder> <level> <text>. Exits 0 when the
// dispatcher returned.
#include <cstdlib>

#include "core/debuglog.h"
#include "core/messages.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  set_log_dir(argv[1]);
  debug_at_errlvl(static_cast<ErrorLevel>(std::atoi(argv[2])), argv[3]);
  return 0;
}
