/*
 * Stamps the temporary folder with the current local time as text.
 */
#include "game/keepalive.h"

#include <cstdio>

#include "core/filesys.h"

std::string keepalive_text(std::time_t when) {
  std::tm t{};
  if (!localtime_r(&when, &t)) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

void write_keepalive() {
  // Without a folder path, the bare file name would land in the working directory.
  if (tmpdir_path().empty()) return;
  write_string_to_file(tmpdir_path() + "keepalive.tmp", keepalive_text(std::time(nullptr)));
}
