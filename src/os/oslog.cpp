#include "os/oslog.h"

#include <cstdio>
#include <cstring>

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

std::string os_error_text(int err) {
  char buf[256];
  // The GNU strerror_r may return a static text instead of filling buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  return text ? text : "";
}
