// Listing and testing paths; creating and deleting files and folders;
// copying folders.
#include "core/filesys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>

#include "core/filelayer.h"
#include "core/filesys_internal.h"
#include "core/helpers.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "os/files.h"
#include "os/oslog.h"

namespace {

// What a folder entry is, links followed: fileTypeFile, fileTypeDirectory
// or 0 for anything else. The entry's own type saves a stat where the file
// system gives one.
int entry_kind(const std::string& folder, const dirent* entry) {
  switch (entry->d_type) {
    case DT_REG:
      return fileTypeFile;
    case DT_DIR:
      return fileTypeDirectory;
    // A link has to be followed to learn what it points to, and DT_UNKNOWN means the file system
    // gave no type, so both go on to the stat below.
    case DT_LNK:
    case DT_UNKNOWN:
      break;
    default:
      // Sockets, pipes and devices end here without a stat.
      return 0;
  }
  struct stat st;
  // folder must already end in "/", since the name is appended directly. A link whose target is
  // gone fails the stat and so drops out of the listings.
  if (::stat((folder + entry->d_name).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? fileTypeDirectory : S_ISREG(st.st_mode) ? fileTypeFile : 0;
}

// "." and ".." are refused even with include_hidden. A name such as "..a" is not one of them: its
// third character isn't the end, so it counts as an ordinary hidden name.
bool listed_name(const char* name, bool include_hidden) {
  if (name[0] != '.') return true;
  if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')) return false;
  return include_hidden;
}

// Canonical paths of the folders this program made.
std::set<std::string> g_created_folders;
std::string g_tmpdir;

}  // namespace

const std::string& tmpdir_path() { return g_tmpdir; }
void set_tmpdir_path(const std::string& folder) { g_tmpdir = folder; }

// Any kind other than the two single ones accepts both files and folders. A path that can't be
// reached, or a link without a target, gives false.
bool is_listing_kind(const std::string& path, int kind) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  bool dir = S_ISDIR(st.st_mode), file = S_ISREG(st.st_mode);
  if (kind == fileTypeFile) return file;
  if (kind == fileTypeDirectory) return dir;
  return file || dir;
}

// Matches greedily and goes back only to the latest "*". With "a*bc" and "abbc" the star first
// takes nothing, "b" matches, then "c" fails against the second "b"; the star then takes one
// character, and "bc" matches the rest.
bool wild_match(const char* m, const char* n, bool ignore_case) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    // Tested before the literal comparison, so a "*" in the mask stays a wildcard even when the
    // name has a "*" at that place.
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || *m == *n || (ignore_case && ascii_lower(*m) == ascii_lower(*n))) {
      ++m;
      ++n;
    } else if (star) {
      // Lets the latest star take one character more and tries the mask after it again. resume
      // only moves forward, which is why the loop ends.
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  // The name is used up here. Stars left over match nothing at all, but any other mask character,
  // "?" included, still needs a character and makes the match fail.
  return !*m;
}

// The canonical form is what is_created_folder compares with. Call this once the folder exists, so
// that links in its path can be resolved.
void remember_created_folder(const std::string& folder) { g_created_folders.insert(canonical_path(folder)); }

bool is_created_folder(const std::string& canonical) {
  // Needs a scan and not a look-up in the set, because a path deep inside a made folder is not
  // itself an entry.
  for (const std::string& made : g_created_folders)
    if (path_is_inside(canonical, made)) return true;
  return false;
}

void reset_filesys() {
  g_created_folders.clear();
  g_tmpdir.clear();
  reset_temp_dir_choice();
}

std::string file_type_name(int kind) {
  // The position is the kind number, so the order must follow the FILE_TYPE_ values. Kind 2 gives
  // "a directory", while 7 gives "Invalid filetype 7".
  static const std::vector<std::string> names = {"nonexistent", "a file", "a directory", "a special file",
                                                 "unreadable"};
  return array_element_or_invalid(names, kind, "filetype");
}

std::string array_element_or_invalid(const std::vector<std::string>& strings, int index, const std::string& what) {
  if (index >= 0 && index < static_cast<int>(strings.size())) return strings[index];
  return "Invalid " + what + " " + std::to_string(index);
}

void findfiles(const std::string& directory, const std::string& mask, int kind, bool include_hidden,
               std::vector<std::string>& results) {
  results.clear();
  if (directory.empty()) {
    debug_at_errlvl(ErrorLevel::BugScreen, "findfiles called with empty directory");
    return;
  }
  if (kind != fileTypeFile && kind != fileTypeDirectory && kind != fileTypeFileOrDir) {
    debug_at_errlvl(ErrorLevel::BugScreen, "findfiles: bad filetype");
    return;
  }
  std::string folder = add_trailing_slash(directory);
  // An empty mask lists every name, those without an extension included, as file_mask_matches
  // takes "*.*" for everything.
  std::string pattern = mask.empty() ? "*.*" : mask;
  DIR* dir = ::opendir(folder.c_str());
  // The caller can't tell a folder that won't open from an empty one; list_folder is the call that
  // reports the reason.
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    // The tests on the name come first because entry_kind may cost a stat for each entry.
    if (!listed_name(entry->d_name, include_hidden) || !file_mask_matches(pattern, entry->d_name)) continue;
    int found = entry_kind(folder, entry);
    if (found && (kind == fileTypeFileOrDir || found == kind)) results.push_back(entry->d_name);
  }
  ::closedir(dir);
}

bool file_mask_matches(const std::string& mask, const std::string& name) {
  if (mask == "*.*" || wild_match(mask.c_str(), name.c_str(), true)) return true;
  // For "readme.*" and the name "README" the full mask fails for want of a dot, so the mask is cut
  // to "readme" and matched again. A name that has a dot never gets this second try.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
    return wild_match(mask.substr(0, mask.size() - 2).c_str(), name.c_str(), true);
  return false;
}

bool list_folder(const std::string& directory, bool include_hidden, std::vector<FolderEntry>& entries,
                 std::string& error) {
  entries.clear();
  error.clear();
  std::string folder = add_trailing_slash(directory);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // errno is read at once, before another call can change it.
    error = win_error_string(errno);
    return false;
  }
  while (dirent* entry = ::readdir(dir)) {
    if (!listed_name(entry->d_name, include_hidden)) continue;
    if (int found = entry_kind(folder, entry)) entries.push_back(FolderEntry{entry->d_name, found});
  }
  ::closedir(dir);
  return true;
}

bool fileisreadable(const std::string& path) {
  if (path.empty()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "fileisreadable: no filename");
    return false;
  }
  // Keeps folders and special files from being opened at all; only a regular file reaches the
  // trial open.
  if (get_file_type(path) != FILE_TYPE_FILE) return false;
  int fnum;
  // The answer comes from a real open through the file layer, so a refusal by the open filter also
  // makes the file unreadable here.
  int result = OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum);
  if (result != 0) {
    debug_at_errlvl(ErrorLevel::LogOnly, "fileisreadable: Error " + std::to_string(result) + " reading " + path);
    return false;
  }
  file_close(fnum);
  return true;
}

bool is_file(const std::string& path) { return fileisreadable(path); }

bool fileiswriteable(const std::string& path) {
  if (path.empty()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "fileiswriteable: no filename");
    return false;
  }
  // Taken before the open, which can create the file; afterwards a file made by the test would
  // look as if it had been there before. Only such a file is deleted again below.
  int kind_before = get_file_type(path);
  int fnum;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) return false;
  file_close(fnum);
  if (kind_before == FILE_TYPE_NONEXISTENT) delete_file(path);
  return true;
}

bool real_isfile(const std::string& path) {
  if (path.empty()) {
    debug_at_errlvl(ErrorLevel::DebugLine, "real_isfile: no filename");
    return false;
  }
  return get_file_type(path) == FILE_TYPE_FILE;
}

bool is_directory(const std::string& path) { return get_file_type(path) == FILE_TYPE_DIRECTORY; }

bool dir_is_writable(const std::string& folder) {
  std::string dir = add_trailing_slash(folder);
  // The first of these files found is tested in place, and if it can't be written the folder
  // counts as not writable. If it can, or if neither exists, the trial file below still decides.
  for (const char* key : {"archinym.lmp", "maverlin.gen"}) {
    std::string file = find_path_anycase(dir + key, fileTypeFile);
    if (real_isfile(file)) {
      if (!fileiswriteable(file)) return false;
      break;
    }
  }
  // Never test through something already there (a link left in a shared
  // folder would have the test create its target).
  std::string test;
  struct stat st;
  for (int attempt = 0; attempt < 10; ++attempt) {
    test = dir + "__testwrite_" + std::to_string(filesys_random_below(100000)) + ".tmp";
    // lstat looks at the link itself, so a link without a target counts as a name in use, where
    // stat would report it as free.
    if (::lstat(test.c_str(), &st) != 0) break;
  }
  return fileiswriteable(test);
}

int makedir(const std::string& folder) {
  // An existing folder is a success and returns before the filter is asked. It is not remembered
  // as made by this program.
  if (is_directory(folder)) {
    debug_at_errlvl(ErrorLevel::LogOnly, "makedir: " + folder + " already exists");
    return 0;
  }
  if (check_path_change(folder) == DENY) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "makedir(%s) denied by filter", folder.c_str());
    return 1;
  }
  if (::mkdir(folder.c_str(), 0777) != 0) {
    // Saved first, because the logging below may change errno.
    int err = errno;
    if (err == EEXIST) return 0;
    debug_at_errlvl(ErrorLevel::DebugLine, "Could not mkdir(" + folder + "): " + os_error_text(err));
    return 1;
  }
  // Reached only when mkdir itself made the folder, so a folder that was already there does not
  // become one killdir may delete on this ground.
  remember_created_folder(folder);
  return 0;
}

bool delete_file(const std::string& path) {
  // A lazily closed file is still open and could serve the next identical OPENFILE, even after its
  // name is gone. Closing them all first prevents that.
  close_lazyclosed_files();
  if (check_path_change(path) == DENY) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "delete_file(%s) denied by filter", path.c_str());
    return false;
  }
  file_count_change();
  if (::unlink(path.c_str()) != 0) {
    int err = errno;
    debug_at_errlvl(ErrorLevel::DebugLine, "Could not remove(" + path + "): " + os_error_text(err));
    return false;
  }
  return true;
}

bool delete_file_if_present(const std::string& path) {
  // Nothing to delete counts as success. A folder at this path is left alone and also gives true.
  if (!real_isfile(path)) return true;
  return delete_file(path);
}

// Writes nothing between opening and closing; the open itself is all that happens to the file.
void touchfile(const std::string& path) {
  int fnum;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "touchfile(): could not open " + path);
    return;
  }
  file_close(fnum);
}

namespace {

using Ancestors = std::vector<std::pair<dev_t, ino_t>>;

// One instance is passed by reference through the whole recursion of copy_tree. The first three
// fields stay fixed, while ancestors grows and shrinks with the depth.
struct TreeCopy {
  std::string root;  // canonical path of the folder being copied
  bool include_hidden = false;
  bool lower_case_names = false;
  // Device and inode of each folder from the top down to the one being copied, used as a stack.
  Ancestors ancestors;
};

// Each source name with the name it is copied to, in byte order. Lower-cased
// names that collide keep one source: the one already spelt in lower case,
// else the first in byte order.
std::vector<std::pair<std::string, std::string>> copy_targets(std::vector<std::string> names, bool lower_case) {
  // The "first in byte order" rule rests on this sort, since emplace below keeps whichever name
  // comes first.
  std::sort(names.begin(), names.end());
  std::vector<std::pair<std::string, std::string>> out;
  if (!lower_case) {
    for (const std::string& name : names) out.emplace_back(name, name);
    return out;
  }
  std::map<std::string, std::string> chosen;
  for (const std::string& name : names) {
    std::string target = ascii_lowercase(name);
    // With "README", "Readme" and "readme", the first is stored under "readme", the second changes
    // nothing, and the third equals its target and replaces the first. One pair remains: "readme"
    // to "readme".
    auto [it, fresh] = chosen.emplace(target, name);
    if (!fresh && name == target) it->second = name;
  }
  // A second pass over the sorted names, because a later name may have replaced an earlier choice.
  // Only the final choice for each target is put out.
  for (const std::string& name : names) {
    std::string target = ascii_lowercase(name);
    if (chosen[target] == name) out.emplace_back(name, target);
  }
  return out;
}

// A link whose target lies outside the folder being copied is never
// followed: a game folder must not pull other files of the user into the
// copy.
bool leads_out(const TreeCopy& copy, const std::string& entry) {
  // Both sides are canonical, so ordinary entries pass, and so does a link that stays within the
  // copied folder.
  if (path_is_inside(canonical_path(entry), copy.root)) return false;
  debug_at_errlvl(ErrorLevel::DebugLine, "copydirectory: skipping " + entry + ", a link leading out of " + copy.root);
  return true;
}

std::string copy_tree(const std::string& source, const std::string& destination, TreeCopy& copy) {
  // Checked here because makedir reports success for a folder that already exists. The check
  // applies again at each level of the recursion.
  if (is_directory(destination))
    return "copydirectory: Destination \"" + destination + "\" must not already exist";
  if (makedir(destination) != 0) return "copydirectory: Couldn't create \"" + destination + "\"";
  std::string src = add_trailing_slash(source), dst = add_trailing_slash(destination);
  std::vector<std::string> files, folders;
  findfiles(source, "", fileTypeFile, copy.include_hidden, files);
  findfiles(source, "", fileTypeDirectory, copy.include_hidden, folders);
  // Files and folders are named in one go because they can collide with each other: of a file
  // "Data" and a folder "data", lower-casing keeps only the folder.
  std::vector<std::string> all = files;
  all.insert(all.end(), folders.begin(), folders.end());
  auto is_folder = [&](const std::string& name) {
    return std::find(folders.begin(), folders.end(), name) != folders.end();
  };
  auto targets = copy_targets(all, copy.lower_case_names);
  for (const auto& [name, target] : targets) {
    if (is_folder(name) || leads_out(copy, src + name)) continue;
    copy_file_writable(src + name, dst + target);
    if (!fileisreadable(dst + target)) return "copydirectory: Couldn't copy file \"" + dst + target + "\"";
  }
  for (const auto& [name, target] : targets) {
    if (!is_folder(name) || leads_out(copy, src + name)) continue;
    struct stat st;
    if (::stat((src + name).c_str(), &st) != 0) continue;
    // A link back to a folder being copied would copy without end.
    auto id = std::make_pair(st.st_dev, st.st_ino);
    // If a/b/back links to a, the stack holds a and b when back is reached, and its device and
    // inode equal those of a. Comparing identities works whatever path leads there.
    if (std::find(copy.ancestors.begin(), copy.ancestors.end(), id) != copy.ancestors.end()) {
      debug_at_errlvl(ErrorLevel::DebugLine, "copydirectory: skipping " + src + name + ", a link to a folder being copied");
      continue;
    }
    copy.ancestors.push_back(id);
    std::string error = copy_tree(src + name, dst + target, copy);
    // Popped before the error test, so the stack is balanced on both ways out. Two sibling links
    // to the same folder are both copied, since only folders still on the stack are refused.
    copy.ancestors.pop_back();
    if (!error.empty()) return error;
  }
  return std::string();
}

}  // namespace

std::string copydirectory(const std::string& source, const std::string& destination, bool include_hidden,
                          bool lower_case_names) {
  TreeCopy copy;
  copy.root = canonical_path(source);
  copy.include_hidden = include_hidden;
  copy.lower_case_names = lower_case_names;
  struct stat st;
  // The top folder goes on the stack first, so that a link back to it is recognised as well.
  if (::stat(source.c_str(), &st) == 0) copy.ancestors.emplace_back(st.st_dev, st.st_ino);
  return copy_tree(source, destination, copy);
}

void copy_files_in_dir(const std::string& source, const std::string& destination, bool include_hidden,
                       bool lower_case_names) {
  std::vector<std::string> names;
  findfiles(source, "", fileTypeFile, include_hidden, names);
  // Uses the collision rule of copydirectory, but only among files: folders are not listed here
  // and so can't displace a file.
  for (const auto& [name, target] : copy_targets(names, lower_case_names))
    copy_file_writable(add_trailing_slash(source) + name, add_trailing_slash(destination) + target);
}
