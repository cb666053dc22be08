// Ini lines in memory: the match test and the reader and writer built on it.
#include "core/config.h"

#include "core/messages.h"
#include "core/strings.h"

// For key "vol", the line "Vol  = 5 " gives "5", while "volume = 5" fails because a "u" stands
// where a space or "=" must follow. value is left untouched when there is no match.
bool ini_line_value(const std::string& line, const std::string& key, std::string& value) {
  if (line.size() < key.size()) return false;
  for (std::size_t i = 0; i < key.size(); i++)
    if (ascii_lower(line[i]) != ascii_lower(key[i])) return false;
  std::size_t pos = key.size();
  while (pos < line.size() && line[pos] == ' ') pos++;
  if (pos >= line.size() || line[pos] != '=') return false;
  std::size_t first = pos + 1;
  while (first < line.size() && line[first] == ' ') first++;
  // Stopping at first leaves an empty value when nothing but spaces follows the "=".
  std::size_t last = line.size();
  while (last > first && line[last - 1] == ' ') last--;
  value = line.substr(first, last - first);
  return true;
}

std::string READ_INI_STR(const std::vector<std::string>& lines, const std::string& key,
                         const std::string& def) {
  if (key.empty()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "READ_INI_STR: Can't read empty key from ini file");
    return def;
  }
  std::string value;
  // The first match wins, so later duplicates of a key have no effect on reading.
  for (const std::string& line : lines)
    if (ini_line_value(line, key, value)) return value;
  return def;
}

void WRITE_INI_VALUE(std::vector<std::string>& lines, const std::string& key,
                     const std::string& value) {
  if (key.empty()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "WRITE_INI_VALUE: Can't write empty key to ini file");
    return;
  }
  const std::string setting = key + " = " + value;
  bool found = false;
  std::string old;
  // Goes on after a match so that duplicates end up alike. A replaced line also takes the letter
  // case of the key passed in.
  for (std::string& line : lines) {
    if (ini_line_value(line, key, old)) {
      line = setting;
      found = true;
    }
  }
  if (!found) lines.push_back(setting);
}
