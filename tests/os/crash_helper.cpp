// A program that crashes with the crash handler installed. Modes:
//   raise REPORT SIGNAL          raises SIGNAL
//   raise-stdio-held REPORT SIGNAL
//                                the same while another thread holds the locks
//                                of stdout and stderr for ever, so a handler
//                                that used stdio would hang
//   backtrace REPORT             saves a backtrace on request and ends with 0
//   raise-deferred REPORT SIGNAL raises SIGNAL, then ends with the pending
//                                fault kind it left (twice: the second -1)
//   raise-deferred-twice REPORT SIGNAL
//                                the same, raising SIGNAL twice before taking
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "os/crash.h"

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string mode = argv[1];
  set_crash_report_file(argv[2]);
  if (!init_crash_handler()) return 101;
  if (mode == "backtrace") return save_backtrace() ? 0 : 102;
  if (argc != 4) return 100;
  if (mode == "raise-stdio-held") {
    std::atomic<bool> held{false};
    std::thread([&held] {
      flockfile(stdout);
      flockfile(stderr);
      held = true;
      for (;;) pause();
    }).detach();
    while (!held) usleep(1000);
  }
  raise(std::atoi(argv[3]));
  if (mode == "raise-deferred-twice") {
    raise(std::atoi(argv[3]));
    mode = "raise-deferred";
  }
  if (mode == "raise-deferred") {
    int first = take_pending_signal_fault();
    int second = take_pending_signal_fault();
    return second == -1 ? first : 104;
  }
  return 103;
}
