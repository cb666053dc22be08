/*
 * Turns a name into the path of a graphics file, using folders that come from three replaceable
 * functions. graphics_file asks for the game base first and turns to the default graphics only
 * when that is empty.
 */
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/paths.h"
#include "graphics/sprites/spritefiles.h"

namespace {

std::string no_text() { return ""; }
std::string no_data_dir(const std::string&, bool) { return ""; }

constexpr GameFileHooks kDefaultHooks{
    .game_base = no_text,
    .working_dir = no_text,
    .finddatadir = no_data_dir,
};

constinit GameFileHooks g_hooks = kDefaultHooks;

}  // namespace

void set_game_file_hooks(const GameFileHooks& hooks) {
  GameFileHooks h = hooks;
  // Null entries are filled in before the table is stored, so graphics_file can call all three
  // without testing them.
  hooks::fill_defaults(h, kDefaultHooks, &GameFileHooks::game_base, &GameFileHooks::working_dir,
                       &GameFileHooks::finddatadir);
  g_hooks = h;
}
const GameFileHooks& game_file_hooks() { return g_hooks; }
void reset_game_file_hooks() { g_hooks = kDefaultHooks; }

std::string graphics_file(const std::string& name) {
  bool is_extension = name.find('.') == std::string::npos;
  std::string path;
  std::string base = g_hooks.game_base();
  if (!base.empty()) {
    // With the base "games/abc", the name "gen" gives "games/abc.gen", while "gen.bin" is looked
    // up in the working folder.
    path = is_extension ? base + "." + name : add_trailing_slash(g_hooks.working_dir()) + name;
  } else {
    std::string folder = g_hooks.finddatadir("defaultgfx", false);
    if (folder.empty()) return "";
    path = add_trailing_slash(folder) + (is_extension ? "maverlin." + name : name);
  }
  // Game folders made on Windows spell their names in any case.
  return find_path_anycase(path, fileTypeFile);
}
