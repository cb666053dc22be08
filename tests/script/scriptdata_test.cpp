// Loading compiled scripts: header forms, the code check, the string table,
// the file lookup, the library version flag.
#include "script/scriptdata.h"

#include <gtest/gtest.h>

#include <climits>

#include "core/digest.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "script/script_test_util.h"

namespace {

using scripttest::ScriptScope;

// One row of the load table. A row that loads may still carry a message, as depth_5 does, so the
// two are checked separately.
struct LoadCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // and underscores.
  const char* name;
  const char* source;  // script 7, assembled into tmpdir
  bool loads;
  const char* message;  // part of a message that must be reported; "" none
  int variables, arguments, format, string_table, size, depth;  // -1: not checked
};

// Offsets in the header are bytes from the start of the file, while the loaded values are words
// from the start of the code. With the default 18-byte header, a table at 30 gives (30 - 18) / 4 =
// 3, equal to the size and still accepted; 34 gives 4 and is refused. A 10-byte header with 22
// also gives 3. Format 0 has 2-byte words, so ten bytes after a 4-byte header hold (10 - 4) / 2 =
// 3 words, and the missing argument count reads as 999. In the code rows a node is kind, id and
// argument count, then its argument offsets.
const LoadCase kLoadCases[] = {
    {"nine_bytes", "script 7 ext qsz\nbytes 12 00 00 00 00 00 00 00 00\n", false,
     "script 7 corrupt (too short: 9 bytes)", -1, -1, -1, -1, -1, -1},
    {"ten_bytes_h4", "script 7 ext qsz\nheader 4\nvariables 3\nformat 0\nwords 2 0 0\n", true, "", 3, 999, 0, 0, 3,
     0},
    {"header_length_3", "script 7 ext qsz\nheader 3\nbytes 03 00 00 00 00 00 00 00 00 00\n", false,
     "script 7 is corrupt (header length 3)", -1, -1, -1, -1, -1, -1},
    {"h10_short_table_offset", "script 7\nheader 10\nstringtable 22\nwords 2 0 0 5 0\n", true, "", 0, 0, 3, 3, 5, 0},
    {"h11_no_table", "script 7\nheader 11\nstringtable 23\nwords 2 0 0 5 0\n", true, "", 0, 0, 3, 0, 5, 0},
    {"h12_long_table_offset", "script 7\nheader 12\nstringtable 24\nwords 2 0 0 5 0\n", true, "", 0, 0, 3, 3, 5, 0},
    {"variables_clamped", "script 7\nvariables 300\narguments 300\ncode do()\n", true, "", 256, 256, 3, 0, 3, 0},
    {"arguments_cut_to_variables", "script 7\nvariables 5\narguments 9\ncode do()\n", true, "", 5, 5, 3, 0, 3, 0},
    {"negative_variables", "script 7\nvariables -4\narguments 2\ncode do()\n", true, "", 0, 0, 3, 0, 3, 0},
    {"format_4", "script 7\nformat 4\ncode do()\n", false, "script 7 is in an unsupported format", -1, -1, -1, -1,
     -1, -1},
    {"table_at_size", "script 7\nstringtable 30\ncode do()\n", true, "", 0, 0, 3, 3, 3, 0},
    {"table_past_size", "script 7\nstringtable 34\ncode do()\n", false, "Script 7 corrupt; bad string table offset",
     -1, -1, -1, -1, -1, -1},
    {"table_before_code", "script 7\nstringtable 14\ncode do()\n", false,
     "Script 7 corrupt; bad string table offset", -1, -1, -1, -1, -1, -1},
    {"header_past_file", "script 7\nbytes 90 01 00 00 00 00 03 00 00 00 00 00\n", false,
     "Script 7 corrupt; bad string table offset", -1, -1, -1, -1, -1, -1},
    {"depth_5", "script 7\ndepth 5\ncode do()\n", true, "nestdepth=5; should be impossible", 0, 0, 3, 0, 3, 4},
    {"not_do", "script 7\ncode while(1, do())\n", false, "Script 7 corrupt; does not start with do()", -1, -1, -1,
     -1, -1, -1},
    {"too_short_code", "script 7\nwords 2 0\n", false, "Script 7 corrupt; does not start with do()", -1, -1, -1, -1,
     -1, -1},
    {"negative_root_argc", "script 7\nwords 2 0 -1\n", false, "does not start with do()", -1, -1, -1, -1, -1, -1},
    {"argument_past_code", "script 7\nwords 2 0 1 40\n", false, "Script 7 corrupt; node at 0 runs past the end", -1,
     -1, -1, -1, -1, -1},
    {"argc_past_code", "script 7\nwords 2 0 1 4 6 1 9 4\n", false, "node at 4 runs past the end", -1, -1, -1, -1, -1,
     -1},
    {"leaf_cut_short", "script 7\nwords 2 0 1 4 1\n", false, "node at 4 runs past the end", -1, -1, -1, -1, -1, -1},
    {"shared_and_looping_nodes", "script 7\nwords 2 0 3 0 6 6 1 5 0\n", true, "", 0, 0, 3, 0, 9, 0},
};

// Empty because the test body builds its own ScriptScope, which gives every row a new folder and a
// reset script state.
class LoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, HeaderAndCode) {
  const LoadCase& c = GetParam();
  ScriptScope scope;
  scope.assemble(c.source, scope.tmpdir());
  ScriptData* s = load_script(7, true);
  EXPECT_EQ(s != nullptr, c.loads) << scripttest::all_texts(scope.sink);
  if (*c.message) {
    // The message must appear exactly once, so a load that reports the same trouble twice fails as
    // well.
    EXPECT_EQ(gdtest::count_containing(scope.sink, c.message), 1) << scripttest::all_texts(scope.sink);
  } else {
    EXPECT_TRUE(scope.sink.empty()) << scripttest::all_texts(scope.sink);
  }
  if (!s) {
    // A script that failed its check fails again: its bad code is never kept.
    scope.sink.clear();
    // A rejected script must not be left in the cache, or this call could return it without a
    // message. The sink was cleared, so the count of 1 belongs to the second attempt.
    EXPECT_EQ(load_script(7, true), nullptr);
    EXPECT_EQ(gdtest::count_containing(scope.sink, c.message), 1);
    return;
  }
  ASSERT_NE(s->code, nullptr);
  // A negative want skips the comparison, so a row can leave out values that mean nothing for it.
  auto check = [](int want, int got, const char* what) {
    if (want >= 0) {
      EXPECT_EQ(got, want) << what;
    }
  };
  check(c.variables, s->variables, "variables");
  check(c.arguments, s->arguments, "arguments");
  check(c.format, s->format_version, "format");
  check(c.string_table, s->string_table, "string table");
  check(c.size, s->size, "size");
  check(c.depth, s->nesting_depth, "depth");
  EXPECT_EQ(s->id, 7);
  // The lookup must give the very record that load_script returned, not a second copy.
  EXPECT_EQ(cache_find_script(7), s);
}

INSTANTIATE_TEST_SUITE_P(Scripts, LoadTable, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

// Script 7 has 16-bit words: 0xFFFF becomes -1 and 0x7FFF stays positive. Script 8 has 32-bit
// words, which are taken as they are. Word 7 lies behind the last node, since the number node at 4
// ends with word 6, yet it is loaded too.
TEST(ScriptCode, Format0WordsAreSignExtendedAnd32BitWordsKept) {
  ScriptScope scope;
  scope.assemble(
      "script 7\nformat 0\nheader 8\nwords 2 0 1 4 1 0xFFFF 0 0x7FFF\n"
      "script 8\nwords 2 0 1 4 1 0x7FFFFFFF 0 -2\n",
      scope.tmpdir());
  // An odd trailing byte is no word.
  testkit::Bytes b = testkit::read_file(scope.tmpdir() + "/7.qsx");
  // The file is now 8 + 16 + 1 = 25 bytes, and (25 - 8) / 2 rounds down to the 8 words expected
  // below.
  b.push_back(0x55);
  ASSERT_TRUE(testkit::write_file(scope.tmpdir() + "/7.qsx", b));
  ScriptData* s = load_script(7, true);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->size, 8);
  EXPECT_EQ(s->code[5], -1);
  EXPECT_EQ(s->code[7], 0x7FFF);
  ScriptData* w = load_script(8, true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->code[5], 0x7FFFFFFF);
  EXPECT_EQ(w->code[7], -2);
}

// Passing false reads the header and leaves the code pointer null, so no words count as loaded. A
// later call with true fills in the same record, so pointers taken earlier stay valid and the
// cache still counts one script.
TEST(ScriptCode, HeaderAloneThenCodeOnDemand) {
  ScriptScope scope;
  scope.assemble("script 7\ncode do(1)\n", scope.tmpdir());
  ScriptData* s = load_script(7, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->code, nullptr);
  EXPECT_EQ(loaded_script_words(), 0);
  EXPECT_EQ(load_script(7, true), s);
  ASSERT_NE(s->code, nullptr);
  EXPECT_EQ(loaded_script_words(), s->size);
  // The digest covers the whole file, header included.
  EXPECT_EQ(s->file_digest, file_hash64(scope.tmpdir() + "/7.qsx"));
  EXPECT_EQ(cached_script_count(), 1);
}

// An offset counts words from the start of the table. A literal is a length word followed by its
// bytes, padded to whole words: "hello world" takes 1 + 3 words from 1 to 4, so "abcd" starts at
// 5.
TEST(ScriptStrings, LiteralsAndTheirBounds) {
  ScriptScope scope;
  scope.assemble("script 7\ncode do(cmd(251, \"\"), cmd(251, \"hello world\"), cmd(251, \"abcd\"))\n",
                 scope.tmpdir());
  ScriptData* s = load_script(7, true);
  ASSERT_NE(s, nullptr) << scripttest::all_texts(scope.sink);
  // Literal offsets: "" at 0, "hello world" at 1 (3 words), "abcd" at 5.
  EXPECT_EQ(read_script_string(*s, 0), "");
  EXPECT_EQ(read_script_string(*s, 1), "hello world");
  EXPECT_EQ(read_script_string(*s, 5), "abcd");
  EXPECT_TRUE(scope.sink.empty());
  const std::int32_t past_end = s->size - s->string_table;
  // The first two offsets lie at and beyond the end of the code. The third lands on word -1, just
  // before the code starts, and INT32_MIN is the extreme negative case.
  const std::int32_t bad[] = {past_end, past_end + 100, -s->string_table - 1, INT32_MIN};
  for (std::int32_t offset : bad) {
    scope.sink.clear();
    EXPECT_EQ(read_script_string(*s, offset), "") << offset;
    EXPECT_EQ(gdtest::count_containing(scope.sink, "script data corrupt: illegal string offset"), 1) << offset;
  }
  // A length that runs past the code: the last literal claims 9 bytes.
  s->code[s->string_table + 5] = 9;
  scope.sink.clear();
  EXPECT_EQ(read_script_string(*s, 5), "");
  EXPECT_EQ(gdtest::count_containing(scope.sink, "illegal string offset"), 1);
  s->code[s->string_table + 5] = -1;
  EXPECT_EQ(read_script_string(*s, 5), "");
}

// Without literals the header's table offset is 0: "no strings", not a
// table at the start of the code (whose first words would read as a text).
TEST(ScriptStrings, AScriptWithoutATableHasNoLiterals) {
  // Script 7 has the long form of the table offset and script 8, with its 10-byte header, the
  // short one; both must come out as 0.
  ScriptScope scope;
  scope.assemble("script 7\ncode do(cmd(251, 0, 0), 1)\nscript 8\nheader 10\ncode do(1)\n", scope.tmpdir());
  for (int id : {7, 8}) {
    scope.sink.clear();
    ScriptData* s = load_script(id, true);
    ASSERT_NE(s, nullptr) << scripttest::all_texts(scope.sink);
    ASSERT_EQ(s->string_table, 0);
    for (std::int32_t offset : {0, 1}) {
      EXPECT_EQ(read_script_string(*s, offset), "") << id;
      // The empty result alone proves little: for offset 1 the code's own word is 0 and would read
      // as an empty text. The message is what shows that the read was refused.
      EXPECT_EQ(gdtest::count_containing(scope.sink, "script data corrupt: illegal string offset"), 1) << id;
      scope.sink.clear();
    }
  }
}

// The temporary folder is searched before the game folder, and there .qsz before .qsx. The odd
// capitals in the names show that the lookup ignores case.
TEST(ScriptFiles, LookupOrderAnyCase) {
  struct Place {
    const char* name;
    bool in_tmpdir;
  };
  // Each step removes the file found before, so the next one is found.
  const Place order[] = {{"7.QSZ", true}, {"7.qsx", true}, {"7.Qsx", false}};
  ScriptScope scope;
  // All three files exist before the first lookup, so each result shows precedence and not just
  // presence.
  for (std::size_t i = 0; i < 3; ++i) {
    std::string folder = order[i].in_tmpdir ? scope.tmpdir() : scope.dir.path();
    testkit::write_file(folder + "/" + order[i].name, "file " + std::to_string(i));
  }
  for (std::size_t i = 0; i < 3; ++i) {
    int fnum = open_script_file(7, true);
    ASSERT_NE(fnum, 0) << i;
    {
      // The inner block ends the life of f before the file is deleted below.
      OpenedFile f(fnum);
      // Zeroed and longer than the six characters of the file, so the text read is always
      // terminated.
      char buf[16] = {};
      file_read(fnum, buf, sizeof buf);
      EXPECT_EQ(std::string(buf), "file " + std::to_string(i));
    }
    std::string folder = order[i].in_tmpdir ? scope.tmpdir() : scope.dir.path();
    ASSERT_TRUE(delete_file(folder + "/" + order[i].name));
  }
  EXPECT_TRUE(scope.sink.empty());
  // With false a missing file gives 0 in silence. load_script, asked for the same script, reports
  // it once.
  EXPECT_EQ(open_script_file(7, false), 0);
  EXPECT_TRUE(scope.sink.empty());
  EXPECT_EQ(load_script(7, true), nullptr);
  EXPECT_EQ(gdtest::count_containing(scope.sink,
                                     "script 7 [id 7] does not exist. (Maybe it was renamed, and the script trigger "
                                     "needs to be updated?)"),
            1)
      << scripttest::all_texts(scope.sink);
}

// Negative ids mark stale records in the cache, so they must not lead to a file even when one with
// that name exists, as it does here.
TEST(ScriptFiles, NegativeIdsNameNoFile) {
  ScriptScope scope;
  scope.assemble("script -5\ncode do()\n", scope.tmpdir());
  ASSERT_TRUE(testkit::file_exists(scope.tmpdir() + "/-5.qsx"));
  EXPECT_EQ(load_script(-5, true), nullptr);
  EXPECT_EQ(gdtest::count_containing(scope.sink, "script -5 [id -5] does not exist."), 1);
  EXPECT_EQ(cached_script_count(), 0);
}

TEST(ScriptArchive, ExtractedAndVersionFlagSet) {
  ScriptScope scope;
  // The version ends in a space, and that space is what makes it later than a bare 3U.
  scope.archive("plotscr \"3U \"\nscript 7 ext qsz\ncode do(1)\n");
  load_compiled_scripts();
  EXPECT_TRUE(plotscr_3u_or_later());
  EXPECT_TRUE(scope.sink.has(ErrorLevel::LogOnly, "plotscr.qsd version: 3U "));
  EXPECT_NE(load_script(7, true), nullptr);
  EXPECT_TRUE(testkit::file_exists(scope.tmpdir() + "/7.qsz"));
  // Without the archive the flag falls back to the old key numbering.
  ASSERT_TRUE(delete_file(scope.file("t.qsp")));
  load_compiled_scripts();
  EXPECT_FALSE(plotscr_3u_or_later());
  EXPECT_TRUE(scope.sink.has(ErrorLevel::LogOnly, "plotscr.qsd version: "));
}

// The rows agree with a plain string comparison, strictly greater than "3U". Equal text is
// therefore not later, while any longer text that starts with 3U is. The last row needs bytes
// compared as unsigned, since \xff as a signed char would sort below '3'.
TEST(ScriptArchive, LibraryVersionComparison) {
  const std::pair<const char*, bool> cases[] = {
      {"", false}, {"3T", false}, {"3U", false}, {"3U ", true}, {"3V", true}, {"4", true},
      {"3U!", true}, {"3Ua", true}, {"2Z", false}, {"\xff", true},
  };
  for (const auto& [version, later] : cases) EXPECT_EQ(plotscr_version_3u_or_later(version), later) << version;
}

}  // namespace
