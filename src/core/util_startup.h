// Process start-up of the utility layer: what main runs before anything
// else, and the start-up and shut-down steps of the core module.
#pragma once

#include <string>

// The program file's name without folder and extension; set by util_startup.
extern std::string exe_base_name;

// Runs the start-up steps in order: the "main() started..." milestone, the
// user's locale, the operating-system procedures, the runtime-fault hook,
// exe_base_name from program_path (argument 0), the crash handler, the
// floating-point precision and the seeding of the random generator.
void util_startup(const std::string& program_path);

// The user's locale for every category, except that numbers stay in the "C"
// form: texts the program writes and reads back never depend on the locale.
void set_user_locale();
// 53-bit x87 precision; x86-64 does its double arithmetic in SSE, so this is
// only work on a 32-bit x86 build.
void set_fpu_double_precision();

// Every step util_startup takes, as hooks. The defaults are the real
// routines; a test replaces them to watch the order.
struct UtilStartupSteps {
  void (*debug_hook)(const std::string& text);
  void (*set_user_locale)();
  void (*init_os_dynamic_procs)();
  bool (*install_runtime_fault_hook)();
  bool (*init_crash_handler)();
  void (*set_fpu_double_precision)();
  void (*seed_random)(double seed);
};
UtilStartupSteps& util_startup_steps();
// The default steps, exe_base_name empty.
void reset_util_startup();

// ---- Module start-up and shut-down of the core module ----------------------

// Parts of the core module's start-up that belong to subsystems built above
// the core register themselves here; each slot does nothing until filled.
// The order of the enumerators is the order the steps run in.
enum class CoreStartupStep {
  ElementTypeTables,     // "TagRangeCheck", "TileMap ptr", "TilesetData ptr"
  MasterPalette,
  UiColours,             // the UI colour table and the box-style table
  GeneralData,
  SpriteTypeTable,
  GlobalReloadDocument,  // with its unnamed root node
  GfxioStateStack,
  Count
};
enum class CoreShutdownStep {
  GfxioStateStack,
  HeroTagTable,
  SpriteTypeTable,
  GlobalReloadDocument,  // reports and frees the nodes still in it
  Count
};
using ModuleStepHook = void (*)();
void set_core_startup_hook(CoreStartupStep step, ModuleStepHook hook);
void set_core_shutdown_hook(CoreShutdownStep step, ModuleStepHook hook);
// Takes the log's start time, routes the ground floor's messages into the
// dispatcher, has the debug log tell the crash handler where reports go,
// then runs the start-up hooks in order. The program's main
// routine calls it first, before util_startup.
void core_module_startup();
// The shut-down hooks in order; main registers it to run at exit.
void core_module_shutdown();
void reset_core_module_hooks();

// ---- The HTTP client's boundary ---------------------------------------------

// The multipart boundary text of the HTTP client.
extern std::string multipart_boundary;
// The HTTP client's module start-up step: one random number in [0, 1) in the
// "double" element type's text form. Drawn from the system's random source,
// not the seeded generator, so no two runs share a boundary.
void init_multipart_boundary();
void reset_multipart_boundary();
