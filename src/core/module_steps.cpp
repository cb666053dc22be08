// The core module's start-up and shut-down slots that higher subsystems fill.
#include "core/util_startup.h"

#include "core/debuglog.h"
#include "core/messages.h"
#include "os/crash.h"

namespace {

void tell_crash_handler(const char* path) {
  if (path)
    set_crash_report_file(path);
  else
    set_default_crash_report_file();
}

constexpr int kStartupSteps = static_cast<int>(CoreStartupStep::Count);
constexpr int kShutdownSteps = static_cast<int>(CoreShutdownStep::Count);
ModuleStepHook g_startup[kStartupSteps] = {};
ModuleStepHook g_shutdown[kShutdownSteps] = {};

}  // namespace

void set_core_startup_hook(CoreStartupStep step, ModuleStepHook hook) {
  int i = static_cast<int>(step);
  if (i >= 0 && i < kStartupSteps) g_startup[i] = hook;
}

void set_core_shutdown_hook(CoreShutdownStep step, ModuleStepHook hook) {
  int i = static_cast<int>(step);
  if (i >= 0 && i < kShutdownSteps) g_shutdown[i] = hook;
}

void core_module_startup() {
  set_log_start_time(log_clock_seconds());
  // The ground floor reports through the dispatcher from here on, and a
  // crash report goes to the end of the log that is being written.
  install_os_log_hook();
  set_crash_report_file_hook(tell_crash_handler);
  for (ModuleStepHook hook : g_startup)
    if (hook) hook();
}

void core_module_shutdown() {
  for (ModuleStepHook hook : g_shutdown)
    if (hook) hook();
}

void reset_core_module_hooks() {
  for (ModuleStepHook& hook : g_startup) hook = nullptr;
  for (ModuleStepHook& hook : g_shutdown) hook = nullptr;
}
