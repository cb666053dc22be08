/*
 * Runs process start-up through a table of function pointers. util_startup calls whatever the
 * table holds at that moment, so a replacement has to be written through the reference from
 * util_startup_steps beforehand.
 */
#include "core/util_startup.h"

#include "core/debuglog.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/runtime_faults.h"
#include "os/crash.h"
#include "os/files.h"

std::string exe_base_name;

namespace {

const UtilStartupSteps kDefaultSteps = {
    debug_hook,
    set_user_locale,
    init_os_dynamic_procs,
    install_runtime_fault_hook,
    init_crash_handler,
    set_fpu_double_precision,
    seed_random,
};

// A changeable copy; kDefaultSteps stays untouched so that the reset can restore it.
UtilStartupSteps g_steps = kDefaultSteps;

}  // namespace

UtilStartupSteps& util_startup_steps() { return g_steps; }
void reset_util_startup() {
  g_steps = kDefaultSteps;
  exe_base_name.clear();
}

void util_startup(const std::string& program_path) {
  g_steps.debug_hook("main() started...");
  g_steps.set_user_locale();
  g_steps.init_os_dynamic_procs();
  g_steps.install_runtime_fault_hook();
  exe_base_name = strip_extension(filename_of_path(program_path));
  g_steps.init_crash_handler();
  g_steps.set_fpu_double_precision();
  g_steps.seed_random(log_clock_seconds() * 1e9);
}
