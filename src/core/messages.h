// Message levels: every message the program produces about itself goes
// through one dispatcher with a level that decides what happens to it.
#pragma once

#include <cstdint>
#include <string>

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

void debug_at_errlvl_from(CallSite site, ErrorLevel level, const std::string& text);
// Takes its caller's return address as the call site.
void debug_at_errlvl(ErrorLevel level, const std::string& text);

// printf-style report; with a source file, prefixed "On line %d in %s: ".
// At most 254 characters.
void report_source_error(ErrorLevel level, const char* source_file, int line,
                         const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Test seam: while a sink is installed, every message is handed to it with
// its level and the text as the caller passed it, and nothing is logged,
// shown or ended. Installing nullptr removes it.
using MessageSink = void (*)(void* context, ErrorLevel level, const std::string& text);
void set_message_sink(MessageSink sink, void* context);
