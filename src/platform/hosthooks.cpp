/*
 * Keeps the one table of host hooks that the backends call through. It starts as the defaults, and
 * setting it completes a copy before storing it.
 */
#include "platform/hosthooks.h"

#include "core/hook_tables.h"
#include "platform/clipboard.h"

namespace {

bool default_running_under_editor() { return false; }

constexpr BackendHostHooks kDefaultHooks{default_running_under_editor, clipboard_get_text,
                                         clipboard_set_text};
BackendHostHooks g_hooks = kDefaultHooks;

}  // namespace

void set_backend_host_hooks(const BackendHostHooks& hooks) {
  BackendHostHooks h = hooks;
  // Empty entries are filled in the local copy, so the caller's table stays as it was.
  hooks::fill_defaults(h, kDefaultHooks, &BackendHostHooks::running_under_editor,
                       &BackendHostHooks::clipboard_get_text,
                       &BackendHostHooks::clipboard_set_text);
  g_hooks = h;
}

const BackendHostHooks& backend_host_hooks() { return g_hooks; }
void reset_backend_host_hooks() { g_hooks = kDefaultHooks; }
