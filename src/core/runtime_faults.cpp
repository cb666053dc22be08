#include "core/runtime_faults.h"

#include <cstdio>

#include "core/messages.h"
#include "platform/os/exit_hook.h"

namespace {

constexpr const char* kKindNames[18] = {
    "",
    "illegal function call",
    "file not found",
    "file I/O error",
    "out of memory",
    // The two control-flow faults the platform reports: a jump to an
    // unknown label, a return with nothing to return to.
    "bad label jump",
    "out of bounds array access",
    "null pointer access",
    "no privileges",
    "\"interrupted\" signal",
    "\"illegal instruction\" signal",
    "\"floating point error\" signal",
    "\"segmentation violation\" signal",
    "\"termination request\" signal",
    "\"abnormal termination\" signal",
    "\"quit request\" signal",
    "return without call",
    "end of file",
};

bool g_installed = false;
ExitHook g_previous = nullptr;

}  // namespace

const char* runtime_fault_kind_name(int kind) { return kind >= 0 && kind <= 17 ? kKindNames[kind] : ""; }

std::string runtime_fault_text(int kind, int line, const std::string& module, const std::string& routine) {
  char buf[1024];
  int used = std::snprintf(buf, sizeof buf, "Aborting due to runtime error %d", kind);
  auto add = [&](const char* format, const char* a, const char* b, const char* c) {
    if (used < 0 || used >= static_cast<int>(sizeof buf)) return;
    int n = std::snprintf(buf + used, sizeof buf - used, format, a, b, c);
    if (n > 0) used += n;
  };
  if (kind >= 0 && kind <= 17) add(" (%s)", kKindNames[kind], "", "");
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
