/*
 * Starts children with posix_spawn, watches them with waitpid and reaps them. The public open
 * functions differ only in the arguments they pass to spawn, while waiting and killing both go
 * through wait_for_end and reap, which record the end in the ProcessHandle. Once ended is set, the
 * pid is neither waited for nor signalled again. A handle released early leaves its pid to a
 * detached thread or, failing that, to g_unreaped, which the next spawn sweeps.
 */
#include "os/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include "os/oslog.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Children released while still running; reaped by a waiting thread, or
// here when no thread could be started.
std::vector<pid_t> g_unreaped;

// For log text only: nothing is quoted, so {"a b"} and {"a", "b"} both give "a b".
std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) {
    if (!out.empty()) out += ' ';
    out += a;
  }
  return out;
}

void sweep_unreaped() {
  // waitpid gives 0 only while the child still runs; a reaped child and a pid that can't be waited
  // for both leave the list.
  std::erase_if(g_unreaped, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void* reaper_thread(void* arg) {
  // The pid travels inside the pointer value itself, so there is nothing to allocate or free.
  pid_t pid = static_cast<pid_t>(reinterpret_cast<std::intptr_t>(arg));
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  return nullptr;
}

void reap_in_background(pid_t pid) {
  // Non-zero means that this call has just reaped the child or that there is none to wait for;
  // neither needs a thread.
  if (waitpid(pid, nullptr, WNOHANG) != 0) return;
  pthread_attr_t attr;
  pthread_t thread;
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    // Nobody joins this thread, so it must be detached to release its own resources; it only
    // waits, so a small stack is enough.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, 64 * 1024);
    started = pthread_create(&thread, &attr, reaper_thread,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(pid))) == 0;
    pthread_attr_destroy(&attr);
  }
  if (!started) g_unreaped.push_back(pid);
}

// 1 when the child has ended (and is reaped), 0 when it still runs, -1 when
// waitpid failed (errno kept).
int reap(ProcessHandle* p, int options) {
  // A second waitpid on a reaped pid would fail or meet an unrelated child, so the recorded end
  // answers instead.
  if (p->ended) return 1;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(p->pid, &status, options);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (r == 0) return 0;
  p->ended = true;
  // Signal 11 gives 139. Signal 9 gives 137 when it came from elsewhere, but 1 when killed is set.
  if (WIFEXITED(status))
    p->exit_code = WEXITSTATUS(status);
  else if (WIFSIGNALED(status) && p->killed && WTERMSIG(status) == SIGKILL)
    p->exit_code = 1;  // as a terminated Windows process reports
  else if (WIFSIGNALED(status))
    p->exit_code = 128 + WTERMSIG(status);
  return 1;
}

// As reap, polling until the child ends or timeout_ms have passed.
int wait_for_end(ProcessHandle* p, int timeout_ms) {
  // A zero or negative time-out makes the deadline now: the child is looked at once and there is
  // no sleep.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  std::chrono::microseconds pause(200);
  for (;;) {
    // Looking before testing the deadline means that an end during the last sleep is still
    // noticed.
    int r = reap(p, WNOHANG);
    if (r != 0) return r;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return 0;
    // The pause doubles from 200 microseconds (400, 800, up to 6400) and then stays at 10000; it
    // is cut to the time left so that the last sleep aims at the deadline.
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

// spawn only tells Shared from the rest: for Hidden and Redirected alike, the descriptors decide
// where output goes, and input is the null device.
enum class Streams { Shared, Hidden, Redirected };

// rc carries the first error through the whole set-up: each step runs only while it is 0, and the
// two have_ flags tell which objects need destroying at the end.
ProcessHandle* spawn(const std::string& program, const std::vector<std::string>& args, bool search,
                     Streams streams, int stdout_fd, int stderr_fd) {
  sweep_unreaped();
  ProcessHandle* handle = new (std::nothrow) ProcessHandle;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  int rc = handle ? 0 : ENOMEM;
  bool have_actions = false, have_attr = false;
  if (rc == 0) rc = posix_spawn_file_actions_init(&actions);
  have_actions = rc == 0;
  // The child carries out the actions in the order they are added, so a stderr_fd of 1 would mean
  // its already replaced standard output.
  if (rc == 0 && streams != Streams::Shared) {
    rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0)
      rc = stdout_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1)
                          : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (rc == 0)
      rc = stderr_fd >= 0 ? posix_spawn_file_actions_adddup2(&actions, stderr_fd, 2)
                          : posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  // Must come after the dup2 actions, since the descriptors they copy from may themselves be 3 or
  // higher.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (rc == 0) rc = posix_spawnattr_init(&attr);
  have_attr = have_actions && rc == 0;
  if (rc == 0) {
    // Signals the player ignores or blocks (SIGPIPE, say) must not reach
    // the child that way.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags posix_spawn ignores the mask and the default set stored above.
    rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  pid_t pid = 0;
  if (rc == 0)
    rc = search ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  if (have_attr) posix_spawnattr_destroy(&attr);
  if (have_actions) posix_spawn_file_actions_destroy(&actions);
  // The posix_spawn family returns its error instead of setting errno. errno is set last because
  // logging and delete may change it.
  if (rc != 0) {
    os_log(OS_DEBUG_LINE, "CreateProcess(" + program + ", " + joined(args) + ") failed: " + os_error_text(rc));
    delete handle;
    errno = rc;
    return nullptr;
  }
  handle->pid = pid;
  return handle;
}

}  // namespace

ProcessHandle* open_process(const std::string& program, const std::vector<std::string>& args, bool visible) {
  return spawn(program, args, true, visible ? Streams::Shared : Streams::Hidden, -1, -1);
}

ProcessHandle* open_console_process(const std::string& program, const std::vector<std::string>& args) {
  return spawn(program, args, false, Streams::Shared, -1, -1);
}

ProcessHandle* open_process_redirected(const std::string& program, const std::vector<std::string>& args,
                                       int stdout_fd, int stderr_fd) {
  return spawn(program, args, true, Streams::Redirected, stdout_fd, stderr_fd);
}

// False also covers a null process and a failed waitpid; only a recorded end writes to exit_code,
// so a caller can tell these apart by the value it put there before.
bool process_running(ProcessHandle* process, int* exit_code, int timeout_ms) {
  if (!process) return false;
  int r = wait_for_end(process, timeout_ms);
  if (r < 0) {
    os_log(OS_DEBUG_LINE, "process_running failed: " + os_error_text(errno));
    return false;
  }
  if (r == 0) return true;
  if (exit_code) *exit_code = process->exit_code;
  return false;
}

bool process_still_running(ProcessHandle* process, int timeout_ms) {
  return process_running(process, nullptr, timeout_ms);
}

void kill_process(ProcessHandle* process) {
  // Once reaped, the pid may already belong to another process.
  if (!process || process->ended) return;
  // killed is set only when the signal was sent, so that reap can report code 1 for this SIGKILL.
  if (kill(process->pid, SIGKILL) != 0)
    os_log(OS_DEBUG_LINE, "TerminateProcess failed: " + os_error_text(errno));
  else
    process->killed = true;
  int r = wait_for_end(process, 500);
  if (r != 1)
    os_log(OS_DEBUG_LINE,
           "couldn't wait for process to quit: " + std::to_string(r) + " " + (r < 0 ? os_error_text(errno) : ""));
}

int wait_or_kill_process(ProcessHandle*& process, int timeout_ms) {
  // Stays -1 when process_running returns false without storing a code.
  int exit_code = -1;
  if (process_running(process, &exit_code, timeout_ms)) {
    kill_process(process);
    exit_code = -2;
  }
  // If the killed child was not reaped within kill_process's wait, this leaves it to the
  // background.
  cleanup_process(process);
  return exit_code;
}

void cleanup_process(ProcessHandle*& process) {
  if (!process) return;
  if (!process->ended) reap_in_background(process->pid);
  delete process;
  process = nullptr;
}

std::uint32_t get_process_id() { return static_cast<std::uint32_t>(getpid()); }

std::string file_argument(const std::string& path) { return !path.empty() && path[0] == '-' ? "./" + path : path; }
