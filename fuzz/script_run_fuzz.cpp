// Compiled scripts on arbitrary bytes, loaded and run. The input starts with
// a 16-bit length n; the next n bytes become script 1's .qsz and the rest
// script 2's. Script 1 starts as a fibre, script 2 as a second fibre on top
// with three arguments; then up to eight ticks run, with a budget of
// stuck-script checks and of time after which every script is killed, as the
// stuck-script check would. Whatever the code, the int stack stays under its cap, and once the
// scripts end no instance and no stacked int is left. At every stop (each
// stuck-script check and each tick's end) the position text of every
// instance is read back from the stack.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/filesys.h"
#include "fuzz_files.h"
#include "gamedata/session.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "script/run_hooks.h"
#include "script/script_state.h"
#include "script/scripttree.h"

namespace {

using fuzzfiles::check;

int g_passes = 0;
std::chrono::steady_clock::time_point g_start;

void read_positions() {
  for (std::int32_t i = -1; i <= nowscript(); ++i) check(script_tree_text(i, -1).size() < (std::size_t{1} << 24));
}

bool budget() {
  read_positions();
  if (++g_passes < 4000 && std::chrono::steady_clock::now() - g_start < std::chrono::milliseconds(500)) return false;
  kill_all_scripts();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  static bool made = [&] {
    makedir(dir.file("tmp"));
    // MVL_FUZZ_VERBOSE=1 prints every message, to see what an input does.
    if (std::getenv("MVL_FUZZ_VERBOSE"))
      set_message_sink([](void*, ErrorLevel, const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); },
                       nullptr);
    return true;
  }();
  (void)made;
  reset_script_state();
  ScriptRunHooks h;
  h.script_interrupt = budget;
  set_script_run_hooks(h);
  g_passes = 0;
  g_start = std::chrono::steady_clock::now();
  game_session().working_folder = dir.file("game");
  set_tmpdir_path(dir.file("tmp/"));
  std::size_t first = std::size_t(data[0]) | std::size_t(data[1]) << 8;
  if (first > size - 2) first = size - 2;
  dir.write(dir.file("tmp/1.qsz"), data + 2, first);
  dir.write(dir.file("tmp/2.qsz"), data + 2 + first, size - 2 - first);
  trigger_script(1, 0, false, "fuzz", "", 0);
  trigger_script(2, 3, false, "fuzz", "", 0);
  for (std::int32_t i = 0; i < 3; ++i) TRIGGER_SCRIPT_ARG(i, 7 - i, "");
  for (int tick = 0; tick < 8 && (tick == 0 || nowscript() >= 0); ++tick) {
    run_queued_scripts();
    interpret_scripts();
    check(script_stack_depth() <= (1 << 22));
    read_positions();
    check(nowscript() >= -1 && nowscript() <= kMaxScriptIndex);
  }
  kill_all_scripts();
  check(nowscript() == -1 && script_stack_depth() == 0);
  reset_script_state();
  return 0;
}
