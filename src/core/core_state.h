// The core's state as a whole: one routine puts every module of the library
// back to its state at program start.
#pragma once

// Messages and their hooks, the debug log, configuration, the file layer and
// the file faults, the created folders and the run's temporary folder,
// program_dir and start_dir, the random generator, the integer stack, the
// start-up steps and module hooks, and the time and game-data hooks. Two
// things stay: a message sink, which belongs to the scope that installed it,
// and files still held open by their callers. The ground floor has a reset
// of its own (os/os_state.h).
void reset_core_state();
