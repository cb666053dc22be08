#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "commands/command_floor.h"
#include "core/build_info.h"
#include "core/config.h"
#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_dir.h"
#include "core/util_startup.h"
#include "game/display.h"
#include "game/game_floor.h"
#include "game/game_state.h"
#include "game/keepalive.h"
#include "game/program_paths.h"
#include "game/tick.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/macros.h"
#include "graphics/input/replay.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/errorscreen.h"
#include "graphics/screens/modal.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "graphics/tiles/tilemap.h"
#include "platform/backends.h"
#include "platform/music/music.h"
#include "menus/menus_floor.h"
#include "savegame/savegame_floor.h"
#include "tools/tools_floor.h"
#include "player/cmdline.h"
#include "player/headless.h"
#include "player/mouse_script.h"
#include "player/player_main.h"
#include "player/player_state.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "slices/slice.h"

namespace {

std::string date_and_time() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

// The arguments file's lines, then the program's own arguments. The
// program's arguments come from argv rather than the process's command
// line, so that a test can run the program in its own process; an empty
// argument is skipped.
std::vector<std::string> raw_arguments(int argc, char** argv, const std::string& argument_file) {
  std::vector<std::string> raw;
  read_arguments_file(raw, argument_file);
  for (int i = 1; i < argc; i++) {
    if (argv[i] != nullptr && argv[i][0] != '\0') raw.push_back(argv[i]);
  }
  return raw;
}

// The options of this port were only noted while they were parsed; they act
// before the graphics library and the music start.
void apply_port_options(const std::string& orig_dir) {
  const PortOptions& o = port_options();
  if (o.headless && !headless_settings().headless) begin_headless_mode();
  set_end_after(o.end_after_frames);
  set_final_shot(o.final_shot, orig_dir);
  set_state_dump(o.state_dump, orig_dir);
  if (o.mouse_script.empty()) return;
  // Its lines go into the in-memory backend, which only a headless run has.
  if (!headless_settings().headless) {
    print_message_and_exit("-mousescript works only with -headless");
    return;
  }
  load_mouse_script(o.mouse_script);
}

bool backend_in_list(const std::string& name) { return find_gfx_backend(name) != nullptr; }

}  // namespace

std::string current_folder() {
  std::vector<char> buf(4096);
  if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
  return buf.data();
}

void install_every_floor() {
  install_font_hooks();
  install_text_hooks();
  install_input_hooks();
  install_replay_hooks();
  install_macro_hooks();
  install_tilemap_hooks();
  install_sprite_cache_hooks();
  install_error_screen_hooks();
  install_box_hooks();
  install_modal_hooks();

  register_gfx_backends();
  register_music_backend();

  // It fills the old hero records' and the sprite sets' hooks too.
  install_gamedata_hooks();

  init_slices();

  // It fills the handles', insert codes', dialogs', wait rows', profiling's
  // and the script log's hooks too.
  install_script_hooks();
  install_interpreter_hooks();

  install_game_hooks();
  install_menus_hooks();
  install_tools_hooks();
  install_savegame_hooks();
  register_world_commands();
  DisplayHooks display = display_hooks();
  display.backend_in_list = backend_in_list;
  set_display_hooks(display);

  install_player_hooks();
  CmdlineHooks cmdline = cmdline_hooks();
  cmdline.headless_chosen = begin_headless_mode;
  set_cmdline_hooks(cmdline);
}

void program_startup(int argc, char** argv, std::vector<std::string>& leftovers) {
  register_sprite_type_steps();
  core_module_startup();
  std::atexit(core_module_shutdown);
  init_multipart_boundary();
  util_startup(argc > 0 && argv[0] != nullptr ? argv[0] : "maverlin");
  install_every_floor();

  main_module_init();

  ProgramPaths& paths = program_paths();
  paths.orig_dir = current_folder();
  // The options make their paths absolute against it.
  start_dir = paths.orig_dir;
  init_program_dir();
  paths.exepath = program_dir_path();
  set_log_dir(paths.orig_dir + "/");

  debug_hook("starting debug log...");
  start_new_log("Starting MAVERLIN Game");

  log_message(date_and_time());
  log_message(std::string(version_string) + " " + long_version_string);
  std::string exe = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  log_message("exepath: " + paths.exepath + ", exe: " + filename_of_path(exe));
  log_message("orig_dir: " + paths.orig_dir);
  log_message("curdir: " + current_folder());
  init_runtime_info_texts();
  log_message(runtime_info_line());

  paths.settings_dir = settings_dir();
  set_tmpdir_path(add_trailing_slash(find_temp_dir()));
  write_keepalive();

  init_config_file_path();
  paths.config_prefix = "game.";
  set_game_key_prefix(paths.config_prefix);

  prefer_gfx_backend_from_config();

  const std::string argument_file = paths.orig_dir + "/maverlin_arguments.txt";
  process_raw_arguments(leftovers, cmdline_option_callback, raw_arguments(argc, argv, argument_file));
  apply_port_options(paths.orig_dir);
  set_debug_keys_option(cmdline_flags().debug_keys);
  display_cmdline().zoom_given = cmdline_flags().zoom_given;
  display_cmdline().window_mode_given = cmdline_flags().window_mode_given;

  if (paths.editor_mode) log_message("Spawned from Fabrikor");

  init_graphics();
  // The graphics library fills its screens' hooks again as it starts.
  install_headless_answers();
  install_mouse_script();
  music_init();
  refresh_music_backend_info();
  log_message(music_get_info());
}
