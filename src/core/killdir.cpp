// The guarded recursive delete.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/filesys_internal.h"
#include "core/messages.h"
#include "core/paths.h"
#include "os/files.h"
#include "os/oslog.h"

namespace {

void refuse(const std::string& folder) {
  debug_at_errlvl(ErrorLevel::BugScreen, "killdir: refusing suspicious attempt to delete directory '" + folder + "'");
}

// Only the run's own temporary folder, folders this program made, and
// temporary folders of players (ours or stale ones) may go.
bool deletion_allowed(const std::string& canonical) {
  // Both sides are brought to canonical form before the comparison, since a differently spelled
  // path to the same folder would otherwise not match.
  const std::string& tmpdir = tmpdir_path();
  if (!tmpdir.empty() && path_is_inside(canonical, canonical_path(strip_trailing_slashes(tmpdir)))) return true;
  if (is_created_folder(canonical)) return true;
  // Only a direct child of the temporary base qualifies here; a folder with a fitting name deeper
  // down does not.
  return directory_of_path(canonical) == canonical_path(temp_base()) &&
         is_temp_dir_name(filename_of_path(canonical));
}

// Deletes the folder `name` of the folder open as parent_fd; path names the
// same folder for messages and the rules. Works through descriptors opened
// without following links, so nothing outside the folder is reached even
// when entries are swapped for links meanwhile.
void kill_level(int parent_fd, const std::string& name, const std::string& path, bool recurse) {
  // Tested again at each level, because killdir checks only the top folder. "/tmp" has 4
  // characters and is refused. A refused subfolder stays, so the removal of its parent fails
  // later.
  if (path.size() <= 4 || !dir_is_writable(path)) {
    refuse(path);
    return;
  }
  int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, as building the message may change errno.
    int err = errno;
    debug_at_errlvl(ErrorLevel::DebugLine, "Could not rmdir(" + path + "): " + os_error_text(err));
    return;
  }
  // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  // Names are collected before anything is deleted, so the directory isn't changed while it is
  // being read.
  std::vector<std::string> files, folders;
  while (dirent* entry = ::readdir(dir)) {
    std::string entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    struct stat st;
    // A link to a folder counts as a file: the link itself is unlinked and its target is left
    // alone.
    bool is_dir = ::fstatat(fd, entry_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    (is_dir ? folders : files).push_back(entry_name);
  }
  for (const std::string& file : files) {
    std::string file_path = path + "/" + file;
    if (check_path_change(file_path) == DENY) {
      report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "delete_file(%s) denied by filter", file_path.c_str());
      continue;
    }
    if (::unlinkat(fd, file.c_str(), 0) != 0) {
      int err = errno;
      debug_at_errlvl(ErrorLevel::DebugLine, "Could not remove(" + file_path + "): " + os_error_text(err));
    }
  }
  // Without recurse the files go but subfolders stay, and the final removal then fails and is
  // logged.
  if (recurse)
    for (const std::string& folder : folders) kill_level(fd, folder, path + "/" + folder, true);
  ::closedir(dir);
  if (check_path_change(path) == DENY) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "killdir(%s) denied by filter", path.c_str());
    return;
  }
  // AT_REMOVEDIR removes only an empty folder, so any entry denied or left above keeps it in
  // place.
  if (::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0) {
    int err = errno;
    debug_at_errlvl(ErrorLevel::DebugLine, "Could not rmdir(" + path + "): " + os_error_text(err));
  }
}

}  // namespace

void killdir(const std::string& folder, bool recurse) {
  close_lazyclosed_files();
  int kind = get_file_type(folder);
  if (kind != FILE_TYPE_DIRECTORY) {
    std::string text = "killdir: '" + folder + "' is not a directory, it is " + file_type_name(kind) + ". Skipping.";
    debug_at_errlvl(kind == FILE_TYPE_NONEXISTENT ? ErrorLevel::LogOnly : ErrorLevel::DebugAndPopup, text);
    return;
  }
  std::string path = strip_trailing_slashes(folder);
  // The rules judge the canonical path, while the deletion works on the path as given.
  std::string canonical = canonical_path(path);
  struct stat st;
  // This needs the path without trailing slashes: with one, lstat would follow the link and report
  // its target.
  bool is_link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  if (folder.size() <= 4 || canonical.size() <= 4 || is_link || !deletion_allowed(canonical)) {
    refuse(folder);
    return;
  }
  kill_level(AT_FDCWD, path, path, recurse);
}
