/*
 * Keeps the program's single ProgramPaths record and decides which paths count as a game. The two
 * tests, for an .rpg file and for a game folder, touch no state. select_game_path runs them in
 * that order and records the accepted path, while string_is_game_path uses them only to answer a
 * script.
 */
#include "game/program_paths.h"

#include "core/filesys.h"
#include "core/paths.h"
#include "core/strings.h"
#include "script/handles.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"

namespace {

ProgramPaths g_paths;

}  // namespace

ProgramPaths& program_paths() { return g_paths; }
void reset_program_paths() { g_paths = ProgramPaths{}; }

bool is_rpg_file(const std::string& path) {
  return ascii_lowercase(file_extension(path)) == "rpg" && fileisreadable(path);
}

bool is_rpgdir_folder(const std::string& path) {
  if (!is_directory(path)) return false;
  // Game folders made on Windows may spell the lump in any case.
  return real_isfile(find_path_anycase(add_trailing_slash(path) + "archinym.lmp", fileTypeFile));
}

bool select_game_path(const std::string& path) {
  if (is_rpg_file(path)) {
    g_paths.game_path = absolute_path(path);
    // workingdir keeps its old value in this branch; the folder branch sets it to the game folder
    // itself.
    g_paths.folder_in_place = false;
  } else if (is_rpgdir_folder(path)) {
    g_paths.game_path = strip_trailing_slashes(absolute_path(path));
    g_paths.workingdir = g_paths.game_path;
    g_paths.folder_in_place = true;
  } else {
    return false;
  }
  g_paths.game_chosen.chosen = true;
  return true;
}

bool find_game_beside_exe(const std::string& folder, const std::string& name) {
  std::string base = add_trailing_slash(folder) + name;
  // The .rpg file wins when both exist, since || stops at the first success. A refused first try
  // has changed nothing, so the second starts from the same state.
  return select_game_path(base + ".rpg") || select_game_path(base + ".rpgdir");
}

bool string_is_game_path() {
  std::int32_t id = command_args()[0];
  if (!valid_string_id(id, 5)) return false;
  const std::string& text = plotstring(id).text;
  // check_relative_path gives back the simplified path when it accepts it,
  // else a refusal text.
  std::string checked = check_relative_path(text);
  // Equality with the simplified path is what tells an accepted path from a refusal text.
  if (text.empty() || checked != simplify_path(text)) return false;
  return is_rpg_file(checked) || is_rpgdir_folder(checked);
}
