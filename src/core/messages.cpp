#include "core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
MessageSink g_sink = nullptr;
void* g_sink_context = nullptr;
}  // namespace

void set_message_sink(MessageSink sink, void* context) {
  g_sink = sink;
  g_sink_context = context;
}

void debug_at_errlvl_from(CallSite, ErrorLevel level, const std::string& text) {
  int n = static_cast<int>(level);
  if (n < 1 || n > 11) return;
  if (g_sink) {
    g_sink(g_sink_context, level, text);
    return;
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  if (n >= static_cast<int>(ErrorLevel::FatalError)) std::exit(1);
}

__attribute__((noinline)) void debug_at_errlvl(ErrorLevel level, const std::string& text) {
  debug_at_errlvl_from(reinterpret_cast<CallSite>(__builtin_return_address(0)), level, text);
}

void report_source_error(ErrorLevel level, const char* source_file, int line, const char* format, ...) {
  char buf[255];
  int used = 0;
  if (source_file) used = std::snprintf(buf, sizeof buf, "On line %d in %s: ", line, source_file);
  if (used < 0) used = 0;
  if (used < static_cast<int>(sizeof buf)) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf + used, sizeof buf - used, format, args);
    va_end(args);
  }
  debug_at_errlvl(level, buf);
}
