/*
 * Turns the name of a graphics file into a path, next to the game or, when game_base comes back
 * empty, in the default graphics folder. The places come from hooks held in g_hooks, where null
 * slots get fallbacks.
 */
#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/spritefiles.h"

namespace {

std::string no_text() { return ""; }
std::string no_data_dir(const std::string&, bool) { return ""; }

constexpr GameFileHooks with_defaults(GameFileHooks h) {
  if (!h.game_base) h.game_base = no_text;
  if (!h.working_dir) h.working_dir = no_text;
  if (!h.finddatadir) h.finddatadir = no_data_dir;
  return h;
}

constinit GameFileHooks g_hooks = with_defaults({});

}  // namespace

void set_game_file_hooks(const GameFileHooks& hooks) { g_hooks = with_defaults(hooks); }
const GameFileHooks& game_file_hooks() { return g_hooks; }
void reset_game_file_hooks() { g_hooks = with_defaults({}); }

std::string graphics_file(const std::string& name) {
  // A name without a dot is an extension: with the base games/foo, gen becomes games/foo.gen,
  // while title.bmp is looked for in the working directory.
  bool is_extension = name.find('.') == std::string::npos;
  std::string path;
  std::string base = g_hooks.game_base();
  if (!base.empty()) {
    path = is_extension ? base + "." + name : add_trailing_slash(g_hooks.working_dir()) + name;
  } else {
    std::string folder = g_hooks.finddatadir("defaultgfx", false);
    if (folder.empty()) return "";
    path = add_trailing_slash(folder) + (is_extension ? "maverlin." + name : name);
  }
  // Game folders made on Windows spell their names in any case.
  return find_path_anycase(path, fileTypeFile);
}
