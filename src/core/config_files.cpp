// Ini files: read whole, changed in memory, written back with CR LF.
#include <string>

#include "core/config.h"
#include "core/filesys.h"
#include "core/strings.h"

namespace {

// An unreadable file counts as one without lines, so readers fall back to their default and a
// write starts from an empty list.
std::vector<std::string> readable_lines(const std::string& path) {
  std::vector<std::string> lines;
  if (fileisreadable(path)) lines_from_file(lines, path, false);
  return lines;
}

}  // namespace

std::string read_ini_str_from_file(const std::string& path, const std::string& key,
                                   const std::string& def) {
  return READ_INI_STR(readable_lines(path), key, def);
}

int read_ini_int_from_file(const std::string& path, const std::string& key, int def) {
  std::int32_t n = 0;
  // Text that parse_integer refuses gives def, so a malformed number in the file does not reach
  // the caller.
  if (!parse_integer(read_ini_str_from_file(path, key, ""), &n, false)) return def;
  return n;
}

// The whole file is read and handed back for writing, so lines for other keys keep their text and
// order while their line ends become CR LF.
void write_ini_value_to_file(const std::string& path, const std::string& key,
                             const std::string& value) {
  std::vector<std::string> lines = readable_lines(path);
  WRITE_INI_VALUE(lines, key, value);
  lines_to_file(lines, path, "\r\n");
}

void write_ini_int_to_file(const std::string& path, const std::string& key, int n) {
  write_ini_value_to_file(path, key, std::to_string(n));
}
