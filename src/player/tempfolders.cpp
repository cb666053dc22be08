// The stale-folder cleaner and the emptying of tmpdir between games.
#include "player/tempfolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/pages/pages.h"
#include "graphics/screens/boxes.h"

namespace {

// The relative-position code that centres a box vertically.
constexpr std::int32_t kCentred = 40400000;
// A folder is kept while its age is at or below the limit: with a keepalive file day 3 stays and
// day 4 goes; judged by its name alone, day 14 stays and day 15 goes.
constexpr std::int32_t kKeepaliveDays = 3;
constexpr std::int32_t kNameDateDays = 14;

// lstat reads a link itself, so the owner is the link's and not its target's; on failure `owner`
// is left untouched.
bool lstat_owner(const std::string& path, uid_t& owner) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  owner = st.st_uid;
  return true;
}

// Replaceable through set_path_owner_reader; a null reader there puts lstat_owner back, so the
// pointer can be called unchecked.
PathOwnerReader g_owner_reader = lstat_owner;

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// The characters [from, from + count) that the text has; never throws.
std::string piece(const std::string& text, std::size_t from, std::size_t count) {
  // substr throws when the start lies beyond the end; a short text gives an empty piece instead.
  return from < text.size() ? text.substr(from, count) : std::string();
}

// A real folder (not a link) owned by this user.
bool own_real_folder(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  uid_t owner = 0;
  return g_owner_reader(path, owner) && owner == ::geteuid();
}

// Why the cleaner must leave the folder alone, or "" when it may judge its
// age. The first reason is the one the cleaner has always given; the others
// keep it to folders this user's players made.
std::string reason_to_leave(const std::string& path, const std::string& name) {
  if (!is_directory(path + "/playing.tmp") && path.find("maverlin") == std::string::npos)
    return "it does not have playing.tmp and the name does not include \"maverlin\"";
  if (!is_temp_dir_name(name)) return "its name is not that of a temporary folder of ours";
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "it is not a real folder";
  uid_t owner = 0;
  if (!g_owner_reader(path, owner) || owner != ::geteuid()) return "it belongs to another user";
  return std::string();
}

void show_progress(std::size_t index, std::size_t last) {
  // With last = 3, index 1 shows 33%. The max keeps a single candidate, where last is 0, from
  // dividing by zero.
  double share = 100.0 / static_cast<double>(std::max<std::size_t>(last, 1)) * static_cast<double>(index);
  std::string text = "Cleaning up files: " + std::to_string(static_cast<std::int64_t>(std::floor(share))) + "%";
  centered_message_box(text, -1, vpage, kCentred, -1, true, false, 1);
  setvispage(vpage, false);
}

// Every entry of the folder with whether it is a real folder, links not
// followed (a dangling link is listed too).
std::vector<std::pair<std::string, bool>> entries_of(const std::string& folder) {
  std::vector<std::pair<std::string, bool>> out;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return out;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // A failed lstat counts as not a folder, so recreate_tmpdir passes the entry to delete_file
    // and not to killdir.
    bool is_dir = ::lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.emplace_back(name, is_dir);
  }
  ::closedir(dir);
  return out;
}

}  // namespace

std::int32_t tempdir_age_days(const std::string& name) {
  std::string digits = name.compare(0, 8, "maverlin") == 0 ? name.substr(8) : name;
  // A name such as maverlinYYYYMMDD, or the digits alone, becomes "YYYY-MM-DD"; a name that is too
  // short leaves pieces empty, but the dashes stay.
  return days_since_datestr(piece(digits, 0, 4) + "-" + piece(digits, 4, 2) + "-" + piece(digits, 6, 2));
}

std::int32_t keepalive_age_days(const std::string& folder) {
  std::string path = add_trailing_slash(folder) + "keepalive.tmp";
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return days_since_datestr("");
  OpenedFile file(fnum);
  char head[10];
  std::size_t got = file_read(fnum, head, sizeof head);
  // head has no terminating zero, so the string is built from the count read; a shorter file gives
  // a shorter date text.
  return days_since_datestr(std::string(head, got));
}

void clean_stale_temp_dirs() {
  std::string own = strip_trailing_slashes(tmpdir_path());
  // Without a tmpdir there is no parent folder whose entries could be judged.
  if (own.empty()) return;
  std::string parent = directory_of_path(own);
  std::string own_name = filename_of_path(own);
  std::vector<std::string> names;
  findfiles(parent.empty() ? "." : parent, "*.*.tmp", fileTypeDirectory, false, names);
  std::sort(names.begin(), names.end());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    std::string path = add_trailing_slash(parent) + name;
    if (name == own_name) {
      log_line("Ignore " + name + " because we are using it");
      continue;
    }
    std::string reason = reason_to_leave(path, name);
    if (!reason.empty()) {
      log_line("Ignore " + name + " because " + reason);
      continue;
    }
    // When the keepalive file exists its date decides, whatever date the name carries.
    bool has_keepalive = real_isfile(path + "/keepalive.tmp");
    std::int32_t age = has_keepalive ? keepalive_age_days(path) : tempdir_age_days(name);
    std::int32_t limit = has_keepalive ? kKeepaliveDays : kNameDateDays;
    if (age <= limit) {
      log_line("Ignore " + name + " because it has only been dead " + std::to_string(age) + " days");
      continue;
    }
    // i counts the ignored names too, so the percentage can jump. size() - 1 cannot wrap here, as
    // the loop has at least one name.
    show_progress(i, names.size() - 1);
    log_line("CLEAN " + path + " because it has been dead for about " + std::to_string(age) + " days");
    killdir(path, true);
  }
}

void recreate_tmpdir() {
  std::string folder = strip_trailing_slashes(tmpdir_path());
  log_line("Recreating " + tmpdir_path());
  // The list is complete before the first deletion, so deleting does not disturb the reading of
  // the folder; the folder itself stays.
  for (const auto& [name, is_dir] : entries_of(folder)) {
    if (is_dir)
      killdir(folder + "/" + name, true);
    else
      delete_file(folder + "/" + name);
  }
  struct stat st;
  // Checked after emptying: the mode must be exactly 0700, with the mask 07777 making a sticky or
  // setgid bit fail as well, and the folder must be a real one owned by this user. Anything else
  // is reported as a fatal error.
  bool private_folder =
      !folder.empty() && ::lstat(folder.c_str(), &st) == 0 && (st.st_mode & 07777) == 0700 && own_real_folder(folder);
  if (!private_folder) debug_at_errlvl(ErrorLevel::FatalError, "Can't recreate temp directory " + tmpdir_path());
}

void set_path_owner_reader(PathOwnerReader reader) { g_owner_reader = reader ? reader : lstat_owner; }

void reset_tempfolders() { g_owner_reader = lstat_owner; }
