#include "platform/hosthooks.h"

#include <unistd.h>

#include <cstdio>

#include "core/hooks.h"
#include "core/messages.h"

namespace {

bool default_running_under_editor() { return false; }

void default_print_message_and_exit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
  message_hooks().cleanup_and_terminate(false, 0);
  _exit(0);
}

std::int32_t default_multiple_choice_menu(const std::string&, const std::vector<std::string>&, std::int32_t,
                                          std::int32_t escval) {
  return escval;
}

constexpr BackendHostHooks kDefaultHooks{default_running_under_editor, default_print_message_and_exit,
                                         default_multiple_choice_menu};
BackendHostHooks g_hooks = kDefaultHooks;

}  // namespace

void set_backend_host_hooks(const BackendHostHooks& hooks) {
  BackendHostHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &BackendHostHooks::running_under_editor,
                       &BackendHostHooks::print_message_and_exit, &BackendHostHooks::multiple_choice_menu);
  g_hooks = h;
}

const BackendHostHooks& backend_host_hooks() { return g_hooks; }
void reset_backend_host_hooks() { g_hooks = kDefaultHooks; }
