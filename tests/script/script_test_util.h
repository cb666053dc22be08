// The fixture of the script tests: a game folder and temporary folder from
// the game-data fixture, the script library at its start, and scripts made
// by the assembler (tests/script/qsasm.py) from its text form.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata/gamedata_test_util.h"
#include "kit/fixtures.h"
#include "script/script_state.h"

namespace scripttest {

inline std::string assembler() { return testkit::test_source_dir() + "/script/qsasm.py"; }

struct ScriptScope : gdtest::GameScope {
  ScriptScope() { reset_script_state(); }
  ~ScriptScope() { reset_script_state(); }
  // Runs the assembler on source: "build" into folder, or "archive" to the
  // game's <archinym>.qsp.
  void assemble(const std::string& source, const std::string& folder) {
    std::string src = tmp->file("source_" + std::to_string(serial++) + ".qss");
    ASSERT_TRUE(testkit::write_file(src, source));
    auto r = testkit::run_tool({"python3", assembler(), "build", src, folder});
    ASSERT_EQ(r.status, 0) << source;
  }
  void archive(const std::string& source) {
    std::string src = dir.file("archive_source.qss");
    ASSERT_TRUE(testkit::write_file(src, source));
    auto r = testkit::run_tool({"python3", assembler(), "archive", src, dir.file("t.qsp")});
    ASSERT_EQ(r.status, 0) << source;
  }
  std::string tmpdir() const { return tmp->path(); }
  int serial = 0;
};

// The texts of the messages, joined by newlines, for failure output.
inline std::string all_texts(const testkit::MessageSinkScope& sink) {
  std::string s;
  for (const auto& t : sink.texts()) s += t + "\n";
  return s;
}

}  // namespace scripttest
