// Names of built-in commands: the table, commands.bin and its cache.
#include "script/commandnames.h"

#include <gtest/gtest.h>

#include <string>

#include "script/script_test_util.h"
#include "script/scriptdata.h"

namespace {

using scripttest::ScriptScope;

// No commands.bin is assembled in this scope, so names come from the built-in table or, where that
// has none, from "cmd" and the decimal id with its sign: -3 gives "cmd-3".
TEST(CommandNames, BuiltinTable) {
  ScriptScope scope;
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "noop"},
      {1, "wait"},
      {57, "suspendcatapillar"},
      {118, "suspendcaterpillar"},
      {114, "readglobal"},
      {437, "cmd437"},  // replaced below when the table names it
      {14, "cmd14"},
      {92, "cmd92"},
      {237, "cmd237"},
      {438, "cmd438"},
      {500, "cmd500"},
      {-3, "cmd-3"},
  };
  for (const auto& [id, name] : cases) {
    std::string want = name;
    if (id == 437) want = builtin_command_name(437);
    EXPECT_EQ(command_name(id), want) << id;
  }
  // The ids the table leaves empty, and no others below 438.
  const std::int32_t empty[] = {14, 36, 92, 93, 94, 117, 149, 155, 156, 189, 195, 196, 237};
  // The count and the list work together. The list alone would let one of its ids gain a name
  // unnoticed; 13 nameless ids, each found among the 13 listed, make the two sets equal.
  int nameless = 0;
  for (std::int32_t id = 0; id < kBuiltinCommandNames; ++id) {
    std::string n = builtin_command_name(id);
    EXPECT_LE(n.size(), 24u);
    if (n.empty()) {
      ++nameless;
      EXPECT_NE(std::find(std::begin(empty), std::end(empty), id), std::end(empty)) << id;
    }
  }
  EXPECT_EQ(nameless, 13);
}

struct FileCase {
  const char* name;
  const char* source;
  std::int32_t id;
  std::string want;
};

// An id the file does not name is answered as if there were no file: 14 still gives "cmd14" and 4
// its table name. In the last row 26 small letters, 10 digits and the 14 capitals up to N make the
// 50 bytes kept.
const FileCase kFileCases[] = {
    {"file_names_cmd500", "command 500 mycommand\n", 500, "mycommand"},
    {"file_overrides_builtin", "command 1 pause\n", 1, "pause"},
    {"file_silent_on_14", "command 13 settag\ncommand 15 other\n", 14, "cmd14"},
    {"version_1_ignored", "commandsversion 1\ncommand 1 pause\n", 1, "wait"},
    {"negative_version_read", "commandsversion -1\ncommand 1 pause\n", 1, "pause"},
    {"beyond_count", "command 3 x\n", 4, builtin_command_name(4)},
    {"sixty_bytes_cut_to_fifty", "command 2 abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX\n", 2,
     "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"},
};

class CommandFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(CommandFile, NameFromCommandsBin) {
  ScriptScope scope;
  // The file has to be in place before the first lookup, because the names are cached from then
  // on.
  scope.assemble(GetParam().source, scope.tmpdir());
  EXPECT_EQ(command_name(GetParam().id), GetParam().want);
  EXPECT_TRUE(scope.sink.empty()) << scripttest::all_texts(scope.sink);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CommandFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });

TEST(CommandNames, DamagedCommandsBinKeepsBuiltinNames) {
  ScriptScope scope;
  const std::string path = scope.tmpdir() + "/commands.bin";
  const testkit::Bytes damaged[] = {
      {},
      {6, 0},
      // record offset past the end of the file
      {8, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0x70, 0},
      // table offset past the end
      {0x70, 0x70, 0, 0, 2, 0},
      // negative record offset
      {6, 0, 0, 0, 2, 0, 0, 0, 0xF0, 0xFF},
  };
  int n = 0;
  for (const auto& bytes : damaged) {
    ASSERT_TRUE(testkit::write_file(path, bytes));
    // Each row needs its own key, or the names cached for the first row would answer for the later
    // ones. n has moved on when it is printed, so a failure in the first row shows 1.
    set_script_archive_key("damaged " + std::to_string(n++));
    EXPECT_EQ(command_name(1), "wait") << n;
  }
  // A name cut short by the end of the file keeps the bytes there are.
  ASSERT_TRUE(testkit::write_file(path, testkit::Bytes{6, 0, 0, 0, 1, 0, 8, 0, 0, 0, 9, 0, 'a', 'b'}));
  set_script_archive_key("short");
  // The built-in name of 0 is "noop", so "ab" can only have come from the file.
  EXPECT_EQ(command_name(0), "ab");
}

TEST(CommandNames, CachedUntilTheArchiveKeyChanges) {
  ScriptScope scope;
  scope.assemble("command 500 before\n", scope.tmpdir());
  EXPECT_EQ(command_name(500), "before");
  scope.assemble("command 500 after\n", scope.tmpdir());
  // Assembling again rewrites the file but does not drop the cached names; the reload below does.
  EXPECT_EQ(command_name(500), "before");
  reload_scripts(false);
  EXPECT_EQ(command_name(500), "after");
}

}  // namespace
