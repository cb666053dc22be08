/*
 * Keeps a table of open files indexed by small numbers and does their reading, writing and closing
 * with POSIX calls. Opening fills the lowest free slot, and every later call looks its file up
 * again by number. Writing and closing go through the file's replaceable operations, which lead by
 * default to the facility's own ones; reading goes straight to the system or through a read-ahead
 * window. Each file keeps its own byte position, which reads and writes share, so the window must
 * be dropped whenever the file's content may have changed.
 */
#include "core/fileio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "os/oslog.h"

namespace {

constexpr std::size_t kReadBuffer = 8192;

// Has no destructor that closes fd: whoever drops an OpenFile must close the descriptor first.
struct OpenFile {
  int fd = -1;
  std::string name;
  FileMode mode = FileMode::Binary;
  bool can_read = false;
  bool can_write = false;
  // Reads and non-append writes pass this offset to pread and pwrite, so the descriptor's own
  // offset plays no part in them.
  std::int64_t pos = 0;
  // Read-ahead window: bytes of the file from buf_start on.
  // Not cleared when made: only the buf_len bytes read into it are used.
  std::unique_ptr<char[]> buf;
  std::int64_t buf_start = 0;
  std::size_t buf_len = 0;
  FileOps ops{};
};

std::mutex g_table_mutex;
std::array<std::unique_ptr<OpenFile>, kMaxFileNumber + 1> g_files;
// Both fault hooks are read without a lock, so set them while no other thread is using files.
FileWriteFault g_write_fault = nullptr;
FileFlushFault g_flush_fault = nullptr;
std::atomic<std::uint64_t> g_changes{0};

// The lock covers only the lookup. The pointer stays good until file_base_close takes the entry
// out, so using a number must not overlap with closing it.
OpenFile* get(int fnum) {
  if (fnum < 1 || fnum > kMaxFileNumber) return nullptr;
  std::lock_guard<std::mutex> lock(g_table_mutex);
  return g_files[fnum].get();
}

// Failures where the system refused this file, as opposed to the facility
// or the machine failing.
bool is_refusal(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: case EACCES: case EPERM: case EROFS: case ETXTBSY:
    case EISDIR: case ELOOP: case ENAMETOOLONG: case EBUSY: case EWOULDBLOCK: case ENXIO:
      return true;
    default:
      return false;
  }
}

// access counts only for Binary; the other modes settle both the direction and the flags by
// themselves.
int open_flags(FileMode mode, FileAccess access, bool& can_read, bool& can_write) {
  can_read = can_write = false;
  switch (mode) {
    case FileMode::Input:
      can_read = true;
      return O_RDONLY;
    case FileMode::Output:
      can_write = true;
      return O_WRONLY | O_CREAT | O_TRUNC;
    case FileMode::Append:
      can_write = true;
      return O_WRONLY | O_CREAT | O_APPEND;
    case FileMode::Binary:
      break;
  }
  switch (access) {
    case FileAccess::Read:
      can_read = true;
      return O_RDONLY;
    case FileAccess::Write:
      can_write = true;
      return O_WRONLY | O_CREAT | O_TRUNC;
    case FileAccess::ReadWrite:
    case FileAccess::Any:
      break;
  }
  can_read = can_write = true;
  // Without O_TRUNC an existing file keeps its content.
  return O_RDWR | O_CREAT;
}

}  // namespace

int file_open(const std::string& name, FileMode mode, FileAccess access, bool utf16_or_32, int& fnum,
              std::string& error_text) {
  fnum = 0;
  error_text.clear();
  if (utf16_or_32) {
    error_text = "text encoding not supported";
    return 1;
  }
  bool can_read, can_write;
  // O_CLOEXEC keeps the descriptor from leaking into programs that this process starts.
  int flags = open_flags(mode, access, can_read, can_write) | O_CLOEXEC;
  int fd = ::open(name.c_str(), flags, 0666);
  // Any settles for reading when the file can't be opened for both, for example when it is
  // write-protected. can_write is cleared so that file_base_write refuses instead of trying.
  if (fd < 0 && mode == FileMode::Binary && access == FileAccess::Any) {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    can_write = false;
  }
  if (fd < 0) {
    int err = errno;
    error_text = os_error_text(err);
    return is_refusal(err) ? 2 : 1;
  }
  struct stat st;
  // The system lets a directory be opened for reading, so that case must be caught here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    error_text = os_error_text(EISDIR);
    return 2;
  }
  auto file = std::make_unique<OpenFile>();
  file->fd = fd;
  file->name = name;
  file->mode = mode;
  file->can_read = can_read;
  file->can_write = can_write;
  file->ops = FileOps{file_base_write, file_base_close};
  if (mode == FileMode::Append) file->pos = st.st_size;
  // Held from the search to the assignment, so two threads can't take the same slot.
  std::lock_guard<std::mutex> lock(g_table_mutex);
  for (int i = 1; i <= kMaxFileNumber; ++i) {
    if (!g_files[i]) {
      g_files[i] = std::move(file);
      fnum = i;
      return 0;
    }
  }
  ::close(fd);
  error_text = "no free file number";
  return -1;
}

bool file_is_open(int fnum) { return get(fnum) != nullptr; }

std::string file_open_name(int fnum) {
  OpenFile* f = get(fnum);
  return f ? f->name : std::string();
}

FileMode file_mode(int fnum) {
  OpenFile* f = get(fnum);
  return f ? f->mode : FileMode::Binary;
}

int file_write(int fnum, const void* data, std::size_t count) {
  OpenFile* f = get(fnum);
  if (!f) return 1;
  // The pointer may lead to a replacement; a null one falls back to the facility's own write.
  return f->ops.write ? f->ops.write(fnum, data, count) : file_base_write(fnum, data, count);
}

int file_close(int fnum) {
  OpenFile* f = get(fnum);
  if (!f) return 1;
  // A replacement has to reach file_base_close in the end, or the number stays in use.
  return f->ops.close ? f->ops.close(fnum) : file_base_close(fnum);
}

int file_base_write(int fnum, const void* data, std::size_t count) {
  OpenFile* f = get(fnum);
  if (!f) return 1;
  if (!f->can_write) {
    errno = EBADF;
    return 1;
  }
  // Counted before anything is written, so a write that fails or stops halfway counts too.
  file_count_change();
  std::size_t allowed = count;
  if (g_write_fault) allowed = std::min(count, g_write_fault(fnum, f->name, count));
  // The window may hold the bytes about to be overwritten; if it were kept, a later read through
  // this number would return the old ones.
  f->buf_len = 0;
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  // The system may accept fewer bytes than asked, so the loop goes on from done. pos moves only
  // once, after the loop.
  while (done < allowed) {
    ssize_t n = f->mode == FileMode::Append
                    ? ::write(f->fd, p + done, allowed - done)
                    : ::pwrite(f->fd, p + done, allowed - done, static_cast<off_t>(f->pos + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (f->mode == FileMode::Append) {
    struct stat st;
    // O_APPEND writes at the current end, which other writers may have moved, so the new position
    // is taken from the file's size.
    f->pos = ::fstat(f->fd, &st) == 0 ? st.st_size : f->pos + static_cast<std::int64_t>(done);
  } else {
    f->pos += static_cast<std::int64_t>(done);
  }
  if (done < count) {
    // Everything allowed went out, so it was the fault hook that cut the write short. With count
    // 100 and 40 allowed, 40 bytes are written, the position has moved by 40 and the call fails.
    if (done == allowed) errno = ENOSPC;
    return 1;
  }
  return 0;
}

int file_base_close(int fnum) {
  std::unique_ptr<OpenFile> f;
  {
    std::lock_guard<std::mutex> lock(g_table_mutex);
    if (fnum < 1 || fnum > kMaxFileNumber || !g_files[fnum]) return 1;
    // Taking the entry out first makes the number free even when the close below fails, and keeps
    // the system call outside the lock.
    f = std::move(g_files[fnum]);
  }
  bool failed = ::close(f->fd) != 0;
  if (!failed && g_flush_fault && g_flush_fault(fnum, f->name, true)) {
    errno = EIO;
    failed = true;
  }
  return failed ? 1 : 0;
}

bool file_get_ops(int fnum, FileOps& ops) {
  OpenFile* f = get(fnum);
  if (!f) return false;
  ops = f->ops;
  return true;
}

bool file_set_ops(int fnum, const FileOps& ops) {
  OpenFile* f = get(fnum);
  if (!f) return false;
  f->ops = ops;
  return true;
}

// Serves what it can from the window and fetches the rest. Reading 9000 bytes from the start of a
// 10000-byte file bypasses the window; reading 100 more fills it with the last 1000 and copies
// 100.
std::size_t file_read(int fnum, void* data, std::size_t count) {
  OpenFile* f = get(fnum);
  if (!f || !f->can_read) return 0;
  char* out = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < count) {
    std::int64_t buf_end = f->buf_start + static_cast<std::int64_t>(f->buf_len);
    if (f->pos >= f->buf_start && f->pos < buf_end) {
      std::size_t off = static_cast<std::size_t>(f->pos - f->buf_start);
      std::size_t n = std::min(count - done, f->buf_len - off);
      std::memcpy(out + done, f->buf.get() + off, n);
      done += n;
      f->pos += static_cast<std::int64_t>(n);
      continue;
    }
    // A large remainder goes straight into the caller's memory, which saves a copy. The window
    // stays as it was.
    if (count - done >= kReadBuffer) {
      ssize_t n = ::pread(f->fd, out + done, count - done, f->pos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
      f->pos += n;
      continue;
    }
    if (!f->buf) f->buf = std::make_unique_for_overwrite<char[]>(kReadBuffer);
    ssize_t n = ::pread(f->fd, f->buf.get(), kReadBuffer, f->pos);
    if (n < 0 && errno == EINTR) continue;
    f->buf_start = f->pos;
    // An error or the end of the file leaves an empty window, so no earlier bytes can be taken for
    // those at the new start.
    f->buf_len = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n <= 0) break;
  }
  return done;
}

// Reading single bytes is cheap because the window serves most of them. "a\nb" gives "a", "b",
// then false; an empty line gives true with line empty, so the result must be checked and not the
// text.
bool file_read_line(int fnum, std::string& line) {
  line.clear();
  bool any = false;
  char c;
  while (file_read(fnum, &c, 1) == 1) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    line.push_back(c);
  }
  return any;
}

bool file_seek(int fnum, std::int64_t position) {
  OpenFile* f = get(fnum);
  if (!f || position < 0) return false;
  // Positions past the end are accepted. The window is kept, since file_read checks whether the
  // position lies inside it.
  f->pos = position;
  return true;
}

void file_forget_read_ahead(int fnum) {
  if (OpenFile* f = get(fnum)) f->buf_len = 0;
}

std::int64_t file_tell(int fnum) {
  OpenFile* f = get(fnum);
  return f ? f->pos : -1;
}

std::int64_t file_length(int fnum) {
  OpenFile* f = get(fnum);
  if (!f) return -1;
  struct stat st;
  return ::fstat(f->fd, &st) == 0 ? st.st_size : -1;
}

bool file_identity(int fnum, FileIdentity& out) {
  OpenFile* f = get(fnum);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) return false;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.length = st.st_size;
  // The int64_t factor keeps the product in 64 bits whatever the width of tv_sec.
  out.modified_ns = st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
  return true;
}

std::uint64_t file_change_count() { return g_changes.load(std::memory_order_acquire); }

void file_count_change() { g_changes.fetch_add(1, std::memory_order_acq_rel); }

bool file_eof(int fnum) {
  OpenFile* f = get(fnum);
  if (!f) return true;
  // Unread bytes in the window answer without a system call.
  if (f->pos >= f->buf_start && f->pos < f->buf_start + static_cast<std::int64_t>(f->buf_len)) return false;
  // When the length can't be read it is -1, which makes this true and ends a caller's reading
  // loop.
  return f->pos >= file_length(fnum);
}

bool file_sync(int fnum) {
  OpenFile* f = get(fnum);
  if (!f || ::fsync(f->fd) != 0) return false;
  // Asked only after the real sync has succeeded, so a genuine error keeps its own errno.
  if (g_flush_fault && g_flush_fault(fnum, f->name, false)) {
    errno = EIO;
    return false;
  }
  return true;
}

void set_file_write_fault(FileWriteFault fault) { g_write_fault = fault; }

void set_file_flush_fault(FileFlushFault fault) { g_flush_fault = fault; }
