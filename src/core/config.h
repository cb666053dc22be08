// Configuration files ("key = value" ini lines), the engine-wide and per-game
// settings looked up along dotted key prefixes, and the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

// ---- Ini lines in memory ----------------------------------------------------

// True when line holds a setting for key: the key at the first character
// (any letter case), then any number of spaces, then "=". value gets the rest
// of the line trimmed of spaces at both ends.
bool ini_line_value(const std::string& line, const std::string& key, std::string& value);
// The value of the first line that matches key, else def.
std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& def);
// Replaces every matching line by key + " = " + value, or appends that line.
void WRITE_INI_VALUE(std::vector<std::string>& lines, const std::string& key,
                     const std::string& value);

// ---- Ini files (read with LF or CR LF, written with CR LF) -------------------

std::string read_ini_str_from_file(const std::string& path, const std::string& key,
                                   const std::string& def);
int read_ini_int_from_file(const std::string& path, const std::string& key, int def);
void write_ini_value_to_file(const std::string& path, const std::string& key,
                             const std::string& value);
void write_ini_int_to_file(const std::string& path, const std::string& key, int n);

// ---- Configuration ------------------------------------------------------------

// The engine-wide file: "maverlin_config.ini" in the program's folder when it
// is there, else in the per-user settings folder.
void init_config_file_path();
const std::string& config_path();
// The current game's file and key prefix; both empty while no game is loaded.
const std::string& config_file();
const std::string& game_key_prefix();
void set_config_path(const std::string& path);
void set_config_file(const std::string& path);
void set_game_key_prefix(const std::string& prefix);

// The short name a game is known by in the settings folder and in key
// prefixes: the game path's file name without its extension, with the bytes
// no file name may hold removed. "" when nothing usable is left (also for
// "." and ".."), so that a game name never leads out of the settings folder.
std::string game_short_name(const std::string& game_path);
// Once a game is chosen: config_file = settings folder + "/" + short name +
// "/gameconfig.ini" (the folder created when missing) and game_key_prefix =
// "game.game_" + short name + ".". A refused short name leaves both empty and
// gives false.
bool set_game_config(const std::string& game_path);
// Back to the state before init_config_file_path (for tests).
void reset_config_state();

// The dotted-prefix lookup of key in one file.
std::string read_config_from_file(const std::string& path, const std::string& key,
                                  const std::string& def);
std::string read_config_str(const std::string& key, const std::string& def);
bool read_config_bool(const std::string& key, bool def);
void write_config(const std::string& key, const std::string& value);

// ---- Command line -------------------------------------------------------------

// Offered each option (without its "-", "--" or "/") with the argument after
// it as its possible value; answers how many arguments it consumed: 0 not an
// option it knows, 1 the option alone, 2 the option and its value.
using OptionCallback = std::function<int(const std::string& opt, const std::string& value)>;

// Collects the raw arguments (the lines of argument_file when it is readable,
// then the program's own arguments) and offers them to callback; args gets
// every argument no option consumed, in order.
void process_command_line(std::vector<std::string>& args, const OptionCallback& callback,
                          const std::string& argument_file);
// The option walk of process_command_line over raw arguments already collected.
void process_raw_arguments(std::vector<std::string>& args, const OptionCallback& callback,
                           const std::vector<std::string>& raw);
// True when arg starts with "-", or with "/" and holds no other "/" (an
// absolute path is no option); then removes it, or the first two
// characters when the second is "-" too.
bool strip_option_prefix(std::string& arg);
