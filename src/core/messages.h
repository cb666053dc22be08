// Message levels: every message the program produces about itself goes
// through one dispatcher with a level that decides what happens to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bounded_array.h"

enum class ErrorLevel : int {
  LogOnly = 1,
  LogAndPopup = 2,
  DebugLine = 3,
  DebugAndPopup = 4,
  ErrorLine = 5,
  BugLine = 6,
  ErrorScreen = 7,
  BugScreen = 8,
  FatalError = 9,
  FatalBug = 10,
  Die = 11,
};

// An opaque identifier of the place in the code that raised a message;
// 0 means unknown.
using CallSite = std::uintptr_t;

// The dispatcher:
//   1 log_message(text)            2 the same, then a notification
//   3 debug(text)                  4 debug_and_notify(text)
//   5 debug("Error: " + text)      6 debug("(BUG) " + text)
//   7/8 error/bug screen           9/10 fatal error/bug screen: ends
//   11 "DIE: " + text to standard output and the log, a crash report when
//      none was sent, then the orderly end with exit code 1
// Any other level does nothing.
void debug_at_errlvl_from(CallSite site, ErrorLevel level, const std::string& text);
// Takes its caller's return address as the call site.
void debug_at_errlvl(ErrorLevel level, const std::string& text);

// printf-style report; with a source file, prefixed "On line %d in %s: ".
// At most 254 characters. All its messages share one call site.
void report_source_error(ErrorLevel level, const char* source_file, int line,
                         const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Screens at the caller's return address as site.
void report_engine_bug(const std::string& text);
void showerror_at_caller(const std::string& text, bool fatal, bool bug);
void fatal_error(const std::string& text);
void fatal_bug(const std::string& text);
// debug(text), then notification(text + "\nPress any key...").
void debug_and_notify(const std::string& text);
// Dispatches a text (site 0) only the first time it is seen in this run.
void log_once_at_errlvl(ErrorLevel level, const std::string& text);

// Set by game code while it works on something it can name ("Textbox 5");
// report_at_errlvl puts it in front of every message.
extern std::string error_context;

// Reports with the context (nullptr for none) and error_context in front;
// hands the message to the script engine while a script runs; otherwise
// obeys the game's release mode (show_error_of_level).
void report_at_errlvl(const std::string& text, ErrorLevel level, const char* context = nullptr);
// True when min <= value <= max; otherwise reports
// "invalid " + what + " " + value through report_at_errlvl.
bool check_arg_in_range(int value, int min, int max, const std::string& what,
                        const char* context, ErrorLevel level);
// captions holds the entries first_index, first_index + 1, ...; the entry at
// index, else "Invalid " + what + " " + index. Reports nothing.
std::string lookup_caption(const BoundedArray<std::string>& captions, int index,
                           const std::string& what);

// What the dispatcher calls in the subsystems built above it. A null entry
// means the default given with it.
struct MessageHooks {
  // The error screen. Default: the text to standard error and debug(text);
  // a fatal one then ends through cleanup_and_terminate(false, 1).
  void (*showerror)(CallSite site, const std::string& text, bool fatal, bool bug) = nullptr;
  // The popup; returns the key that closed it. Default: nothing, 0.
  int (*notification)(const std::string& text) = nullptr;
  // Whether a crash report was sent in this run. Default: false.
  bool (*crash_report_sent)() = nullptr;
  // Asks the crash reporter for a report. Default: none loaded, false.
  bool (*crash_reporter)(const std::string& text) = nullptr;
  // The orderly end; must not return. Default: end_debug when the code is
  // 0, flush the standard streams, _exit(code).
  void (*cleanup_and_terminate)(bool fade, int exit_code) = nullptr;
  // Default: no script is being interpreted.
  bool (*inside_interpreter)() = nullptr;
  // The running script command's name + ": ". Default: "".
  std::string (*interpreter_context_name)() = nullptr;
  // Reports a script error. Default: debug(text).
  void (*scripterr)(const std::string& text, ErrorLevel level) = nullptr;
  // Whether a popup or screen of this level is shown. Default: level 6 and
  // above, as for a game whose general-data word 205 is 0: with no game
  // loaded the general data is all zero, which is release mode.
  bool (*show_error_of_level)(ErrorLevel level) = nullptr;
};
// Replaces all hooks; fill one with: h = message_hooks(); h.x = ...; set.
void set_message_hooks(const MessageHooks& hooks);
// The hooks in force, defaults filled in.
MessageHooks message_hooks();

// Routes the ground floor's os_log into the dispatcher (site 0); its
// start-up lines (OS_STARTUP_LINE) go to the start-up buffer only.
void install_os_log_hook();

// Default hooks, empty error_context and log-once list (for tests).
void reset_messages();

// Test seam: while a sink is installed, every message is handed to it with
// its level and the text as the caller passed it, and nothing is logged,
// shown or ended. Installing nullptr removes it.
using MessageSink = void (*)(void* context, ErrorLevel level, const std::string& text);
void set_message_sink(MessageSink sink, void* context);
// Hands the message to the installed sink; false when there is none. The
// log and the screen entries call it first, so that direct calls of debug(),
// log_message() and the screen entries reach the sink too.
bool deliver_to_message_sink(ErrorLevel level, const std::string& text);
