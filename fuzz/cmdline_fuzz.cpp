// Argument lists through the player's option chain: the input split at its
// NUL bytes is the list, walked as the command line is (process_raw_arguments
// with cmdline_option_callback). The endings are recorded and return, so the
// walk goes on after them; the editor's channel is never opened (a stand-in
// opener answers by the name's length). Options may write files ("-buildinfo
// x", "-log ."): the run stays in the private folder, and a list holding an
// absolute path or a ".." is skipped, so nothing is named outside it.
// Checks: the arguments left are the list's own, in order; an ending has
// the code 0 or 10; the port's paths are absolute.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/core_state.h"
#include "core/debuglog.h"
#include "core/paths.h"
#include "fuzz_files.h"
#include "game/game_floor.h"
#include "game/program_paths.h"
#include "graphics/graphics_state.h"
#include "graphics/pages/gfxlibhooks.h"
#include "os/os_state.h"
#include "platform/backends.h"
#include "platform/platform.h"
#include "player/cmdline.h"
#include "player/player_state.h"
#include "script/script_state.h"

namespace {

using fuzzfiles::check;

std::vector<std::int32_t> g_exits;

void record_exit(std::int32_t code) { g_exits.push_back(code); }
void drop_message(void*, ErrorLevel, const std::string&) {}
bool stand_in_channel(IPCChannel*&, const std::string& name) { return name.size() % 2 == 0; }

std::vector<std::string> split_at_nul(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> list;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      list.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  list.push_back(arg);
  return list;
}

bool names_outside(const std::string& arg) {
  return arg.find("..") != std::string::npos || (arg.size() > 1 && arg[0] == '/' && arg.find('/', 1) != std::string::npos);
}

void start_clean(const std::string& folder) {
  reset_cmdline_state();
  reset_player_state();
  reset_program_paths();
  reset_game_floor_state();
  reset_script_state();
  reset_platform_library();
  reset_graphics_state();
  reset_core_state();
  reset_os_state();
  set_message_sink(drop_message, nullptr);
  start_dir = folder;
  set_log_dir(folder);
  register_gfx_backends();
  GfxLibHooks h = gfxlib_hooks();
  h.print_message_and_exit = print_message_and_exit;
  h.exit_program = record_exit;
  set_gfxlib_hooks(h);
  CmdlineHooks c = cmdline_hooks();
  c.open_channel = stand_in_channel;
  set_cmdline_hooks(c);
  g_exits.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> raw = split_at_nul(data, size);
  for (const std::string& arg : raw)
    if (names_outside(arg)) return 0;

  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static const std::string folder = dir.file("");
  static const bool inside = chdir(folder.c_str()) == 0;
  check(inside);
  start_clean(folder);
  // The usage and version texts go to standard output.
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  check(quiet);

  std::vector<std::string> left;
  process_raw_arguments(left, cmdline_option_callback, raw);

  std::size_t at = 0;
  for (const std::string& arg : left) {
    while (at < raw.size() && raw[at] != arg) ++at;
    check(at < raw.size());
    ++at;
  }
  for (std::int32_t code : g_exits) check(code == 0 || code == 10);
  const PortOptions& port = port_options();
  check(port.final_shot.empty() || port.final_shot[0] == '/');
  check(port.state_dump.empty() || port.state_dump[0] == '/');
  check(port.end_after_frames >= 0);
  return 0;
}
