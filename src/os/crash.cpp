#include "os/crash.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "os/exit_hook.h"
#include "os/oslog.h"

namespace {

constexpr char kDefaultReportFile[] = "crash-report.txt";
constexpr std::size_t kMaxPath = 4096;
constexpr int kMaxFrames = 128;

// The handler may run at any moment, so it only reads fixed buffers: the
// report file name is written into the buffer not in use, then published.
char g_report_files[2][kMaxPath] = {"crash-report.txt", "crash-report.txt"};
std::atomic<int> g_report_index{0};
bool g_installed = false;

// exchndl's entry point; its interface takes the report file name.
using SetLogFileProc = int (*)(const char*);
SetLogFileProc g_exchndl_set_log_file = nullptr;

alignas(16) char g_alt_stack[64 * 1024];

struct SignalName {
  int number;
  const char* name;
  const char* meaning;
  int fault_kind;  // of the runtime fault messages
  // A request to end, taken by the main thread at its next input sampling
  // and shown as a fatal bug; the others end the program here, drawing
  // nothing (drawing from a handler can deadlock on the graphics mutex).
  bool deferred;
};
constexpr SignalName kSignals[] = {
    {SIGSEGV, "SIGSEGV", "invalid memory access", 12, false},
    {SIGBUS, "SIGBUS", "bus error", 12, false},
    {SIGILL, "SIGILL", "illegal instruction", 10, false},
    {SIGFPE, "SIGFPE", "arithmetic exception", 11, false},
    {SIGABRT, "SIGABRT", "aborted", 14, false},
    {SIGINT, "SIGINT", "interrupted", 9, true},
    {SIGTERM, "SIGTERM", "termination request", 13, true},
    {SIGQUIT, "SIGQUIT", "quit request", 15, true},
};

volatile sig_atomic_t g_pending_fault_kind = -1;

// A fixed buffer that async-signal-safe code can append to.
struct FixedText {
  char buf[1024];
  std::size_t len = 0;
  void add(const char* s) {
    while (*s && len < sizeof buf) buf[len++] = *s++;
  }
  void add_hex(std::uintptr_t v) {
    char digits[2 + 2 * sizeof v];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v);
    add("0x");
    while (n > 0 && len < sizeof buf) buf[len++] = digits[--n];
  }
  void add_dec(int v) {
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) add("-");
    while (n > 0 && len < sizeof buf) buf[len++] = digits[--n];
  }
};

void write_fully(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
}

// Appends heading and a backtrace of the calling thread to the report file.
// Async-signal-safe: backtrace was called once at installation, so it does
// not load its unwinder here.
bool append_backtrace(const char* heading, std::size_t heading_len) {
  const char* file = g_report_files[g_report_index.load()];
  int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  write_fully(fd, heading, heading_len);
  void* frames[kMaxFrames];
  int n = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, n, fd);
  close(fd);
  return true;
}

// The crash box goes to standard error: no window can be drawn from here.
void show_crash_box(bool report_written) {
  FixedText box;
  box.add("MAVERLIN Error\n");
  std::size_t start = box.len;
  if (report_written) {
    box.add("The engine has crashed! Sorry :(\n\nA crash report has been written to\n");
    box.add(g_report_files[g_report_index.load()]);
    box.add("\n\nPlease email it and g_debug.txt or c_debug.txt\nto ");
  } else {
    box.add("The engine has crashed! Sorry :(\n\nCan't generate a stacktrace, as neither\n"
            "CrashRpt1403.dll nor exchndl.dll are present.\n\nPlease email g_debug.txt or c_debug.txt to\n");
  }
  box.add(kCrashReportEmail);
  box.add("\nwith a description of what you were doing.");
  if (box.len - start > 400) box.len = start + 400;
  box.add("\n");
  write_fully(STDERR_FILENO, box.buf, box.len);
}

void crash_exception_filter(int sig, siginfo_t* info, void*) {
  const SignalName* known = nullptr;
  for (const SignalName& s : kSignals)
    if (s.number == sig) known = &s;
  if (known && known->deferred) {
    g_pending_fault_kind = known->fault_kind;
    return;
  }
  // The fault message first, for the log and standard error alike.
  FixedText heading;
  if (known) {
    heading.add("\nAborting due to runtime error ");
    heading.add_dec(known->fault_kind);
    heading.add(" (");
    heading.add(runtime_fault_kind_name(known->fault_kind));
    heading.add(")\n");
    write_fully(STDERR_FILENO, heading.buf, heading.len);
  }
  heading.add("\nCrash: ");
  heading.add(known ? known->name : "signal");
  heading.add(" (");
  heading.add(known ? known->meaning : "unknown");
  heading.add(")");
  // Only a fault the kernel reports has an address; a raised signal has none.
  if (sig != SIGABRT && info && info->si_code > 0) {
    heading.add(" at address ");
    heading.add_hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
  }
  heading.add("\nBacktrace:\n");
  bool written = append_backtrace(heading.buf, heading.len);
  // The log may be the one thing lost with the program: the trace goes to
  // standard error too.
  void* frames[kMaxFrames];
  backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), STDERR_FILENO);
  show_crash_box(written);
  _exit(1);
}

bool install_handlers() {
  void* warm_up[1];
  backtrace(warm_up, 1);
  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof g_alt_stack;
  if (sigaltstack(&stack, nullptr) != 0) {
    os_log(OS_DEBUG_LINE, "sigaltstack failed: " + os_error_text(errno));
    return false;
  }
  struct sigaction action{};
  action.sa_sigaction = crash_exception_filter;
  sigfillset(&action.sa_mask);
  for (const SignalName& s : kSignals) {
    // A fatal signal resets on entry, so a fault inside the handler ends the
    // program at once. A request to end stays caught: a second one only
    // leaves its kind again for the main thread.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | (s.deferred ? 0 : SA_RESETHAND);
    if (sigaction(s.number, &action, nullptr) != 0) {
      os_log(OS_DEBUG_LINE, std::string("sigaction(") + s.name + ") failed: " + os_error_text(errno));
      return false;
    }
  }
  return true;
}

std::string program_folder() {
  char buf[kMaxPath];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string exe(buf, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// CrashRpt's installation record and its callbacks are Windows interfaces;
// this build has no form of them, so a library found is not installed.
bool try_crashrpt(const std::string& folder) {
  static const char* const kEntryPoints[] = {"crInstallA",         "crAddFile2A",         "crAddPropertyA",
                                             "crAddScreenshot2",   "crGetLastErrorMsgA", "crSetCrashCallbackA",
                                             "crGenerateErrorReport"};
  std::string path = folder + "/support/CrashRpt1403.so";
  if (!folder.empty() && is_regular_file(path)) {
    os_log(OS_STARTUP_LINE, "Loading " + path);
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* err = dlerror();
      os_log(OS_STARTUP_LINE, "LoadLibrary(" + path + ") failed: " + (err ? err : ""));
    } else {
      bool bound = true;
      for (const char* name : kEntryPoints)
        if (!dlsym(lib, name)) {
          const char* err = dlerror();
          os_log(OS_STARTUP_LINE, std::string("Couldn't load ") + name + ": " + (err ? err : ""));
          bound = false;
          break;
        }
      dlclose(lib);
      if (bound) {
        os_log(OS_ERROR_LINE, "Installing crashrpt failed: no CrashRpt installation interface on Linux");
        os_log(OS_ERROR_LINE, "continue...");
        os_log(OS_ERROR_LINE, "...");
      }
    }
  }
  os_log(OS_STARTUP_LINE, "Couldn't find/load crashrpt.dll");
  return false;
}

bool try_exchndl(const std::string& folder) {
  std::string path = folder + "/exchndl.so";
  if (folder.empty() || !is_regular_file(path)) {
    os_log(OS_STARTUP_LINE, "exchndl.dll not found");
    return false;
  }
  os_log(OS_STARTUP_LINE, "Loading " + path);
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* err = dlerror();
    os_log(OS_DEBUG_LINE, std::string("exchndl.dll load failed! lasterr: ") + (err ? err : ""));
    return false;
  }
  void* proc = dlsym(lib, "ExcHndlSetLogFileNameA");
  if (!proc) {
    os_log(OS_DEBUG_LINE, "ExcHndlSetLogFileNameA missing");
    return false;
  }
  g_exchndl_set_log_file = reinterpret_cast<SetLogFileProc>(proc);
  set_crash_report_file("");
  return true;
}

}  // namespace

bool init_crash_handler() {
  if (!g_installed) g_installed = install_handlers();
  std::string folder = program_folder();
  if (!try_crashrpt(folder)) try_exchndl(folder);
  return g_installed;
}

void set_crash_report_file(const std::string& name) {
  const std::string& file = name.empty() ? std::string(kDefaultReportFile) : name;
  if (file.size() >= kMaxPath) {
    os_log(OS_DEBUG_LINE, "set_crash_report_file: name too long: " + file);
    return;
  }
  int next = 1 - g_report_index.load();
  std::memcpy(g_report_files[next], file.c_str(), file.size() + 1);
  g_report_index.store(next);
  if (g_exchndl_set_log_file) g_exchndl_set_log_file(g_report_files[next]);
}

bool save_backtrace(bool) {
  if (!g_installed) return false;
  os_log(OS_DEBUG_LINE, "Saving backtrace");
  static const char kHeading[] = "\nBacktrace (saved on request):\n";
  if (!append_backtrace(kHeading, sizeof kHeading - 1)) {
    os_log(OS_DEBUG_LINE, std::string("save_backtrace: can't write ") + g_report_files[g_report_index.load()] +
                              ": " + os_error_text(errno));
    return false;
  }
  os_log(OS_DEBUG_LINE, "Done!");
  return true;
}

int take_pending_signal_fault() {
  int kind = g_pending_fault_kind;
  g_pending_fault_kind = -1;
  return kind;
}

bool crash_reporter_loaded() { return false; }

bool crashrpt_send_report(const std::string&) { return false; }
