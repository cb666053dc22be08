// What the interpreter, the fibres and the waits ask of the parts of the
// program built after them: the script debugger, the stuck-script check,
// profiling and the trigger log, and the game state the waits read. A null
// slot means the default given with it.
#pragma once

#include <cstdint>
#include <ctime>

struct ScriptRunHooks {
  // The stuck-script check, run at every interrupt_every-th loop pass (the
  // interpreter counts the passes on across loops and scripts) and every
  // 65536 steps of the walk; true when it stopped the script. Default:
  // false.
  bool (*script_interrupt)() = nullptr;
  // At least 1. Default: 1.
  std::int32_t interrupt_every = 1;
  // The debugger's break check: reason 1 before a decision step, 2 after a
  // built-in command has finished, 5 when a for loop begins another pass.
  // Default: nothing.
  void (*check_script_breakpoint)(std::int32_t reason) = nullptr;
  // Whether profiling runs. Default: off.
  bool (*profiling_on)() = nullptr;
  // Whether the trigger log is written. Default: off.
  bool (*script_log_on)() = nullptr;

  // Waits on the game: whether hero rank 0-3 still walks or follows a path,
  // whether NPCs walk or path, the NPC of a reference still exists and
  // walks. Default: none walking, every NPC gone.
  bool (*hero_walking)(std::int32_t rank) = nullptr;
  bool (*any_npc_walking)() = nullptr;
  bool (*any_npc_pathing)() = nullptr;
  // -1 no such NPC, 0 standing, 1 walking or pathing.
  std::int32_t (*npc_walking)(std::int32_t reference) = nullptr;
  // The map in play. Default: 0, unchanged.
  std::int32_t (*current_map)() = nullptr;
  // Whether a text box shows. Default: no box.
  bool (*textbox_showing)() = nullptr;
  // The result of the last battle. Default: 0.
  std::int32_t (*last_battle_result)() = nullptr;
  // The key and slice wait rows (waitforkey 9, waitforscancode 244,
  // waitforslice 508, waitfordissolve 575): the value to end with, or -1 to
  // keep waiting. Default: end with 0.
  std::int32_t (*key_wait)(std::int32_t command, std::int32_t code) = nullptr;
  std::int32_t (*slice_wait)(std::int32_t command, std::int32_t handle) = nullptr;
  // The on-key trigger's inputs: whether a key (or counted click) is down.
  // Default: none.
  bool (*any_key_down)() = nullptr;
  // Map data word 15 (the map's on-key script). Default: 0.
  std::int32_t (*map_onkey_script)() = nullptr;
  // The local date and time. Default: the system's.
  std::tm (*local_time)() = nullptr;
  // The timer in seconds. Default: the graphics library's clock.
  double (*timer_seconds)() = nullptr;
};

void set_script_run_hooks(const ScriptRunHooks& hooks);
const ScriptRunHooks& script_run_hooks();
// Whether a caller filled check_script_breakpoint with its own routine (the
// walk skips the call otherwise, and only then runs pre-decoded code).
bool script_breakpoint_hook_set();
void reset_script_run_hooks();
