/*
 * Opens a pass of the outer loop and settles which game it plays. The opening step resets the
 * display and the choice flags and, outside editor mode, makes an empty working folder. The
 * choosing step then tries the editor's handshake, a pending game switch or else the command
 * line's leftovers, a game beside the executable, and last the file browser. Both work on the
 * shared play state and program paths, and the opening must come first because it clears the
 * chosen flag and the browser's start folder.
 */
#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "core/util_startup.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/program_paths.h"
#include "gamedata/session.h"
#include "graphics/draw/palette.h"
#include "graphics/input/text_input.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "player/cmdline.h"
#include "player/ending.h"
#include "player/player_main.h"

namespace {

// The file browser's kind for games: .rpg files and .rpgdir folders.
constexpr std::int32_t kBrowseGames = 3;

// The folder the browser starts in; one pass of the outer loop.
std::string g_browse_start;

void walk_leftovers(const std::vector<std::string>& leftovers) {
  for (const std::string& arg : leftovers) {
    // The first argument that selects a game ends the walk; of several plain folders before it,
    // the last becomes the browser's start.
    if (select_game_path(arg)) return;
    if (is_directory(arg)) {
      g_browse_start = absolute_path(arg);
    } else {
      message_hooks().notification("Unrecognised commandline argument " + arg + " ignored");
    }
  }
}

// True for a renamed executable: "myquest" has a game looked for beside it, while "game" in any
// letter case and "maverlin-game" do not.
bool exe_name_looks_for_its_game(const std::string& name) {
  return ascii_lowercase(name) != "game" && name != "maverlin-game";
}

}  // namespace

void begin_outer_pass() {
  PlayState& play = play_state();
  ProgramPaths& paths = program_paths();
  play.master_palette = -1;
  init_default_graphics();
  clear_page(vpage, -1);
  setvispage(vpage, false);
  gen()[60] = 1;
  game_loop_hooks().reset_onscreen_gamepad();

  if (play.switch_game_path.empty()) {
    set_window_title("M.A.V.ERL.I.N");
    default_mouse_cursor();
    set_mouse_capture(-1, -1, -1, -1);
    log_message("Setting default window settings...");
    set_safe_zone_margin(0);
    if (!cmdline_flags().window_mode_given) backend_setwindowed(true);
    set_resolution(320, 200);
    if (!cmdline_flags().zoom_given) set_scale_factor(2, true);
  }

  paths.game_chosen.chosen = false;
  play.switched_game = false;
  paths.folder_in_place = false;
  g_browse_start.clear();

  if (paths.editor_mode) return;
  paths.workingdir = tmpdir_path() + "playing.tmp";
  // A folder left from an earlier pass goes first, so no lump of the previous game mixes with the
  // next one's.
  if (is_directory(paths.workingdir)) {
    debug_at_errlvl(ErrorLevel::ErrorLine, paths.workingdir + " already exists!");
    killdir(paths.workingdir, true);
  }
  if (makedir(paths.workingdir) != 0) fatal_error("Couldn't create " + paths.workingdir);
}

bool choose_game(const std::vector<std::string>& leftovers, bool first_pass) {
  PlayState& play = play_state();
  ProgramPaths& paths = program_paths();
  if (paths.editor_mode) {
    // The handshake names the game and the folder it stands in.
    game_loop_hooks().editor_handshake();
    paths.game_chosen.chosen = true;
    paths.folder_in_place = true;
    return true;
  }
  if (!play.switch_game_path.empty()) {
    if (!select_game_path(play.switch_game_path)) fatal_error(play.switch_game_path + " disappeared!");
    play.switched_game = true;
    // Cleared once used, or the next pass would select the same game again.
    play.switch_game_path.clear();
  } else if (first_pass) {
    walk_leftovers(leftovers);
  }
  if (!paths.game_chosen.chosen && exe_name_looks_for_its_game(exe_base_name))
    find_game_beside_exe(strip_trailing_slashes(paths.exepath), exe_base_name);
  if (!paths.game_chosen.chosen) {
    paths.game_chosen.in_browser = true;
    std::string picked = host_tool_hooks().browse(kBrowseGames, g_browse_start, "", "game_browse_rpg");
    if (picked.empty()) exit_program(false);
    // False sends player_main round to a new pass, which clears the browser's start folder and no
    // longer walks the leftovers.
    if (!select_game_path(picked)) return false;
  }
  return paths.game_chosen.chosen;
}
