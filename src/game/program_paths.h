// The program's folders and the chosen game's paths, and the rules that
// accept a path as a game. Folder texts end in "/" where noted. The run's
// temporary folder is the core's (tmpdir_path, core/filesys.h) and the log
// folder the debug log's (log_dir, core/debuglog.h); they are not kept twice.
#pragma once

#include <string>

struct GameChosen {
  bool chosen = false;
  // Once the browser chose a game, quitting any later game goes back to it.
  bool in_browser = false;
};

struct ProgramPaths {
  std::string orig_dir;           // the current folder at start
  std::string exepath;            // the program's folder + "/"
  std::string settings_dir;       // the per-user settings folder
  std::string game_path;          // absolute: the .rpg file or the game folder
  std::string workingdir;         // where the game's lumps are read while it plays
  std::string game_prefix;        // workingdir + "/" + archinym
  std::string game_settings_dir;  // settings_dir + "/" + the short name
  std::string game_config_file;   // game_settings_dir + "/gameconfig.ini"
  std::string config_prefix = "game.";
  bool editor_mode = false;       // the editor's channel is open
  GameChosen game_chosen;
  bool folder_in_place = false;   // the game's lumps are read where they stand
  std::string game_tag;           // decimal text of a random number, one a game
};

ProgramPaths& program_paths();
// Back to the values before start-up.
void reset_program_paths();

// A path ending in ".rpg" in any letter case that is a readable file.
bool is_rpg_file(const std::string& path);
// A folder that holds "archinym.lmp" (a folder named x.rpg counts).
bool is_rpgdir_folder(const std::string& path);
// Takes an .rpg file (game_path absolute, folder_in_place cleared) or a
// game folder (game_path absolute without trailing slashes, also
// workingdir, folder_in_place set); either sets game_chosen.chosen.
// Anything else is refused and changes nothing.
bool select_game_path(const std::string& path);
// folder + "/" + name + ".rpg", then the same with ".rpgdir", through
// select_game_path.
bool find_game_beside_exe(const std::string& folder, const std::string& name);
// For scripts: whether the script string numbered by command argument 0,
// taken as a path relative to the current folder, is an .rpg file or a
// game folder. An invalid string number, an absolute path, a climb above
// the folder or a link leading out answers false.
bool string_is_game_path();
