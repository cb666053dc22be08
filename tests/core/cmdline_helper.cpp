// Runs process_command_line over its own arguments and the arguments file
// named by MVL_ARGS_FILE, knowing the options "zoom" (with a value) and "f"
// (alone). Prints each offer as "opt=value" and then each kept argument as
// "arg:" + the argument, one a line.
#include <cstdio>
#include <cstdlib>

#include "core/config.h"

int main() {
  const char* file = std::getenv("MVL_ARGS_FILE");
  std::vector<std::string> args;
  process_command_line(
      args,
      [](const std::string& opt, const std::string& value) {
        std::printf("%s=%s\n", opt.c_str(), value.c_str());
        if (opt == "zoom") return 2;
        if (opt == "f") return 1;
        return 0;
      },
      file ? file : "");
  for (const std::string& a : args) std::printf("arg:%s\n", a.c_str());
  return 0;
}
