// One X server for a test program (Xvfb on a display number it picks
// itself), started before the first test when the tools the program needs
// are there; display() is "" when there is none, and tests skip.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/fixtures.h"
#include "platform/backend_test_util.h"

extern char** environ;

namespace xvfb_test {

class XvfbEnvironment : public ::testing::Environment {
 public:
  explicit XvfbEnvironment(std::vector<std::string> tools) : tools_(std::move(tools)) {}
  void SetUp() override {
    for (const std::string& tool : tools_)
      if (!testkit::have_tool(tool)) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                     "-noreset"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // Xvfb writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 10000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
  }
  static const std::string& display() { return display_; }

 private:
  std::vector<std::string> tools_;
  pid_t pid_ = 0;
  static inline std::string display_;
};

// A backend (gfx_sdl_setprocptrs, gfx_fb_setprocptrs) started in a window
// on that server at the zoom; the start-up's description, "" on success.
inline std::string start_window(std::int32_t (*fill)(BackendProcs&), std::int32_t zoom = 2) {
  unsetenv("SDL_VIDEODRIVER");
  backend_test::reset_through_platform();
  backend_test::install_backend(fill);
  backend_test::table().gfx_setoption("zoom", std::to_string(zoom).c_str());
  char info[512] = {};
  return backend_test::table().gfx_init(backend_terminate_callback, "icon", info, 511) ? "" : info;
}
// Closes it; the other tests of the program keep SDL's dummy video driver.
inline void stop_window() {
  backend_test::reset_through_platform();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace xvfb_test
