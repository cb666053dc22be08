// Saves slot 2 of a game folder again and again until it is killed, each
// save with other globals, for the test that kills it mid-save. Usage:
//   save_loop_helper FOLDER loop      saves forever
//   save_loop_helper FOLDER bytes N   one save that dies at the write that
//                                     would take its ".tmp" past N bytes
//   save_loop_helper FOLDER sync      one save that dies syncing its ".tmp"
//   save_loop_helper FOLDER rename    one save that dies renaming its ".tmp"
#include <csignal>
#include <cstdlib>
#include <string>

#include "core/debuglog.h"
#include "core/fileio.h"
#include "core/filelayer.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "savegame/save_slots.h"
#include "script/interpreter.h"

namespace {

std::string g_target;
std::size_t g_limit = 0, g_written = 0;

[[noreturn]] void die() {
  std::raise(SIGKILL);
  std::abort();
}

std::size_t die_after_limit(int, const std::string& name, std::size_t count) {
  if (!name.ends_with(".tmp")) return count;
  if (g_written + count > g_limit) die();
  g_written += count;
  return count;
}

bool die_at_sync(int, const std::string& name, bool closing) {
  if (name.ends_with(".tmp") && !closing) die();
  return false;
}

// The rename asks the filter about its destination, the slot's own file.
FilterVerdict die_at_rename(const std::string& name, bool writing, bool) {
  if (writing && name == g_target) die();
  return DONT_HOOK;
}

void save(int round) {
  for (int id = 0; id < 4000; ++id) set_script_global(id, round * 4000 + id);
  savegame(2, "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string folder = argv[1], mode = argv[2];
  set_log_dir(folder + "/");
  game_session().working_folder = folder;
  program_paths().game_path = folder + "/demo.rpg";
  program_paths().settings_dir = folder + "/settings";
  init_save_dir();
  g_target = save_slot_file(2, "");
  int round = 0;
  if (mode == "loop") {
    for (;;) save(++round);
  }
  if (mode == "bytes" && argc > 3) {
    g_limit = std::strtoul(argv[3], nullptr, 10);
    set_file_write_fault(die_after_limit);
  } else if (mode == "sync") {
    set_file_flush_fault(die_at_sync);
  } else if (mode == "rename") {
    set_OPEN_hook(die_at_rename, true, false);
  } else {
    return 2;
  }
  save(++round);
  return 3;  // never reached: the hooks end the program first
}
