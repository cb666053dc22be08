// The ground floor reports its failures through this hook; the core fills it
// at start-up. Until then messages go to standard error.
#pragma once

#include <string>

// level: the message level number (1 to 11) the core gives it.
using OsLogHook = void (*)(int level, const std::string& text);
void set_os_log_hook(OsLogHook hook);
void os_log(int level, const std::string& text);

// The levels this floor uses, numbered as the core's message levels.
constexpr int OS_LOG_LINE = 1;    // a plain log line
constexpr int OS_DEBUG_LINE = 3;  // a debug line, counted as an error
constexpr int OS_ERROR_LINE = 5;  // logged with the "Error: " prefix
// Not a message level: a plain line from start-up code that runs before the
// log file exists. It is kept for the head of the first log and written
// nowhere yet, so an older log left in the folder is not touched.
constexpr int OS_STARTUP_LINE = -1;

// The text of an errno value.
std::string os_error_text(int err);
