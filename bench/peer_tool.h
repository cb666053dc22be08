// Running a peer tool from a benchmark (an argument vector, no shell, its
// standard output sent to the null device) and measuring what it wrote.
// A tool is a whole process: its time holds the start-up, the loading and
// the exit that an in-process call of ours never pays. So that a ratio says
// which kind it is, the processes each side started are counted, and a
// benchmark can run our side as a whole process too: it runs this program
// again with "--bench-child=<name>", which main hands to the child's work
// (bench_child) before any set-up of its own.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// Processes started for the peer side and for ours, read by the ratio
// reporter after each benchmark.
inline long& peer_processes_started() {
  static long count = 0;
  return count;
}
inline long& own_processes_started() {
  static long count = 0;
  return count;
}

// True when it exited with 0. `path` is searched for in PATH unless it
// holds a slash.
inline bool spawn_and_wait(const char* path, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, path, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool run_peer_tool(std::vector<std::string> args) {
  peer_processes_started()++;
  const std::string tool = args[0];
  return spawn_and_wait(tool.c_str(), std::move(args));
}

// Our side as a whole process: this same program, started afresh.
inline bool run_own_process(const std::string& child, std::vector<std::string> args) {
  own_processes_started()++;
  args.insert(args.begin(), {"bench-child", "--bench-child=" + child});
  return spawn_and_wait("/proc/self/exe", std::move(args));
}

// The child's name when this process was started by run_own_process, or
// nullptr; its own arguments follow from argv[2].
inline const char* bench_child(int argc, char** argv) {
  constexpr const char* kFlag = "--bench-child=";
  if (argc < 2 || std::strncmp(argv[1], kFlag, std::strlen(kFlag)) != 0) return nullptr;
  return argv[1] + std::strlen(kFlag);
}

// Bytes in the file, -1 when there is none.
inline long file_size(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
