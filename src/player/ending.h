// Quitting a game and the program's orderly end.
#pragma once

#include <cstdint>

// Releases the game that was played: its slices, maps, scripts, sounds and
// cached data, then the stale temporary folders of other runs. A game that
// came from the command line or the program's own name ends the program;
// one chosen in the browser, or a pending switch to another game, empties
// tmpdir for the next one and returns to the outer loop.
void quit_current_game();

// Logs "Cleaning up and terminating " + status, fades out when asked,
// releases the script engine, music, tmpdir and the graphics library, logs
// "End." and ends the process with the status.
[[noreturn]] void cleanup_and_terminate(bool fade, std::int32_t status);

// The last step: at status 0 an error-free debug log is deleted; lazily
// closed files are closed and the process exits through std::exit, so that
// static destructors and LeakSanitizer run.
[[noreturn]] void end_program(std::int32_t status);

// Saves a changed window mode while a game is loaded, then ends with 0.
[[noreturn]] void exit_program(bool fade);

// The graphics library's request to end (the window closed, the emergency
// keys): 0 is an ordinary exit, any other code ends with that status.
[[noreturn]] void exit_program_with_code(std::int32_t code);

// cleanup_and_terminate's release of the script engine: every script is
// killed and its cached code dropped before the interpreter's own integer
// stack is freed, then the process-wide integer stack is released.
void free_script_stacks();
