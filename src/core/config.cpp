// The engine-wide and per-game configuration: dotted-prefix lookup and the
// routing of writes between the two files.
#include "core/config.h"

#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_dir.h"
#include "core/strings.h"

namespace {

std::string g_config_path;
std::string g_config_file;
// read_config_from_file puts this directly in front of the key, so a non-empty prefix has to bring
// its own trailing dot.
std::string g_game_key_prefix;

// No ini line can produce a value holding a 0 byte.
const std::string kNotFound(1, '\0');

// "a.b.c." -> "a.b.", "a." -> "".
std::string drop_last_component(const std::string& prefix) {
  // Keeps size() - 2 from wrapping around. The search starts at the next-to-last character to step
  // over the trailing dot.
  if (prefix.size() < 2) return "";
  std::size_t dot = prefix.rfind('.', prefix.size() - 2);
  return dot == std::string::npos ? "" : prefix.substr(0, dot + 1);
}

}  // namespace

const std::string& config_path() { return g_config_path; }
const std::string& config_file() { return g_config_file; }
const std::string& game_key_prefix() { return g_game_key_prefix; }
void set_config_path(const std::string& path) { g_config_path = path; }
void set_config_file(const std::string& path) { g_config_file = path; }
void set_game_key_prefix(const std::string& prefix) { g_game_key_prefix = prefix; }

void reset_config_state() {
  g_config_path.clear();
  g_config_file.clear();
  g_game_key_prefix.clear();
}

void init_config_file_path() {
  const std::string beside_program = program_dir_path() + "maverlin_config.ini";
  if (real_isfile(beside_program))
    g_config_path = beside_program;
  else
    g_config_path = settings_dir() + "/maverlin_config.ini";
}

std::string game_short_name(const std::string& game_path) {
  std::string name = sanitize_filename(strip_extension(filename_of_path(game_path)));
  if (name == "." || name == "..") return "";
  return name;
}

bool set_game_config(const std::string& game_path) {
  // Cleared before the name is checked, so a refusal can't leave the previous game's file and
  // prefix in force.
  g_config_file.clear();
  g_game_key_prefix.clear();
  const std::string name = game_short_name(game_path);
  if (name.empty()) {
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "set_game_config: no usable short name in \"" + game_path + "\"");
    return false;
  }
  const std::string folder = settings_dir() + "/" + name;
  if (!is_directory(folder)) makedir(folder);
  g_config_file = folder + "/gameconfig.ini";
  g_game_key_prefix = "game.game_" + name + ".";
  return true;
}

// Goes from the most specific name to the least: the inner loop shortens the key's own prefix, the
// outer one the game prefix. With prefix "game.game_x." and key "a.b.c" it tries
// game.game_x.a.b.c, game.game_x.a.c, game.game_x.c, then game.a.b.c, game.a.c, game.c, and at
// last a.b.c, a.c and c.
std::string read_config_from_file(const std::string& path, const std::string& key,
                                  const std::string& def) {
  if (!real_isfile(path)) return def;
  std::vector<std::string> lines;
  lines_from_file(lines, path, false);
  std::size_t dot = key.rfind('.');
  const std::string leaf = dot == std::string::npos ? key : key.substr(dot + 1);
  const std::string key_prefix = dot == std::string::npos ? "" : key.substr(0, dot + 1);
  std::string game_prefix = g_game_key_prefix;
  while (true) {
    std::string middle = key_prefix;
    while (true) {
      // A setting present with an empty value ends the search too; kNotFound tells it apart from a
      // missing one.
      std::string value = READ_INI_STR(lines, game_prefix + middle + leaf, kNotFound);
      if (value != kNotFound) return value;
      if (middle.empty()) break;
      middle = drop_last_component(middle);
    }
    if (game_prefix.empty()) return def;
    game_prefix = drop_last_component(game_prefix);
  }
}

std::string read_config_str(const std::string& key, const std::string& def) {
  if (!g_config_file.empty()) {
    // Asks with kNotFound instead of def, since def would hide a value set in the engine-wide
    // file.
    std::string value = read_config_from_file(g_config_file, key, kNotFound);
    if (value != kNotFound) return value;
  }
  return read_config_from_file(g_config_path, key, def);
}

bool read_config_bool(const std::string& key, bool def) {
  return parse_bool(read_config_str(key, ""), def);
}

void write_config(const std::string& key, const std::string& value) {
  const std::string& prefix = g_game_key_prefix;
  // With no game loaded the prefix is empty and would match any key; the second test sends such
  // writes to the engine-wide file.
  if (starts_with(key, prefix) && starts_with(prefix, "game.game_")) {
    if (g_config_file.empty()) {
      debug_at_errlvl(ErrorLevel::DebugLine, "write_config: config_file isn't set!");
      write_ini_value_to_file(g_config_path, key, value);
    } else {
      // Stored without the prefix: "game.game_x.a.b" becomes "a.b", which read_config_from_file
      // reaches once its game prefix has shrunk to nothing.
      write_ini_value_to_file(g_config_file, key.substr(prefix.size()), value);
    }
    return;
  }
  write_ini_value_to_file(g_config_path, key, value);
}
