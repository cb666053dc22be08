/*
 * Answers the program's questions about its host: folders, volumes, system name, per-thread slots
 * and an attached debugger. The documents folder comes from the XDG user-dirs file, with fallbacks
 * that end at "/", and documents are opened by running xdg-open through the process functions.
 * Per-thread values sit in a fixed array in each thread, indexed by numbers from one shared atomic
 * counter.
 */
#include <langinfo.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "os/files.h"
#include "os/oslog.h"
#include "os/process.h"

namespace {

// An unset variable and an empty one look the same to callers.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool is_directory(const std::string& path) { return get_file_type(path) == FILE_TYPE_DIRECTORY; }

// The folder that the user's XDG user-dirs file gives for key (such as
// "XDG_DOCUMENTS_DIR"); "" when it gives none. The file holds lines
// KEY="$HOME/path" or KEY="/path", with backslash escapes.
std::string xdg_user_dir(const std::string& key) {
  std::string home = env("HOME");
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) {
    if (home.empty()) return "";
    config = home + "/.config";
  }
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    // Comparing the "=" as well keeps a key from matching a longer one that begins with it.
    if (start == std::string::npos || line.compare(start, key.size() + 1, key + "=") != 0) continue;
    std::string value = line.substr(start + key.size() + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) value.pop_back();
    // The first line with the key decides: a malformed value ends the search, and later lines are
    // not tried.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return "";
    std::string raw = value.substr(1, value.size() - 2), path;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      path += raw[i];
    }
    // The test for "/" after $HOME keeps a name such as $HOMEWORK from being expanded.
    if (path.compare(0, 5, "$HOME") == 0 && (path.size() == 5 || path[5] == '/')) {
      if (home.empty()) return "";
      path = home + path.substr(5);
    }
    return !path.empty() && path[0] == '/' ? path : "";
  }
  return "";
}

// Slots are handed out once and not taken back; each thread's array starts out all null.
constexpr int kTlsSlots = 64;
std::atomic<int> g_next_tls_slot{0};
thread_local void* t_tls_slots[kTlsSlots];

}  // namespace

int list_drives(std::vector<std::string>& roots) {
  roots.assign(1, "/");
  return 1;
}

std::string drive_label(const std::string& root) { return drive_is_ready(root) ? "" : "<not ready>"; }

bool drive_is_ready(const std::string& root) {
  struct statvfs st;
  return !root.empty() && statvfs(root.c_str(), &st) == 0;
}

// A configured folder that does not exist is logged and the next candidate is tried, so the result
// is never empty.
std::string get_documents_folder() {
  std::string path = xdg_user_dir("XDG_DOCUMENTS_DIR");
  if (!path.empty()) {
    if (is_directory(path)) return path;
    os_log(OS_DEBUG_LINE, "CSIDL_PERSONAL directory doesn't exist: " + path);
  }
  path = xdg_user_dir("XDG_DESKTOP_DIR");
  if (!path.empty()) {
    if (is_directory(path)) return path;
    os_log(OS_DEBUG_LINE, "CSIDL_DESKTOPDIRECTORY doesn't exist: " + path);
  }
  std::string home = env("HOME");
  if (!home.empty()) {
    if (is_directory(home + "/Documents")) return home + "/Documents";
    if (is_directory(home)) return home;
  }
  return "/";
}

std::string open_document(const std::string& path) {
  ProcessHandle* process = open_process_redirected("xdg-open", {file_argument(path)}, -1, STDERR_FILENO);
  if (!process) return "could not start xdg-open: " + os_error_text(errno);
  int exit_code = 0;
  // xdg-open hands the document over and ends; a handler that keeps it
  // waiting has taken the document, so it is left to run.
  bool running = process_running(process, &exit_code, 2000);
  // Frees the handle in both cases; a handler still running is reaped when it ends.
  cleanup_process(process);
  if (running || exit_code == 0) return "";
  return "xdg-open failed with exit code " + std::to_string(exit_code);
}

int tls_alloc_key() {
  // Valid slots are 0 to 63. The 65th call logs an error and returns 64, for which tls_get_value
  // gives null and tls_set_value does nothing.
  int slot = g_next_tls_slot.fetch_add(1);
  if (slot >= kTlsSlots) os_log(OS_ERROR_LINE, "TlsAlloc failed: " + os_error_text(EAGAIN));
  return slot;
}

void* tls_get_value(int slot) { return slot >= 0 && slot < kTlsSlots ? t_tls_slots[slot] : nullptr; }

void tls_set_value(int slot, void* value) {
  if (slot >= 0 && slot < kTlsSlots) t_tls_slots[slot] = value;
}

std::string get_windows_version() {
  struct utsname u;
  if (uname(&u) != 0) return "";
  return std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
}

std::string get_system_description() {
  // nl_langinfo follows the locale in force, so the codeset named here depends on any earlier
  // setlocale call.
  return get_windows_version() + ", ANSI codepage: " + nl_langinfo(CODESET);
}

// No display is queried, so callers must be ready for a size of 0 by 0.
void get_screen_size(int& width, int& height) {
  width = 0;
  height = 0;
}

// Nothing is bound at run time on Linux.
void init_os_dynamic_procs() {}

bool platform_is_console() { return false; }

void debug_break() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 10, "TracerPid:") == 0) {
      // TracerPid is 0 when no debugger is attached; SIGTRAP would then end the process by
      // default, so it is raised only under a tracer.
      if (std::atoi(line.c_str() + 10) != 0) raise(SIGTRAP);
      return;
    }
}
