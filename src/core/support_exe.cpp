#include "core/support_exe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/paths.h"

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string find_support_exe(const std::string& program, bool /*allow_download*/,
                             const std::string& /*download_location*/) {
  if (!is_plain_filename(program)) return "";
  if (!program_dir_path().empty()) {
    std::string beside = program_dir_path() + program;
    if (is_executable_file(beside)) return beside;
  }
  const char* search = std::getenv("PATH");
  if (!search) return "";
  std::string entries = search;
  std::size_t start = 0;
  while (start <= entries.size()) {
    std::size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    std::string dir = entries.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = add_trailing_slash(dir) + program;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}
