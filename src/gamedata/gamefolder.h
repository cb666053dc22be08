// The game folder and the load-time compatibility checks: the archinym,
// the checks that a game was not written by a newer engine (which warn
// once and never refuse), the compiled scripts' header and the two
// script-name tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sentence of the warnings that tells where a newer player is found.
extern const char kDownloadSentence[];

// The lower-cased archinym of a game folder: line 1 of archinym.lmp, else
// the name of the first *.gen file. A folder with neither, or whose name is
// not a plain name (letters, digits, "_" and "-", at most 40), holds no game
// and ends the program with the fatal error screen.
std::string read_archinym(const std::string& folder);
inline std::string check_game_folder(const std::string& folder) { return read_archinym(folder); }
// Line 2 of the working folder's archinym.lmp, or "".
std::string read_archinym_version();
// True for a plain lump prefix.
bool valid_archinym(const std::string& name);

void check_game_compatibility();
// The warning screen, once per game path.
void unsupported_rpg_warning();

struct QSPHeader {
  bool valid = false;
  std::string qspin_version;
  std::int32_t qsp_format = 0;
  std::int32_t qsz_format = 0;
  std::int32_t max_function = 0;
  std::string plotscr_version;
};
void load_qsp_header(const std::string& file, QSPHeader& header);

struct ScriptName {
  std::int32_t id = 0;
  std::string name;
  bool operator==(const ScriptName&) const = default;
};
std::vector<ScriptName>& script_names();
// Entry i is trigger 16384 + i.
std::vector<ScriptName>& trigger_table();
void load_script_names();

void reset_compatibility_state();
