// Starts like the player does and prints what start-up left behind:
// exe_base_name and the numeric locale.
#include <clocale>
#include <cstdio>

#include "core/util_startup.h"

int main(int, char** argv) {
  core_module_startup();
  init_multipart_boundary();
  util_startup(argv[0]);
  std::printf("%s\n%s\n", exe_base_name.c_str(), std::setlocale(LC_NUMERIC, nullptr));
  core_module_shutdown();
  return 0;
}
