/*
 * Keeps one replaceable routine to run at exit, and one fault text that is handed out once and
 * then forgotten.
 */
#include "platform/os/exit_hook.h"

#include <cstdlib>

namespace {

ExitHook g_hook = nullptr;
bool g_registered = false;
std::string g_pending;
// A separate flag, so that an empty text still counts as a pending fault.
bool g_has_pending = false;

}  // namespace

ExitHook set_exit_hook(ExitHook hook) {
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

// g_registered stays set because an atexit registration cannot be undone.
void reset_exit_hook() {
  g_hook = nullptr;
  g_pending.clear();
  g_has_pending = false;
}
