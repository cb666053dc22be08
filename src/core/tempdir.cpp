// The run's temporary folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/filesys.h"
#include "core/filesys_internal.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/random.h"

namespace {

// While null, numbers come from random_int_below.
RandomBelowHook g_random_hook = nullptr;
std::string g_chosen_base;
// A separate flag, because an empty g_chosen_base is a real choice: the current directory.
bool g_base_chosen = false;

// In order of preference. Variables that are unset or empty are skipped; the fixed entries mean
// the list is never empty, which temp_base relies on when it takes the front.
std::vector<std::string> base_candidates() {
  std::vector<std::string> out;
  for (const char* var : {"TMPDIR", "TMP", "TEMP"}) {
    const char* value = std::getenv(var);
    if (value && *value) out.push_back(value);
  }
  out.push_back("/tmp");
  if (!program_dir_path().empty()) out.push_back(program_dir_path());
  out.push_back("");  // the current directory
  return out;
}

// The name must keep the shape is_temp_dir_name accepts: the time padded to 14 digits, the number
// without padding. Change both together.
std::string temp_name(int number) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "maverlin%04d%02d%02d%02d%02d%02d.%d.tmp", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, number);
  return buf;
}

bool all_digits(const std::string& s, std::size_t from, std::size_t count) {
  if (from + count > s.size()) return false;
  for (std::size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

int filesys_random_below(int n) {
  // A range of one value needs no draw, so neither the hook nor the generator is called.
  if (n <= 1) return 0;
  return g_random_hook ? g_random_hook(n) : random_int_below(n);
}

void set_filesys_random_hook(RandomBelowHook hook) { g_random_hook = hook; }

void reset_temp_dir_choice() {
  g_random_hook = nullptr;
  g_chosen_base.clear();
  g_base_chosen = false;
}

// Before find_temp_dir has chosen, this is just the first candidate, not yet tested for writing.
std::string temp_base() {
  if (g_base_chosen) return g_chosen_base.empty() ? "." : g_chosen_base;
  return base_candidates().front();
}

bool is_temp_dir_name(const std::string& name) {
  // "maverlin" + 14 digits + "." + 0..999 + ".tmp"
  const std::string head = "maverlin";
  // 28 is the shortest name, 8 + 14 + 1 + 1 + 4, and this test also keeps the unsigned subtraction
  // below from wrapping.
  if (name.compare(0, head.size(), head) != 0 || !all_digits(name, 8, 14) || name.size() < 28 || name[22] != '.')
    return false;
  // What lies between the second part's dot and ".tmp": a name of 30 characters leaves 3 digits.
  std::size_t digits = name.size() - 23 - 4;
  if (digits < 1 || digits > 3 || !all_digits(name, 23, digits)) return false;
  // "0" is a valid number but "07" is not, since temp_name writes no leading zeros.
  if (digits > 1 && name[23] == '0') return false;
  return name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::string find_temp_dir() {
  std::string base;
  bool found = false;
  for (const std::string& candidate : base_candidates()) {
    if (dir_is_writable(candidate)) {
      base = candidate;
      found = true;
      break;
    }
  }
  if (!found) {
    debug_at_errlvl(ErrorLevel::FatalError, "Unable to find any writable temp dir");
    return std::string();
  }
  if (!base.empty() && !is_directory(base) && makedir(base) != 0) {
    debug_at_errlvl(ErrorLevel::FatalError, "Temp directory " + base + " missing and unable to create it");
    return std::string();
  }
  // The base is recorded before the folder is made, so temp_base reports it even if every attempt
  // below fails.
  g_chosen_base = strip_trailing_slashes(base);
  g_base_chosen = true;
  std::string prefix = add_trailing_slash(base);
  std::string name;
  // Another user may have made the name first (or left a link there): a
  // name that exists is never used, whoever made it.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    name = prefix + temp_name(filesys_random_below(1000));
    // mkdir tests and claims the name in one step, leaving no gap in which another process could
    // take it. The umask can take bits away from the mode given here, so the mode is set again
    // afterwards.
    if (::mkdir(name.c_str(), 0700) == 0) {
      ::chmod(name.c_str(), 0700);
      remember_created_folder(name);
      return name + "/";
    }
    // Only a taken name is worth another number; other errors, such as a full disk, end the loop
    // at once.
    if (errno != EEXIST) break;
  }
  debug_at_errlvl(ErrorLevel::FatalError, "Unable to create temp directory " + name);
  return std::string();
}
