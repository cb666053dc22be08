// Offers one option to the graphics library and prints what it consumed:
// gfxoptions_helper NAME [VALUE]. Options whose value is invalid end the
// program themselves.
#include <cstdio>
#include <string>

#include "graphics/pages/gfxlib.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::int32_t consumed = allmodex_setoption(argv[1], argc > 2 ? argv[2] : "");
  std::printf("consumed %d\n", consumed);
  return 3;
}
