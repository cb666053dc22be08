#include "core/settings_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/filesys.h"
#include "core/paths.h"
#include "os/files.h"

namespace {

// A folder named by the environment; relative ones are ignored, as the XDG
// rules ask, so the settings never depend on the current folder.
std::string env_folder(const char* name) {
  const char* v = std::getenv(name);
  return (v && v[0] == '/') ? v : "";
}

}  // namespace

std::string settings_dir() {
  std::string base = env_folder("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = env_folder("HOME");
    if (!home.empty()) base = strip_trailing_slashes(home) + "/.config";
  }
  std::string dir;
  if (base.empty()) {
    dir = program_dir_path() + "MAVERLIN-settings";
  } else {
    base = strip_trailing_slashes(base);
    // The application-data folder itself may not exist yet on a new account.
    if (!is_directory(base)) makedir(base);
    dir = base + "/MAVERLIN";
  }
  if (!is_directory(dir)) makedir(dir);
  return dir;
}

std::string documents_dir() {
  std::vector<std::string> choices{get_documents_folder()};
  std::string home = env_folder("HOME");
  if (!home.empty()) choices.push_back(strip_trailing_slashes(home) + "/Desktop");
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (!ec) choices.push_back(here.string());
  for (const std::string& dir : choices)
    if (!dir.empty() && dir_is_writable(dir)) return dir == "/" ? dir : strip_trailing_slashes(dir);
  return strip_trailing_slashes(program_dir_path());
}
