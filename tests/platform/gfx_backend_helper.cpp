// Starts the graphics backends the way the program does, for the tests of
// how the program ends when none can be had. argv[1]: "start" (init the
// preferred backend), "gfx NAME" (the -gfx option), "late-gfx NAME" (another
// option first). argv[2] after "start": the program folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/paths.h"
#include "graphics/pages/backend_calls.h"
#include "platform/backends.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1];
  register_gfx_backends();
  if (what == "start") {
    set_program_dir_path(std::string(argv[2]) + "/");
    init_preferred_gfx_backend();
    std::printf("started gfx_%s\n", gfx_backend_name().c_str());
    backend_close();
    return 3;
  }
  if (what == "late-gfx") gfx_backend_options("w", "");
  gfx_backend_options("gfx", argv[2]);
  std::printf("loaded gfx_%s\n", gfx_backend_name().c_str());
  return 4;
}
