// The mouse of a headless run, from a text file: each line "tick x y
// buttons" puts the pointer on game-screen pixel (x, y) with those buttons
// held (bit 0 left, 1 right, 2 middle) from input sample number `tick` on
// (the first sample of the run is 0, the numbering of a key recording
// replayed from the start), until the next line. Ticks ascend.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MouseScriptLine {
  std::int32_t tick = 0, x = 0, y = 0, buttons = 0;
};

// The lines of the text; false, with no lines and an error naming the
// first bad line (1-based), when one is not four integers (tick 0 or more,
// buttons 0-65535) or does not come after the line before. Blank lines are
// skipped.
bool parse_mouse_script(const std::string& text, std::vector<MouseScriptLine>& lines, std::string& error);

// Reads the file (absolute) and keeps its lines for the run; on failure
// prints why and ends the program.
void load_mouse_script(const std::string& path);
// Sets the loaded lines into the in-memory backend as the input sampling
// goes: those of sample 0 now, each later one at the end of the sample
// before it (the sampling's last step, InputHooks::editor_lump_hook, whose
// earlier holder is still called). Nothing when none were loaded. Once the
// graphics library has started.
void install_mouse_script();
// The lines due by the sample about to be taken, applied in order.
void apply_mouse_script_tick();
// Forgets the lines and gives the sampling's slot back.
void reset_mouse_script_state();
