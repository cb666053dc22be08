// Ini files on arbitrary bytes. The first byte gives the length (0 to 31)
// of a key taken from the bytes after it, the next the length of a value
// after that; the rest is the file. Reading it for the key (alone, as a
// number and along a dotted game prefix) must not fail; writing the value
// for the key must leave in the file the lines that the same change made
// in memory gives, every odd byte kept, read back as the value, and give
// the same file when written again.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/filesys.h"
#include "fuzz_files.h"

namespace {

using fuzzfiles::check;
using fuzzfiles::contents;

std::string take(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return "";
  std::size_t n = std::min<std::size_t>(data[0] & 31, size - 1);
  std::string s(reinterpret_cast<const char*>(data + 1), n);
  data += 1 + n;
  size -= 1 + n;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string key = take(data, size);
  std::string value = take(data, size);
  // A line ends at LF, and the value read back is trimmed of spaces.
  std::replace(key.begin(), key.end(), '\n', '_');
  std::replace(value.begin(), value.end(), '\n', '_');
  value.erase(0, value.find_first_not_of(' '));
  value.erase(value.find_last_not_of(' ') + 1);

  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  const std::string path = dir.file("settings.ini");
  dir.write(path, data, size);

  const std::string missing(1, '\0');
  read_ini_int_from_file(path, key, 0);
  set_game_key_prefix(key.substr(0, key.size() / 2));
  read_config_from_file(path, key.substr(key.size() / 2), missing);
  set_game_key_prefix("");

  std::vector<std::string> before;
  check(lines_from_file(before, path, true));
  const std::string found = read_ini_str_from_file(path, key, missing);
  if (key.empty()) check(found == missing);

  write_ini_value_to_file(path, key, value);
  std::vector<std::string> after;
  check(lines_from_file(after, path, true));
  std::vector<std::string> want = before;
  WRITE_INI_VALUE(want, key, value);
  check(after == want);
  if (!key.empty()) check(read_ini_str_from_file(path, key, missing) == value);

  const std::string written = contents(path);
  write_ini_value_to_file(path, key, value);
  check(contents(path) == written);
  return 0;
}
