/*
 * Wraps the system's calls for file kind, copy, rename and write permission, turning failures into
 * return values and, in most cases, a log line. Renaming falls back on the copy function when the
 * two paths lie on different file systems. After a failed system call errno is saved first, since
 * building the message could overwrite it.
 */
#include "core/os_standin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/messages.h"

namespace os_standin {

std::string error_text(int errnum) {
  char buf[256];
  // GNU strerror_r returns the text, which need not be in buf.
  return strerror_r(errnum, buf, sizeof buf);
}

int get_file_type(const std::string& path) {
  if (path.empty()) return 2;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    int err = errno;
    // ENOTDIR means an earlier part of the path is a file, as in "a.txt/b", so nothing can exist
    // there.
    if (err == ENOENT || err == ENOTDIR) return 0;
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "get_file_type(" + path + "): " + std::to_string(err) + " " + error_text(err));
    return 4;
  }
  if (S_ISDIR(st.st_mode)) return 2;
  if (S_ISREG(st.st_mode)) return 1;
  return 3;
}

bool copy_file_replacing(const std::string& source, const std::string& destination) {
  std::error_code ec;
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    debug_at_errlvl(ErrorLevel::ErrorLine,
                    "copy_file_replacing(" + source + "," + destination + ") failed: " + ec.message());
    return false;
  }
  return true;
}

bool rename_file_replacing(const std::string& source, const std::string& destination) {
  if (std::rename(source.c_str(), destination.c_str()) == 0) return true;
  int err = errno;
  if (err != EXDEV) {
    debug_at_errlvl(ErrorLevel::ErrorLine,
                    "MoveFileEx(" + source + ", " + destination + ") failed: " + error_text(err));
    return false;
  }
  // The source is deleted only after the copy succeeded, so a failed copy leaves it in place.
  if (!copy_file_replacing(source, destination)) return false;
  // A failed delete is only logged: the destination is already written, so the result stays true
  // and both files remain.
  if (::unlink(source.c_str()) != 0) {
    int e = errno;
    debug_at_errlvl(ErrorLevel::ErrorLine, " ...but DeleteFile(" + source + ") failed: " + error_text(e));
  }
  return true;
}

bool set_file_writable(const std::string& path, bool writable) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    int err = errno;
    debug_at_errlvl(ErrorLevel::ErrorLine, "GetFileAttributes(" + path + ") failed: " + error_text(err));
    return false;
  }
  mode_t mode = st.st_mode & 07777;
  // Writing is granted to the owner alone but taken from everyone, so the two don't undo each
  // other: 0664 becomes 0444, and then 0644.
  mode = writable ? (mode | S_IWUSR) : (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  if (::chmod(path.c_str(), mode) != 0) {
    int err = errno;
    debug_at_errlvl(ErrorLevel::ErrorLine, "SetFileAttributes(" + path + ", " + std::to_string(writable ? 1 : 0) +
                                               ") failed: " + error_text(err));
    return false;
  }
  return true;
}

}  // namespace os_standin
