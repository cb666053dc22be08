// Child processes: start a program with an argument vector (never through a
// shell), ask whether it still runs, wait with a time limit, kill it, and
// release it without leaving a zombie behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Owned by the caller through one pointer variable, null when there is no
// process. Allocated by the spawners, freed by cleanup_process.
struct ProcessHandle {
  pid_t pid = 0;
  bool ended = false;   // reaped: pid no longer names our child
  bool killed = false;  // kill_process sent it SIGKILL
  int exit_code = 0;    // valid once ended
};

// Starts program (searched for on PATH when it has no slash) with args as
// its arguments; argv[0] is program. Nothing but the standard streams is
// inherited. Not visible: the standard streams are the null device.
// Null when it could not be started, after logging why (errno tells it too).
ProcessHandle* open_process(const std::string& program, const std::vector<std::string>& args,
                            bool visible = true);
// The same, but program is a path used as it stands (no search) and the
// child shares the player's standard streams.
ProcessHandle* open_console_process(const std::string& program, const std::vector<std::string>& args);
// Hidden, with standard output and standard error going to the given open
// descriptors; -1 sends that stream to the null device.
ProcessHandle* open_process_redirected(const std::string& program, const std::vector<std::string>& args,
                                       int stdout_fd, int stderr_fd);

// Waits up to timeout_ms for the child to end. True while it still runs;
// once it has ended, its exit code is stored through exit_code (when given).
// A child that died from a signal has the code 128 + the signal number, one
// that kill_process ended has 1.
bool process_running(ProcessHandle* process, int* exit_code, int timeout_ms);
bool process_still_running(ProcessHandle* process, int timeout_ms);
// SIGKILL, then waits up to 500 ms for it to end.
void kill_process(ProcessHandle* process);
// The child's exit code, or -2 when it still ran after timeout_ms and was
// killed, or -1 when there is no process or its end could not be learnt.
// Cleans the variable up in every case.
int wait_or_kill_process(ProcessHandle*& process, int timeout_ms);
// Frees the record and nulls the variable; a child still running keeps
// running and is reaped in the background when it ends.
void cleanup_process(ProcessHandle*& process);
std::uint32_t get_process_id();

// A file name as an argument of another program: a name that begins with
// "-" gets "./" before it, so that no program takes it for an option (not
// every program knows "--").
std::string file_argument(const std::string& path);

// The names the core's callers use for the same operations.
inline ProcessHandle* start_process(const std::string& program, const std::vector<std::string>& args,
                                    bool show_window) {
  return open_process(program, args, show_window);
}
inline int wait_and_close_process(ProcessHandle*& process, int limit_ms) {
  return wait_or_kill_process(process, limit_ms);
}
