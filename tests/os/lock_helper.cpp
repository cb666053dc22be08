// Another process contending for a file's lock. Modes:
//   hold read|write FILE READY   locks FILE, then creates READY and waits to be killed
//   try read|write FILE MS       exits 0 when it gets the lock within MS ms, else 3
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "os/files.h"

int main(int argc, char** argv) {
  if (argc != 5) return 100;
  std::string mode = argv[1], kind = argv[2];
  std::FILE* f = std::fopen(argv[3], "rb");
  if (!f) return 101;
  int timeout = mode == "try" ? std::atoi(argv[4]) : 0;
  bool locked = kind == "read" ? lock_file_for_read(f, argv[3], timeout) : lock_file_for_write(f, argv[3], timeout);
  if (!locked) return 3;
  if (mode == "try") return 0;
  std::FILE* ready = std::fopen(argv[4], "wb");
  if (!ready || std::fclose(ready) != 0) return 102;
  for (;;) pause();
}
