// What the loading and reporting side of the script engine asks of the
// interpreter, the profiler, the error dialog and the prompts, which are
// built beside or above it. A null entry means the default given with it.
#pragma once

#include <cstdint>
#include <string>

// What an error report needs of one scrat entry.
struct ScriptFrameView {
  std::int32_t id = 0;
  // Negative for a suspended fibre.
  std::int32_t state = 0;
  // Word offset of the current node.
  std::int32_t ptr = 0;
};

struct ScriptEngineHooks {
  // Default: false.
  bool (*inside_interpreter)() = nullptr;
  // Index of the top instance. Default: -1, none.
  std::int32_t (*nowscript)() = nullptr;
  // Entry index of scrat, 0..nowscript. Default: all zero.
  ScriptFrameView (*script_frame)(std::int32_t index) = nullptr;
  // The id of the command node being executed, or -1 when the current node
  // is not a command. Default: -1.
  std::int32_t (*current_command_id)() = nullptr;
  // Default: nothing.
  void (*kill_all_scripts)() = nullptr;
  // Default: false.
  bool (*profiling_on)() = nullptr;
  // The profiling report. Default: nothing.
  void (*print_script_profiling)() = nullptr;
  // The modal error dialog, for an error that is to be shown. Default:
  // nothing.
  void (*script_error_dialog)(const std::string& message, std::int32_t level) = nullptr;
  // Choice 0 or 1 of a two-choice prompt. Default: 0, as if the first
  // choice were taken.
  std::int32_t (*two_choice_prompt)(const std::string& text, const std::string& first,
                                    const std::string& second) = nullptr;
};
void set_script_engine_hooks(const ScriptEngineHooks& hooks);
const ScriptEngineHooks& script_engine_hooks();
void reset_script_engine_hooks();
