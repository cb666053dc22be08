/*
 * Keeps one process-wide exit hook and one fault text for it in globals. The first set_exit_hook
 * call registers run_exit_hook with atexit, and the runner looks up the hook only when it runs, so
 * the one installed last is called. That hook reaches older ones only by calling the pointer
 * set_exit_hook returned to its installer.
 */
#include "os/exit_hook.h"

#include <cstdlib>

namespace {

ExitHook g_hook = nullptr;
bool g_registered = false;
std::string g_pending;
// Kept apart from the text, so an empty message still counts as pending.
bool g_has_pending = false;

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

}  // namespace

const char* runtime_fault_kind_name(int kind) { return kind >= 0 && kind <= 17 ? kKindNames[kind] : ""; }

ExitHook set_exit_hook(ExitHook hook) {
  // atexit runs a function once per registration, so a second one would call the hook twice.
  if (!g_registered) {
    g_registered = true;
    std::atexit(run_exit_hook);
  }
  ExitHook previous = g_hook;
  g_hook = hook;
  return previous;
}

ExitHook exit_hook() { return g_hook; }

void run_exit_hook() {
  if (g_hook) g_hook();
}

void set_pending_fault(const std::string& text) {
  g_pending = text;
  g_has_pending = true;
}

bool fault_pending() { return g_has_pending; }

std::string take_pending_fault() {
  std::string text = std::move(g_pending);
  g_pending.clear();
  g_has_pending = false;
  return text;
}

// The atexit registration and g_registered stay, so a later set_exit_hook does not register again.
void reset_exit_hook() {
  g_hook = nullptr;
  g_pending.clear();
  g_has_pending = false;
}
