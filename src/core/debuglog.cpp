#include "core/debuglog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"

namespace {

constexpr std::int64_t kLogCap = 2097152;
constexpr std::int64_t kArchiveKeep = 131072;
constexpr std::size_t kStartupBufferLimit = 9999;
constexpr char kCrLf[] = "\r\n";
constexpr char kOverflowNotice[] = "too much debug() output, not printing any more messages";
constexpr char kCleanStartupNote[] =
    "end_debug: no debug/error messages during startup (skipping rest of startup)";
// Kept byte for byte: people cut old runs out of the archive along it.
constexpr char kArchiveSeparator[] =
    "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";
static_assert(sizeof kArchiveSeparator - 1 == 74);

struct LogState {
  std::string dir;
  std::string file_name = "g_debug.txt";
  std::string archive_name = "g_debug_archive.txt";
  std::string startup_buffer;
  bool startup_buffering = true;
  std::int32_t debug_count = 0;
  std::int32_t startup_debug_count = 0;
  std::int32_t errors_logged = 0;
  std::string kept_path;
  bool overflowed = false;
  double start_time = 0;
  LogClock clock = nullptr;
  CrashReportFileHook crash_report_file = nullptr;
};

// Function-local so that start-up code of other modules may log before main.
LogState& state() {
  static LogState s;
  return s;
}

// The polling thread logs its slow steps too; one lock keeps a line and its
// start-up buffer append together. Recursive because the routines call each
// other as the log's own steps.
std::recursive_mutex& log_mutex() {
  static std::recursive_mutex m;
  return m;
}

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void tell_crash_handler(const char* path) {
  if (state().crash_report_file) state().crash_report_file(path);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Size of a regular file; -1 when there is none.
std::int64_t file_size(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

// Bytes [from, end of file) of a file.
bool read_from(const std::string& path, std::int64_t from, std::string& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  bool ok = true;
  for (off_t at = from;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  ::close(fd);
  return ok;
}

// Drops everything up to and including the first line feed; all of it when
// there is none.
void drop_partial_line(std::string& text) {
  std::size_t lf = text.find('\n');
  text.erase(0, lf == std::string::npos ? text.size() : lf + 1);
}

// Writes a whole replacement through path + ".tmp", renamed into place only
// once every byte is on disk.
bool replace_file(const std::string& path, const std::string& bytes) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// The log's own is_file. That of the file-system operations, like their
// deletes, goes through the file layer and reports what fails, which from
// here would log from inside the log; these tests and unlink stay silent.
bool is_readable_file(const std::string& path) {
  return file_size(path) >= 0 && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

void debug_hook(const std::string&) {}

std::string log_elapsed_prefix() {
  std::lock_guard lock(log_mutex());
  const LogState& s = state();
  if (s.start_time == 0) return "";
  // std::to_chars: the log never takes the user's decimal comma.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, log_clock_seconds() - s.start_time,
                           std::chars_format::fixed, 1);
  std::string number = res.ec == std::errc() ? std::string(buf, res.ptr) : "?";
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  return number + "  ";
}

int open_debug_log() {
  std::lock_guard lock(log_mutex());
  LogState& s = state();
  std::string path = log_path();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::string failure = "Couldn't open debug log " + path;
    debug_hook(failure);
    std::printf("%s\n", failure.c_str());
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > kLogCap) {
    if (!s.overflowed) {
      std::string notice = std::string(kOverflowNotice) + kCrLf;
      write_all(fd, notice.data(), notice.size());
    }
    s.overflowed = true;
    ::close(fd);
    return -1;
  }
  s.overflowed = false;
  return fd;
}

void append_log_line(const std::string& text) {
  std::lock_guard lock(log_mutex());
  int fd = open_debug_log();
  if (fd < 0) return;
  std::string bytes = convert_newlines(text, kCrLf) + kCrLf;
  write_all(fd, bytes.data(), bytes.size());
  ::close(fd);
}

void log_message(const std::string& text) {
  if (deliver_to_message_sink(ErrorLevel::LogOnly, text)) return;
  std::lock_guard lock(log_mutex());
  LogState& s = state();
  debug_hook(text);
  std::string line = log_elapsed_prefix() + text;
  if (s.startup_buffering && s.startup_buffer.size() <= kStartupBufferLimit)
    s.startup_buffer += line + kCrLf;
  append_log_line(line);
}

void debug(const std::string& text) {
  if (deliver_to_message_sink(ErrorLevel::DebugLine, text)) return;
  std::lock_guard lock(log_mutex());
  LogState& s = state();
  ++s.debug_count;
  s.errors_logged = -1;
  if (s.startup_buffering) ++s.startup_debug_count;
  log_message("! " + text);
}

void log_error(const std::string& text) { debug("Error: " + text); }

void buffer_log_line(const std::string& text) {
  std::lock_guard lock(log_mutex());
  debug_hook(text);
  state().startup_buffer += text + kCrLf;
}

void archive_old_log(const std::string& log_path, const std::string& archive_path) {
  std::lock_guard lock(log_mutex());
  std::int64_t log_len = file_size(log_path);
  if (log_len < 0) return;
  std::int64_t archive_len = file_size(archive_path);
  if (archive_len < 0) archive_len = 0;

  // Room left for the old archive's tail, so the whole stays near 128 KiB.
  std::int64_t keep = kArchiveKeep - log_len;
  if (keep < 0) keep = 0;
  if (keep > archive_len) keep = archive_len;

  std::string archive;
  if (keep != 0) {
    if (!read_from(archive_path, archive_len - keep, archive)) return;
    // When all of it fits this drops only the empty line that opens every
    // separator.
    drop_partial_line(archive);
  }
  std::string tail;
  std::int64_t from = log_len > kArchiveKeep ? log_len - kArchiveKeep : 0;
  if (!read_from(log_path, from, tail)) return;
  if (from > 0) drop_partial_line(tail);

  archive += kArchiveSeparator;
  archive += tail;
  // The old log goes only once its tail is safely in the archive; otherwise
  // the new log's lines are appended to it and nothing is lost.
  if (replace_file(archive_path, archive)) ::unlink(log_path.c_str());
}

void start_new_log(const std::string& title) {
  std::lock_guard lock(log_mutex());
  LogState& s = state();
  tell_crash_handler(nullptr);
  std::string path = log_path();
  std::string archive = s.dir + s.archive_name;
  if (absolute_path(path) != s.kept_path) {
    if (is_readable_file(path)) archive_old_log(path, archive);
    if (!s.startup_buffer.empty()) append_log_line(s.startup_buffer);
    if (s.startup_debug_count == s.debug_count && !s.kept_path.empty()) s.errors_logged = 0;
    s.debug_count = s.startup_debug_count;
  }
  log_message(" ----" + title + "----");
  tell_crash_handler(path.c_str());
}

void end_debug() {
  std::lock_guard lock(log_mutex());
  LogState& s = state();
  tell_crash_handler(nullptr);
  std::string path = log_path();
  if (s.errors_logged != -1) {
    ::unlink(path.c_str());
    s.kept_path.clear();
    s.startup_buffer += std::string(kCleanStartupNote) + kCrLf;
  } else {
    s.kept_path = absolute_path(path);
  }
}

void set_log_dir(const std::string& dir) {
  std::lock_guard lock(log_mutex());
  state().dir = dir;
  if (!dir.empty() && dir.back() != '/') state().dir += '/';
}

const std::string& log_dir() { return state().dir; }

void set_log_file_names(const std::string& log_file, const std::string& archive_file) {
  std::lock_guard lock(log_mutex());
  state().file_name = log_file;
  state().archive_name = archive_file;
}

const std::string& log_file_name() { return state().file_name; }
const std::string& archive_file_name() { return state().archive_name; }

std::string log_path() {
  std::lock_guard lock(log_mutex());
  return state().dir + state().file_name;
}

void set_startup_buffering(bool on) {
  std::lock_guard lock(log_mutex());
  state().startup_buffering = on;
}

bool startup_buffering() { return state().startup_buffering; }
const std::string& startup_log_buffer() { return state().startup_buffer; }
std::int32_t debug_message_count() { return state().debug_count; }
std::int32_t startup_debug_count() { return state().startup_debug_count; }
std::int32_t errors_logged() { return state().errors_logged; }
const std::string& kept_log_path() { return state().kept_path; }
bool log_overflowed() { return state().overflowed; }

void set_log_clock(LogClock clock) {
  std::lock_guard lock(log_mutex());
  state().clock = clock;
}

double log_clock_seconds() {
  LogClock clock = state().clock;
  return clock ? clock() : steady_seconds();
}

void set_log_start_time(double seconds) {
  std::lock_guard lock(log_mutex());
  state().start_time = seconds;
}

double log_start_time() { return state().start_time; }

void set_crash_report_file_hook(CrashReportFileHook hook) {
  std::lock_guard lock(log_mutex());
  state().crash_report_file = hook;
}

void reset_debug_log() {
  std::lock_guard lock(log_mutex());
  state() = LogState{};
}
