// Reads the archinym of the folder named by argument 1 and prints it; the
// error screen's text goes to standard output too.
#include <unistd.h>

#include <cstdio>

#include "gamedata/gamefolder.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  dup2(1, 2);
  std::printf("archinym=%s\n", read_archinym(argv[1]).c_str());
  return 0;
}
