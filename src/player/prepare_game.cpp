/*
 * Turns a chosen game path into a game ready to run. It first sets the configuration names and
 * moves the current folder and the log to where the game runs, then reads the general data through
 * tmpdir, fills the working folder, upgrades the data outside editor mode, and loads the font,
 * strings and scripts before building the slice tree. The steps share the program paths: the
 * working folder and the archinym together give the game's prefix, so the font and scripts are
 * loaded after the data is in place.
 */
#include <unistd.h>

#include "core/config.h"
#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/intstack.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/strings.h"
#include "game/data_generation.h"
#include "game/display.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "gamedata/datapaths.h"
#include "gamedata/gamefolder.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "platform/music/music.h"
#include "player/cmdline.h"
#include "player/player_main.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/scriptdata.h"
#include "script/scriptlog.h"
#include "storage/lumps.h"

namespace {

constexpr std::int32_t kUiBackground = 0;
constexpr std::int32_t kUiText = 13;
// The font lump's words: the bitmap of every character.
constexpr std::size_t kFontWords = 1024;

// The folder a game runs in: the game's own folder when it can be written,
// else the program's, else the game's settings folder.
std::string run_folder() {
  const ProgramPaths& paths = program_paths();
  std::string game_folder = directory_of_path(paths.game_path);
  if (!game_folder.empty() && dir_is_writable(game_folder)) return game_folder;
  if (dir_is_writable(paths.exepath)) return paths.exepath;
  // This one is returned without a writability test, and prepare_game must have set it before the
  // call.
  return paths.game_settings_dir;
}

void draw_loading_banner() {
  XYPair res = get_resolution();
  rectangle(0, 0, res.x, 17, uilook_at(kUiBackground), vpage);
  const std::string text = "Loading...";
  // Centred: on a 320-pixel screen an 80-pixel text starts at (320 - 80) / 2 = 120.
  std::int32_t x = (res.x - text_width(text, 0, false, false)) / 2;
  print_string_font(text, x, 6, uilook_at(kUiText), vpage, res.x, false, 0);
  setvispage(vpage, false);
}

// The general data and the archinym, fetched into tmpdir first (an .rpg is
// not unlumped yet).
std::string load_general_data() {
  ProgramPaths& paths = program_paths();
  const std::string tmp = tmpdir_path();
  std::string archinym;
  if (paths.editor_mode || paths.folder_in_place) {
    archinym = read_archinym(paths.workingdir);
    std::vector<std::string> gens;
    findfiles(paths.workingdir, "*.gen", fileTypeFile, false, gens);
    // The copy gets a lower-case name, so "Quest.gen" becomes "quest.gen" in tmpdir, and the file
    // in the working folder is left as it is.
    for (const std::string& g : gens) copy_file_writable(add_trailing_slash(paths.workingdir) + g, tmp + ascii_lowercase(g));
  } else {
    extract_game_lump(paths.game_path, "archinym.lmp", tmp, true);
    unlumpfile(paths.game_path, "*.gen", tmp, true, false);
    archinym = read_archinym(strip_trailing_slashes(tmp));
  }
  const std::string gen_copy = tmp + archinym + ".gen";
  bload_into_array(gen_copy, gen().items(), "general game data missing from " + paths.game_path);
  // These copies served only this read; left behind, they could get mixed up with the next game's
  // in the same tmpdir.
  delete_file_if_present(gen_copy);
  delete_file_if_present(tmp + "archinym.lmp");
  return archinym;
}

void put_data_in_place() {
  ProgramPaths& paths = program_paths();
  // Under the editor the data stays in the folder it already stands in.
  if (paths.editor_mode) return;
  if (!paths.folder_in_place) {
    unlump(paths.game_path, paths.workingdir, true, false);
    return;
  }
  if (!dir_is_writable(paths.game_path)) log_message(paths.game_path + " not writeable");
  const std::string copy = tmpdir_path() + "playing.tmp";
  // The copy makes the folder itself. Names are lower-cased as unlumping
  // writes the lumps; links leading out of the game folder are skipped.
  killdir(copy, true);
  const std::string fault = copydirectory(paths.game_path, copy, false, true);
  if (!fault.empty()) debug("Couldn't copy " + paths.game_path + ": " + fault);
  // From here on, code that goes through workingdir reaches the copy and not the game's own
  // folder.
  paths.workingdir = copy;
  paths.folder_in_place = false;
}

void load_font() {
  std::int32_t* bitmap = current_font_bitmap();
  // The span bounds the read to the bitmap's 1024 words, which must be filled before rebuild_fonts
  // uses them.
  bload_into_array(game_lump("fnt"), std::span<std::int32_t>(bitmap, kFontWords),
                   "font missing from " + program_paths().game_path);
  rebuild_fonts(bitmap);
}

}  // namespace

void prepare_game() {
  ProgramPaths& paths = program_paths();
  PlayState& play = play_state();

  const std::string short_name = game_short_name(paths.game_path);
  set_game_config(paths.game_path);
  paths.game_settings_dir = add_trailing_slash(paths.settings_dir) + short_name;
  paths.game_config_file = config_file();
  paths.config_prefix = "game.game_" + short_name + ".";

  const std::string folder = run_folder();
  // The running log ends before the folder changes, and the new one starts only once the log
  // folder is settled; a log folder given on the command line is kept.
  end_debug();
  if (::chdir(folder.c_str()) != 0) debug("Couldn't change to the folder " + folder);
  if (!cmdline_flags().log_dir_given) set_log_dir(current_folder() + "/");
  start_new_log("Loading " + paths.game_path);

  log_message("curdir: " + current_folder());
  log_message("tmpdir: " + tmpdir_path());
  log_message("settings_dir: " + paths.settings_dir);
  script_log_path() = log_dir() + "script_log.txt";

  draw_loading_banner();

  const std::string archinym = load_general_data();
  // 21 is the highest value that passes without the warning.
  if (gen()[95] > 21) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "genVersion = " + std::to_string(gen()[95]));
    unsupported_rpg_warning();
  }

  put_data_in_place();

  paths.game_prefix = paths.workingdir + "/" + archinym;
  GameSession& session = game_session();
  session.working_folder = strip_trailing_slashes(paths.workingdir);
  session.archinym = archinym;
  session.game_source_path = paths.game_path;
  paths.game_tag = std::to_string(random_int_below(2147483647));
  close_general_reld();
  // Only now is the game's own general.reld, which names its saves, in the
  // working folder.
  game_loop_hooks().init_save_dir();

  const std::string long_name = read_game_long_name("");
  log_message("Name: " + long_name);
  std::string title = long_name.empty() ? short_name : long_name;
  if (paths.editor_mode) title = "Testing " + title;
  set_window_title(title);

  check_game_compatibility();
  load_font();

  // The argument is false after a switch from another game and true otherwise.
  if (!paths.editor_mode) upgrade(!play.switched_game);

  // Word 211 is used as a percentage: 50 gives a volume of 0.5.
  music_set_volume(float(gen()[211]) * 0.01f);
  dim_gmap_for_game();

  sprite_empty_cache();
  PALETTE16_RELOAD_CACHE();
  rebuild_fonts(current_font_bitmap());
  load_global_strings();
  renew_data_generation();
  std::vector<std::string> stat_names;
  get_stat_names(stat_names);
  if (is_file(workingdir_file("globalnpcs1.n"))) game_loop_hooks().load_global_npcs(1);

  load_compiled_scripts();
  load_script_names();
  reset_script_interpreter();
  if (script_log_on()) start_script_log();
  init_int_stack();
  // Triggers queued by an earlier game must not run in this one.
  clear_trigger_queue();

  fadeout_to_rgb(0, 0, 0, 500);
  apply_fullscreen_setting();
  // The margin comes from this game's config file, with 0 as the default, so one set by the
  // previous game does not linger after a switch.
  set_safe_zone_margin(read_ini_int_from_file(paths.game_config_file, "gfx.margin", 0));
  game_slice_tree_setup();
  game_loop_hooks().reset_game_state();
}
