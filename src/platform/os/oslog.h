// The ground floor reports its failures through this hook; the core fills it
// at start-up. Until then messages go to standard error.
#pragma once

#include <string>

// level: the message level number (1 to 11) the core gives it.
using OsLogHook = void (*)(int level, const std::string& text);
void set_os_log_hook(OsLogHook hook);
void os_log(int level, const std::string& text);
