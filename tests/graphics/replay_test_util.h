// The fixture of the recording, replay and macro tests: the fake backend
// and clock, the module's slots filled, a temporary folder, and the python
// reader and writer of .mvlkeys files (header only: every test file is its
// own program).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "graphics/input/keyarrays.h"
#include "graphics/input/macros.h"
#include "graphics/input/replay.h"
#include "kit/fixtures.h"
#include "kit/temp_dir.h"

namespace replaytest {

class ReplayTest : public fakegfx::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    install_replay_hooks();
    install_macro_hooks();
    file = dir.file("run.mvlkeys");
  }

  // One tick of real input, recorded: these keys in these states, every
  // other key 0.
  void record_tick(const std::map<int, int>& keys, const std::string& text = "", int ms = 16) {
    InputState& real = real_input();
    std::fill(real.keyboard.keybits.begin(), real.keyboard.keybits.end(), 0);
    for (auto [key, state] : keys) real.keyboard.keybits[std::size_t(key)] = state;
    real.keyboard.text = text;
    real.elapsed_ms = ms;
    write_recorded_tick();
  }

  // The python reader's lines; none when it refused the file.
  std::vector<std::string> read_mvlkeys(const std::string& path) {
    testkit::ToolResult r =
        testkit::run_tool({"python3", testkit::test_source_dir() + "/graphics/mvlkeys.py", "read", path});
    EXPECT_EQ(r.status, 0) << path;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Options and records for the python writer, in the form its reader prints.
  void write_mvlkeys(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/graphics/mvlkeys.py", "write", path};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(testkit::run_tool(argv).status, 0);
  }

  testkit::TempDir dir;
  std::string file;
};

}  // namespace replaytest
