/*
 * Tells what a path names, changes write permission and puts files in place by renaming or
 * copying. The moving functions nest: rename_file_replacing repeats move_file_once, which tries
 * rename and then falls back to copy_file_replacing, a logging wrapper around copy_into_place. The
 * inner helpers return an errno value, so the first error outlives the clean-up calls after it;
 * the outer functions log it and return a plain result.
 */
#include "os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "os/oslog.h"

namespace {

// 0, or the errno of the failed write.
int write_all(int fd, const char* data, std::size_t n) {
  // A write may take only part of the data, so the loop goes on from where it stopped. A result of
  // 0 becomes EIO, since retrying it could loop forever.
  while (n > 0) {
    ssize_t done = write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return EIO;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return 0;
}

// 0, or the errno of the step that failed.
int copy_data(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    if (int err = write_all(out, buf, static_cast<std::size_t>(n))) return err;
  }
}

// 0, or the errno of the step that failed; the destination is replaced only
// by a complete, synced copy.
int copy_into_place(const std::string& source, const std::string& destination) {
  // Non-blocking, so that a named pipe given as the source can't hang us.
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return errno;
  struct stat st;
  // Checked on the open descriptor, so the file examined is the one copied even if the path
  // changes meanwhile.
  int err = fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
  if (err != 0) {
    close(in);
    return err;
  }
  // In the destination's own folder, because rename cannot cross file systems.
  std::string temp = destination + ".XXXXXX";
  int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    err = errno;
    close(in);
    return err;
  }
  err = copy_data(in, out);
  close(in);
  // mkostemp creates the file with mode 0600, so the source's mode is set before the rename makes
  // the copy visible.
  if (err == 0 && fchmod(out, st.st_mode & 07777) != 0) err = errno;
  if (err == 0 && fsync(out) != 0) err = errno;
  // Closes in every case, but a close error counts only when no earlier step failed.
  if (close(out) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), destination.c_str()) != 0) err = errno;
  if (err != 0) unlink(temp.c_str());
  return err;
}

}  // namespace

int get_file_type(const std::string& path) {
  if (path.empty()) return FILE_TYPE_DIRECTORY;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // Saved at once, since building the log text may change errno.
    int err = errno;
    // ENOTDIR arises for "a.txt/b" when a.txt is a plain file.
    if (err == ENOENT || err == ENOTDIR) return FILE_TYPE_NONEXISTENT;
    os_log(OS_DEBUG_LINE, "get_file_type(" + path + "): " + std::to_string(err) + " " + os_error_text(err));
    return FILE_TYPE_UNREADABLE;
  }
  if (S_ISDIR(st.st_mode)) return FILE_TYPE_DIRECTORY;
  if (S_ISREG(st.st_mode)) return FILE_TYPE_FILE;
  return FILE_TYPE_SPECIAL;
}

bool set_file_writable(const std::string& path, bool writable) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    os_log(OS_DEBUG_LINE, "GetFileAttributes(" + path + ") failed: " + os_error_text(errno));
    return false;
  }
  mode_t mode = st.st_mode & 07777;
  // Not a round trip: 0664 made read-only is 0444, and made writable again is 0644, as only the
  // owner's bit returns.
  mode = writable ? (mode | S_IWUSR) : (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  if (chmod(path.c_str(), mode) != 0) {
    os_log(OS_DEBUG_LINE, "SetFileAttributes(" + path + ", " + (writable ? "-1" : "0") +
                              ") failed: " + os_error_text(errno));
    return false;
  }
  return true;
}

bool copy_file_replacing(const std::string& source, const std::string& destination) {
  int err = copy_into_place(source, destination);
  if (err == 0) return true;
  os_log(OS_ERROR_LINE, "copy_file_replacing(" + source + "," + destination + ") failed: " + os_error_text(err));
  return false;
}

bool move_file_once(const std::string& old_path, const std::string& new_path) {
  // Whatever made rename fail, the copy is tried next.
  if (rename(old_path.c_str(), new_path.c_str()) == 0) return true;
  os_log(OS_ERROR_LINE, "MoveFileEx(" + old_path + ", " + new_path + ") failed: " + os_error_text(errno));
  if (!copy_file_replacing(old_path, new_path)) return false;
  os_log(OS_DEBUG_LINE, " ...copied file instead");
  // A failed delete still counts as success: new_path is complete, and the old file merely stays
  // behind.
  if (unlink(old_path.c_str()) != 0)
    os_log(OS_ERROR_LINE, " ...but DeleteFile(" + old_path + ") failed: " + os_error_text(errno));
  return true;
}

bool rename_file_replacing(const std::string& old_path, const std::string& new_path) {
  for (int attempt = 1;; ++attempt) {
    if (move_file_once(old_path, new_path)) return true;
    if (attempt == 4) return false;
    // The fourth failure returns before this line, so the pauses add up to 700 ms at most.
    std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt * attempt));
    os_log(OS_DEBUG_LINE, " ...trying again");
  }
}
