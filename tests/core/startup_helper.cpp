// Starts like the player does and prints what start-up left behind.
//   startup_helper ...        exe_base_name and the numeric locale
//   startup_helper log DIR    with the log in DIR: whether a log file exists
//                             once start-up is done, the start-up buffer;
//                             then starts the log there and crashes
#include <signal.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "core/debuglog.h"
#include "core/util_startup.h"

int main(int argc, char** argv) {
  bool log_mode = argc == 3 && std::string(argv[1]) == "log";
  if (log_mode) set_log_dir(argv[2]);
  core_module_startup();
  init_multipart_boundary();
  util_startup(argv[0]);
  if (!log_mode) {
    std::printf("%s\n%s\n", exe_base_name.c_str(), std::setlocale(LC_NUMERIC, nullptr));
    core_module_shutdown();
    return 0;
  }
  struct stat st;
  std::printf("%s\n%s", ::stat(log_path().c_str(), &st) == 0 ? "log file" : "no log file",
              startup_log_buffer().c_str());
  std::fflush(stdout);
  start_new_log("Starting MAVERLIN Game");
  raise(SIGSEGV);
  return 2;
}
