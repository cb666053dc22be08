// The version text "-v" prints and the build information "-buildinfo"
// writes, both made from the build's own texts (core/build_info.h).
#include <vector>

#include "core/build_info.h"
#include "player/cmdline.h"

namespace {

// A pointer, not a std::string, so a plain literal cannot be added to it: the lines below wrap
// their first literal in std::string where no other string starts the sum.
constexpr const char* kEnd = "\r\n";

// "directx sdl fb " without its last blank.
std::string gfx_backends() {
  std::string names = supported_gfx_backends;
  while (!names.empty() && names.back() == ' ') names.pop_back();
  return names;
}

// The music backend this build was made with: the last word of
// version_build, "music_" + name.
std::string music_backend_built() {
  // "music_sdl" gives "sdl", and a last word without the prefix is returned whole. A blank at the
  // end of version_build would make this field, and so the name, empty.
  const std::string field = string_field(version_build, " ", -1);
  const std::string prefix = "music_";
  return field.compare(0, prefix.size(), prefix) == 0 ? field.substr(prefix.size()) : field;
}

}  // namespace

// Counts fields from 0, with -1 for the last; any other n outside the list gives "". Neighbouring
// separators enclose an empty field: "a..b" split at "." is "a", "", "b".
std::string string_field(const std::string& text, const std::string& separator, std::int32_t n) {
  std::vector<std::string> fields;
  // An empty separator is found at every position without moving start on, so the loop below would
  // never end.
  if (separator.empty()) {
    fields.push_back(text);
  } else {
    std::size_t start = 0;
    for (;;) {
      std::size_t at = text.find(separator, start);
      if (at == std::string::npos) break;
      fields.push_back(text.substr(start, at - start));
      start = at + separator.size();
    }
    // Pushed even when empty, so fields has at least one entry and back() is valid.
    fields.push_back(text.substr(start));
  }
  if (n == -1) return fields.back();
  if (n < 0 || static_cast<std::size_t>(n) >= fields.size()) return "";
  return fields[static_cast<std::size_t>(n)];
}

std::string long_version_text() { return std::string(long_version_string) + " " + version_branch; }

std::string version_text() {
  std::string text = long_version_text() + kEnd;
  text += "Build options: graphics " + gfx_backends() + ", music " + music_backend_built() + ", C++20, x86_64" + kEnd;
  text += std::string("Copyright (C) the MAVERLIN developers") + kEnd;
  text += std::string("Source code: it comes with this program; README.md tells how to build it") + kEnd;
  text += std::string("The games it plays belong to their authors and keep their own terms") + kEnd;
  return text;
}

std::string build_info_text() {
  const std::string build = string_field(version_build, " ", 0);  // date "." revision
  std::string text = std::string("[buildinfo]") + kEnd;
  text += std::string("packaging_version=1") + kEnd;
  text += "build_date=" + string_field(build, ".", 0) + kEnd;
  text += "svn_rev=" + string_field(build, ".", 1) + kEnd;
  // The text ends in version_branch, so this is the branch's last word.
  text += "code_name=" + string_field(long_version_text(), " ", -1) + kEnd;
  text += "gfx=" + gfx_backends() + kEnd;
  text += "music=" + music_backend_built() + kEnd;
  return text;
}
