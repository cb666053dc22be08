// Prints, one a line, what read_args_with_file collects for this process
// with the arguments file named by $ARGS_FILE.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/filesys.h"

int main() {
  const char* file = std::getenv("ARGS_FILE");
  std::vector<std::string> args;
  read_args_with_file(args, file ? file : "");
  for (const std::string& a : args) std::printf("%s\n", a.c_str());
  return 0;
}
