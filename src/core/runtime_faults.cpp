/*
 * Swaps a hook into the exit slot and remembers the one it displaced, so that a pending fault is
 * reported as a fatal bug and otherwise the displaced hook runs.
 */
#include "core/runtime_faults.h"

#include <cstdio>

#include "core/messages.h"
#include "os/exit_hook.h"

namespace {

bool g_installed = false;
ExitHook g_previous = nullptr;

}  // namespace

std::string runtime_fault_text(int kind, int line, const std::string& module, const std::string& routine) {
  char buf[1024];
  int used = std::snprintf(buf, sizeof buf, "Aborting due to runtime error %d", kind);
  auto add = [&](const char* format, const char* a, const char* b, const char* c) {
    // snprintf returns the untruncated length, so used can pass the buffer's end; later pieces are
    // then dropped.
    if (used < 0 || used >= static_cast<int>(sizeof buf)) return;
    int n = std::snprintf(buf + used, sizeof buf - used, format, a, b, c);
    if (n > 0) used += n;
  };
  if (kind >= 0 && kind <= 17) add(" (%s)", runtime_fault_kind_name(kind), "", "");
  if (line > 0) {
    std::string at = " at line " + std::to_string(line);
    add("%s", at.c_str(), "", "");
  }
  const char* word = line > 0 ? "of" : "in";
  if (!module.empty()) {
    if (!routine.empty())
      add(" %s %s::%s()", word, module.c_str(), routine.c_str());
    else
      add(" %s %s()", word, module.c_str(), "");
  }
  return buf;
}

bool install_runtime_fault_hook() {
  // Saving the hook as its own predecessor would make it chain to itself.
  if (g_installed && exit_hook() == runtime_fault_hook) return true;
  g_previous = set_exit_hook(runtime_fault_hook);
  g_installed = true;
  return true;
}

void remove_runtime_fault_hook() {
  if (g_installed && exit_hook() == runtime_fault_hook) set_exit_hook(g_previous);
  g_installed = false;
  g_previous = nullptr;
}

void runtime_fault_hook() {
  ExitHook previous = g_previous;
  // Restored before reporting, so an exit during the report doesn't enter this hook again.
  set_exit_hook(previous);
  g_installed = false;
  g_previous = nullptr;
  if (fault_pending()) {
    report_runtime_fault(take_pending_fault());
    return;
  }
  if (previous) previous();
}

void report_runtime_fault(const std::string& text) { fatal_bug(text); }

void reset_runtime_faults() {
  remove_runtime_fault_hook();
}
