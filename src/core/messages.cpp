/*
 * Turns the program's messages into log lines, popups, screens or an end of the run, by level. The
 * reporting functions build their text first, then pass it to the switch in debug_at_errlvl_from
 * or to show_screen. Both offer it to an installed sink before acting on it. Popups, screens and
 * the orderly end go through the table g_hooks, which set_message_hooks fills up with defaults so
 * that calls need no null test. Call sites travel along as plain return addresses, which is why
 * several functions must not be inlined.
 */
#include "core/messages.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "core/debuglog.h"
#include "core/hook_tables.h"
#include "os/oslog.h"

std::string error_context;

namespace {

MessageSink g_sink = nullptr;
void* g_sink_context = nullptr;

// The return address is the call site; a call in tail position would make it
// the caller's caller. A statement after the call keeps the frame.
inline void keep_call_site() { asm volatile("" ::: "memory"); }

CallSite caller_site(void* address) { return reinterpret_cast<CallSite>(address); }

// _exit runs no exit handlers and flushes no streams, so buffered output must be flushed first.
// The log is ended only for exit code 0.
void default_cleanup_and_terminate(bool, int exit_code) {
  if (exit_code == 0) end_debug();
  std::fflush(nullptr);
  _exit(exit_code);
}

// Declared ahead because kDefaultHooks needs its address, while its body reaches g_hooks through
// end_program.
void default_showerror(CallSite, const std::string& text, bool fatal, bool);
int default_notification(const std::string&) { return 0; }
bool default_crash_report_sent() { return false; }
bool default_crash_reporter(const std::string&) { return false; }
bool default_inside_interpreter() { return false; }
std::string default_interpreter_context_name() { return ""; }
void default_scripterr(const std::string& text, ErrorLevel) { debug(text); }
bool default_show_error_of_level(ErrorLevel level) { return static_cast<int>(level) >= 6; }

constexpr MessageHooks kDefaultHooks{
    default_showerror,       default_notification,       default_crash_report_sent,
    default_crash_reporter,  default_cleanup_and_terminate, default_inside_interpreter,
    default_interpreter_context_name, default_scripterr, default_show_error_of_level,
};

// Filled at compile time, so a message raised by a static constructor elsewhere already finds
// working hooks.
constinit MessageHooks g_hooks = kDefaultHooks;

[[noreturn]] void end_program(int exit_code) {
  g_hooks.cleanup_and_terminate(false, exit_code);
  // An orderly end that came back must still not let the program go on.
  std::fflush(nullptr);
  _exit(exit_code);
}

void default_showerror(CallSite, const std::string& text, bool fatal, bool) {
  std::fprintf(stderr, "%s\n", text.c_str());
  debug(text);
  // Goes through the hook table, so a replaced cleanup_and_terminate runs even with this default
  // screen.
  if (fatal) end_program(1);
}

// Inverse of the flags worked out in debug_at_errlvl_from: a fatal bug gives 7 + 1 + 2 = 10,
// FatalBug.
ErrorLevel screen_level(bool fatal, bool bug) {
  return static_cast<ErrorLevel>(7 + (bug ? 1 : 0) + (fatal ? 2 : 0));
}

void show_screen(CallSite site, const std::string& text, bool fatal, bool bug) {
  // Callers that come here directly haven't been through the dispatcher, so the sink is asked
  // here. When it takes the message, even a fatal one returns to the caller.
  if (deliver_to_message_sink(screen_level(fatal, bug), text)) return;
  g_hooks.showerror(site, text, fatal, bug);
}

void notify(const std::string& text) { g_hooks.notification(text + "\nPress any key..."); }

[[noreturn]] void die(const std::string& text) {
  std::string line = "DIE: " + text;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  debug(line);
  if (!g_hooks.crash_report_sent()) g_hooks.crash_reporter(text);
  end_program(1);
}

// A local static is built on first use, so log_once_at_errlvl also works during static
// initialization.
std::mutex& log_once_mutex() {
  static std::mutex m;
  return m;
}

std::unordered_set<std::string>& log_once_seen() {
  static std::unordered_set<std::string> seen;
  return seen;
}

void os_message(int level, const std::string& text) {
  if (level == OS_STARTUP_LINE) {
    buffer_log_line(text);
    return;
  }
  // The cast may yield a value outside the enum; the dispatcher drops whatever is not 1 to 11.
  debug_at_errlvl_from(0, static_cast<ErrorLevel>(level), text);
}

}  // namespace

void set_message_sink(MessageSink sink, void* context) {
  g_sink = sink;
  g_sink_context = context;
}

bool deliver_to_message_sink(ErrorLevel level, const std::string& text) {
  if (!g_sink) return false;
  g_sink(g_sink_context, level, text);
  return true;
}

void set_message_hooks(const MessageHooks& hooks) {
  // Null entries are filled in a copy, and g_hooks is replaced only once the copy is complete.
  MessageHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &MessageHooks::showerror, &MessageHooks::notification,
                       &MessageHooks::crash_report_sent, &MessageHooks::crash_reporter,
                       &MessageHooks::cleanup_and_terminate, &MessageHooks::inside_interpreter,
                       &MessageHooks::interpreter_context_name, &MessageHooks::scripterr,
                       &MessageHooks::show_error_of_level);
  g_hooks = h;
}

MessageHooks message_hooks() { return g_hooks; }

// Leaves an installed sink in place; only set_message_sink changes that.
void reset_messages() {
  g_hooks = kDefaultHooks;
  error_context.clear();
  std::lock_guard lock(log_once_mutex());
  log_once_seen().clear();
}

void install_os_log_hook() { set_os_log_hook(&os_message); }

void debug_at_errlvl_from(CallSite site, ErrorLevel level, const std::string& text) {
  int n = static_cast<int>(level);
  // Stands before the sink, so a sink never receives an invalid level from here.
  if (n < 1 || n > 11) return;
  if (deliver_to_message_sink(level, text)) return;
  switch (level) {
    case ErrorLevel::LogOnly:
      log_message(text);
      break;
    case ErrorLevel::LogAndPopup:
      log_message(text);
      notify(text);
      break;
    case ErrorLevel::DebugLine:
      debug(text);
      break;
    case ErrorLevel::DebugAndPopup:
      debug(text);
      notify(text);
      break;
    case ErrorLevel::ErrorLine:
      debug("Error: " + text);
      break;
    case ErrorLevel::BugLine:
      debug("(BUG) " + text);
      break;
    case ErrorLevel::ErrorScreen:
    case ErrorLevel::BugScreen:
    case ErrorLevel::FatalError:
    case ErrorLevel::FatalBug:
      // Level 9 gives fatal without bug, 10 gives both, 8 only bug and 7 neither.
      g_hooks.showerror(site, text, n >= 9, n == 8 || n == 10);
      break;
    case ErrorLevel::Die:
      die(text);
  }
}

// Must stay out of line: once inlined, return address 0 would belong to the caller's own frame and
// name the wrong place.
__attribute__((noinline)) void debug_at_errlvl(ErrorLevel level, const std::string& text) {
  debug_at_errlvl_from(caller_site(__builtin_return_address(0)), level, text);
}

void report_source_error(ErrorLevel level, const char* source_file, int line, const char* format, ...) {
  char buf[255];
  int used = 0;
  // snprintf returns the length it wanted, not what it wrote. A prefix of 300 characters gives
  // used = 300 and the message part is skipped, since sizeof buf - used would wrap to a huge size.
  // With used = 20, 235 bytes remain, terminator included.
  if (source_file) used = std::snprintf(buf, sizeof buf, "On line %d in %s: ", line, source_file);
  if (used < 0) used = 0;
  if (used < static_cast<int>(sizeof buf)) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf + used, sizeof buf - used, format, args);
    va_end(args);
  }
  debug_at_errlvl(level, buf);
  keep_call_site();
}

__attribute__((noinline)) void report_engine_bug(const std::string& text) {
  show_screen(caller_site(__builtin_return_address(0)), text, false, true);
}

__attribute__((noinline)) void showerror_at_caller(const std::string& text, bool fatal, bool bug) {
  show_screen(caller_site(__builtin_return_address(0)), text, fatal, bug);
}

void fatal_error(const std::string& text) { showerror_at_caller(text, true, false); }

void fatal_bug(const std::string& text) { showerror_at_caller(text, true, true); }

void debug_and_notify(const std::string& text) {
  // Asked once for the pair, so the sink gets a single DebugAndPopup message and not a separate
  // one from debug.
  if (deliver_to_message_sink(ErrorLevel::DebugAndPopup, text)) return;
  debug(text);
  notify(text);
}

void log_once_at_errlvl(ErrorLevel level, const std::string& text) {
  {
    // The lock ends before the dispatch, so a hook or sink may itself call log_once_at_errlvl
    // without a deadlock. The text alone is the key: the same text at another level is dropped
    // too.
    std::lock_guard lock(log_once_mutex());
    if (!log_once_seen().insert(text).second) return;
  }
  debug_at_errlvl_from(0, level, text);
}

__attribute__((noinline)) void report_at_errlvl(const std::string& text, ErrorLevel level,
                                                const char* context) {
  // With context "Draw", error_context "Textbox 5" and text "bad", the result is "Textbox 5: Draw:
  // bad".
  std::string s = context ? std::string(context) + ": " + text : text;
  if (!error_context.empty()) s = error_context + ": " + s;
  if (g_hooks.inside_interpreter()) {
    // The command name goes in front of everything, error_context included, and only when the
    // caller gave no context.
    if (!context) s = g_hooks.interpreter_context_name() + s;
    g_hooks.scripterr(s, level);
    return;
  }
  int n = static_cast<int>(level);
  // A message that may not be shown is still logged. With the default hook, level 5 ends here and
  // level 7 gets its screen.
  if (!g_hooks.show_error_of_level(level)) {
    debug(s);
  } else if (n <= 1) {
    log_message(s);
  } else if (n <= 3) {
    debug_and_notify("Warning:  (Hidden in Release Mode)\n" + s);
  } else if (n <= 5) {
    debug_and_notify("Error:  (Hidden in Release Mode)\n" + s);
  } else if (n <= 7) {
    // Both screens take a site inside this routine, so ESC on one of them
    // silences every later one raised through here.
    showerror_at_caller(s, false, false);
  } else {
    report_engine_bug(s);
  }
  keep_call_site();
}

bool check_arg_in_range(int value, int min, int max, const std::string& what, const char* context,
                        ErrorLevel level) {
  // Both bounds are inclusive. Value 12 in the range 0 to 9 with what = "slot" reports "invalid
  // slot 12".
  if (min <= value && value <= max) return true;
  report_at_errlvl("invalid " + what + " " + std::to_string(value), level, context);
  return false;
}

std::string lookup_caption(const BoundedArray<std::string>& captions, int index, const std::string& what) {
  if (captions.holds(index)) return captions[index];
  return "Invalid " + what + " " + std::to_string(index);
}
