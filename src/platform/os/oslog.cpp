/*
 * Passes messages to the installed hook, or prints them to stderr without their level.
 */
#include "platform/os/oslog.h"

#include <cstdio>

namespace {
OsLogHook g_hook = nullptr;
}

void set_os_log_hook(OsLogHook hook) { g_hook = hook; }

void os_log(int level, const std::string& text) {
  if (g_hook)
    g_hook(level, text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}
