// The fixture of the script tests: a game folder and temporary folder from
// the game-data fixture, the script library at its start, and scripts made
// by the assembler (tests/script/qsasm.py) from its text form.
#pragma once

#include <cstdint>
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
  // The header fields of a script written from its words.
  struct Header {
    int variables = 0;
    int arguments = 0;
    // Word index of the string table in the words; 0 none.
    int string_table = 0;
    int parent = 0;
    int nesting_depth = 0;
  };
  // Script id as id.qsz in tmpdir, straight from its 32-bit code words (for
  // scripts too large for the text form, or made by a program): a header of
  // 18 bytes.
  bool write_words(int id, const std::vector<std::int32_t>& words, const Header& h) const {
    testkit::Bytes file;
    const std::uint32_t table = h.string_table > 0 ? 18u + 4u * static_cast<std::uint32_t>(h.string_table) : 0u;
    for (std::uint32_t v : {18u, static_cast<std::uint32_t>(h.variables), static_cast<std::uint32_t>(h.arguments), 3u,
                            table & 0xFFFFu, table >> 16, static_cast<std::uint32_t>(h.parent),
                            static_cast<std::uint32_t>(h.nesting_depth), 0u})
      testkit::put_le16(file, static_cast<std::uint16_t>(v));
    for (std::int32_t v : words) testkit::put_le32(file, static_cast<std::uint32_t>(v));
    return testkit::write_file(tmpdir() + "/" + std::to_string(id) + ".qsz", file);
  }
  bool write_words(int id, const std::vector<std::int32_t>& words, int variables = 0) const {
    return write_words(id, words, Header{variables});
  }
  int serial = 0;
};

// The texts of the messages, joined by newlines, for failure output.
inline std::string all_texts(const testkit::MessageSinkScope& sink) {
  std::string s;
  for (const auto& t : sink.texts()) s += t + "\n";
  return s;
}

}  // namespace scripttest
