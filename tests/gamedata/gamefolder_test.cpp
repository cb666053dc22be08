/*
 * Checks how a game folder is named, judged and read before play: its archinym, its size and
 * fix-bit lumps, the header of its compiled scripts and its script name tables. A test opens a
 * GameScope, which resets the shared game-data state and points the session at a fresh folder with
 * archinym "t", then writes small lumps there and calls the function under test. Most results are
 * read back from the message sink, by exact text and count, so a reworded message breaks these
 * tests. The code that ends the program runs in a helper process.
 */
#include "gamedata/gamefolder.h"

#include <gtest/gtest.h>

#include <optional>

#include "gamedata/gamedata_test_util.h"
#include "gamedata/recordfiles.h"
#include "kit/limited_run.h"
#include "storage/lumps.h"

namespace {

using testkit::Bytes;

// read_archinym_version takes no folder, so its answer comes from shared state; it is asked before
// a second folder is read. The CR LF line ends must be gone from both results, and only the
// archinym is lower-cased.
TEST(Archinym, FirstLineLowerCasedElseTheFirstGenFile) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("archinym.lmp"), "MyGame\r\nMAVERLIN Editor 1.0\r\n"));
  EXPECT_EQ(read_archinym(game.dir.path()), "mygame");
  EXPECT_EQ(check_game_folder(game.dir.path()), "mygame");
  EXPECT_EQ(read_archinym_version(), "MAVERLIN Editor 1.0");
  EXPECT_TRUE(game.sink.empty());

  // Without archinym.lmp the name comes from the gen file itself: QUEST.GEN loses its extension
  // and is lower-cased. The sink was empty up to here, so the two lines must be the whole log, in
  // this order.
  testkit::TempDir other;
  ASSERT_TRUE(testkit::write_file(other.file("QUEST.GEN"), Bytes{0xFD}));
  EXPECT_EQ(read_archinym(other.path()), "quest");
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{other.file("archinym.lmp") + " unreadable",
                                                         "But found QUEST.GEN"}));
}

// Forty characters pass and forty-one fail; path separators, spaces, dots and an empty line fail
// as well. A new GameScope per case starts the message count at 0, so a refused name must give
// exactly one message, and an accepted one none.
TEST(Archinym, OnlyPlainNamesNameAGame) {
  struct Case {
    std::string line;
    bool game;
  };
  const Case cases[] = {{"ab_c-9", true}, {std::string(40, 'x'), true}, {std::string(41, 'x'), false},
                        {"../x", false},  {"a/b", false},                {"", false},
                        {"a b", false},   {"a\\b", false}};
  for (const Case& c : cases) {
    gdtest::GameScope game;
    ASSERT_TRUE(testkit::write_file(game.file("archinym.lmp"), c.line + "\n"));
    std::string name = read_archinym(game.dir.path());
    EXPECT_EQ(name.empty(), !c.game) << c.line;
    EXPECT_EQ(game.sink.messages().size(), c.game ? 0u : 1u) << c.line;
    if (!c.game) {
      EXPECT_EQ(game.sink.messages()[0].level, ErrorLevel::FatalError);
    }
  }
}

// read_archinym does not return for such a folder, so it runs in a helper program whose exit
// status can be checked. The helper sends standard error to standard output, which is how the
// error text gets into r.out.
TEST(Archinym, AFolderWithoutAGameEndsTheProgram) {
  testkit::TempDir empty;
  testkit::ToolResult r = testkit::run_tool({testkit::helper_program("gamefolder_helper"), empty.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(empty.path() +
                       " doesn't appear to be an MAVERLIN game: doesn't contain crucial data files"),
            std::string::npos)
      << r.out;
  // The helper prints this only after read_archinym returns, so its absence shows that the program
  // ended inside the call.
  EXPECT_EQ(r.out.find("archinym="), std::string::npos);
}

// A game that passes the checks: current sizes, known fix bits.
struct CheckCase {
  const char* what;
  // nullopt means that no binsize.bin is written, which differs from an empty file. The fixbits
  // lump is written in all cases, even with no bytes.
  std::optional<Bytes> binsize;
  Bytes fixbits;
  int version = 7;
  int elements = 16;
  std::vector<std::string> debug_lines;  // in order
  int warnings = 0;                       // "Unsupported RPG file!" lines
  bool corrupt = false;
  // The element count in gen()[89] after the check: 65 must be brought down to 64, while 16 and 64
  // stay.
  int elements_after = 16;
};

// One 16-bit word per kind, in kind order, so the size of kind k lies at byte 2 * k.
Bytes current_sizes() {
  std::vector<int> w;
  for (int k = 0; k < kBinsizeKinds; k++) w.push_back(curbinsize(k));
  return gdtest::words(w);
}
Bytes sizes_with(int kind, int size) {
  std::vector<int> w;
  for (int k = 0; k < kBinsizeKinds; k++) w.push_back(k == kind ? size : curbinsize(k));
  return gdtest::words(w);
}
Bytes with_bytes(Bytes b, Bytes more) {
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

// Has no state and only carries the parameter. Its tests run under the name Cases/Compatibility,
// apart from the plain tests of the suite Compatibility further down.
class Compatibility : public testing::TestWithParam<CheckCase> {};

TEST_P(Compatibility, WarnsOnceAndNeverRefuses) {
  gdtest::GameScope game;
  const CheckCase& c = GetParam();
  if (c.binsize) {
    ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), *c.binsize));
  }
  ASSERT_TRUE(testkit::write_file(game.file("fixbits.bin"), c.fixbits));
  gen()[95] = c.version;
  gen()[89] = c.elements;
  check_game_compatibility();
  // The messages are sorted by text, and case matters: "file!" with a small f is the log line,
  // "File" with a capital F is the box on the screen. What matches none of the patterns counts as
  // a debug line, so an unexpected message fails the comparison.
  std::vector<std::string> debug_lines;
  int warnings = 0, corrupt = 0, boxes = 0;
  for (const auto& m : game.sink.messages()) {
    if (m.text == "Unsupported RPG file!") warnings++;
    else if (m.text.starts_with("This game is corrupt: binsize.bin lump is missing.")) corrupt++;
    else if (m.text.find("Unsupported RPG File") != std::string::npos) boxes++;
    else debug_lines.push_back(m.text);
  }
  EXPECT_EQ(debug_lines, c.debug_lines);
  EXPECT_EQ(warnings, c.warnings);
  // A warning is a log line and a box together, so both counts must agree.
  EXPECT_EQ(boxes, c.warnings);
  EXPECT_EQ(corrupt, c.corrupt ? 1 : 0);
  EXPECT_EQ(gen()[89], c.elements_after);
}

// The current sizes fill 26 bytes, so two more give the reported length 28. Bit 7 of fixbits byte
// 3 is bit 3 * 8 + 7 = 31, the first unknown one; the "current" case sets bits 0 to 30 without a
// complaint. "long_binsize" has both faults and still expects one warning. Without binsize.bin,
// version 5 passes and version 6 counts as corrupt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Compatibility,
    testing::Values(
        CheckCase{"current", current_sizes(), Bytes{0xFF, 0xFF, 0xFF, 0x7F}, 7, 16, {}, 0, false, 16},
        CheckCase{"long_binsize", with_bytes(current_sizes(), {0, 0}), Bytes{0, 0, 0, 0x80}, 7, 16,
                  {"binsize.bin length 28", "Unknown fixbit 31 set"}, 1, false, 16},
        CheckCase{"old_without_binsize", std::nullopt, Bytes{}, 5, 16, {}, 0, false, 16},
        CheckCase{"new_without_binsize", std::nullopt, Bytes{}, 6, 16, {}, 0, true, 16},
        CheckCase{"bigger_text_box", sizes_with(8, 424), Bytes{}, 7, 16,
                  {"getbinsize(8) = 424, but curbinsize = 422"}, 1, false, 16},
        CheckCase{"elements", current_sizes(), Bytes{}, 7, 65, {}, 1, false, 64},
        CheckCase{"sixty_four_elements", current_sizes(), Bytes{}, 7, 64, {}, 0, false, 64}),
    [](const testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.what); });

// A file of 1 << 20 bytes holds 1 << 23 bits. Bits 0 to 30 are known, the next 32 (31 to 62) get a
// line of their own, and the other 8388545 share one closing line, so the log stays short however
// long the file is.
TEST(Compatibility, AFixbitsFileOfSetBitsLogsAFewLines) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), current_sizes()));
  ASSERT_TRUE(testkit::write_file(game.file("fixbits.bin"), Bytes(1 << 20, 0xFF)));
  // The comparison happens inside the lambda, which hands back only 0 or 1; run.returned tells
  // separately whether it got to its end.
  testkit::LimitedRun run = testkit::run_limited([&] {
    check_game_compatibility();
    std::vector<std::string> expected;
    for (int bit = 31; bit < 31 + 32; ++bit) expected.push_back("Unknown fixbit " + std::to_string(bit) + " set");
    expected.push_back("... and " + std::to_string((1 << 23) - 31 - 32) + " more unknown fixbits set");
    // Capped at 100 lines: the 33 expected ones fit, and a log that grows with the bits still
    // compares unequal without being copied whole.
    std::vector<std::string> lines;
    int warnings = 0;
    for (const auto& m : game.sink.messages()) {
      if (m.text == "Unsupported RPG file!") warnings++;
      else if (m.text.find("Unsupported RPG File") == std::string::npos && lines.size() < 100) lines.push_back(m.text);
    }
    return lines == expected && warnings == 1 ? 0 : 1;
  });
  EXPECT_TRUE(run.returned) << run.how;
  EXPECT_EQ(run.code, 0);
}

// Kind 12 takes bytes 24 and 25, low byte first, so 0xF0 and 0x01 make 0x01F0 = 496. Kind 8 fails
// as well: both get their debug line, but the box comes up once.
TEST(Compatibility, TwoFailingKindsShowOneScreen) {
  gdtest::GameScope game;
  Bytes sizes = sizes_with(8, 424);
  sizes[24] = 0xF0;  // kind 12: 496 > 480
  sizes[25] = 0x01;
  ASSERT_TRUE(testkit::write_file(game.file("binsize.bin"), sizes));
  check_game_compatibility();
  EXPECT_EQ(gdtest::count_containing(game.sink, "but curbinsize"), 2);
  EXPECT_EQ(gdtest::count_containing(game.sink, "Unsupported RPG File"), 1);
}

// Of the four calls only the second is silent. Going back to the first path warns again, so what
// is remembered is the last path warned about, not a set of all paths seen: 1 + 0 + 1 + 1 = 3.
TEST(Compatibility, TheWarningComesOncePerGamePath) {
  gdtest::GameScope game;
  const std::string first = game_session().game_source_path;
  unsupported_rpg_warning();
  unsupported_rpg_warning();
  game_session().game_source_path = "/elsewhere/other.rpg";
  unsupported_rpg_warning();
  game_session().game_source_path = first;
  unsupported_rpg_warning();
  EXPECT_EQ(gdtest::count_containing(game.sink, "Unsupported RPG file!"), 3);
  // Keeps the text of the last box; the capital F skips the log lines.
  std::string box;
  for (const auto& m : game.sink.messages())
    if (m.text.find("Unsupported RPG File") != std::string::npos) box = m.text;
  EXPECT_EQ(box, std::string("${K0}Unsupported RPG File${K-1}\n\nThis game has features that are not supported in "
                             "this version of the MAVERLIN.") +
                     kDownloadSentence +
                     "\nPress any key to continue, but be aware that some things might not work right...");
}

struct HeaderCase {
  const char* what;
  std::string text;
  bool valid;
  std::string future_line;  // "" when supported
};

class ScriptHeader : public testing::TestWithParam<HeaderCase> {};

// The check looks for the header inside t.qsp, so the text is first packed there as the lump "qs".
TEST_P(ScriptHeader, FutureFormatsWarnWithTheExactLine) {
  gdtest::GameScope game;
  const HeaderCase& c = GetParam();
  // The header lump inside the game's compiled-script archive.
  ASSERT_TRUE(testkit::write_file(game.file("qs"), c.text));
  testkit::ToolResult r = testkit::run_tool(
      {"python3", testkit::test_source_dir() + "/storage/lumps.py", game.file("t.qsp"), "qs", game.file("qs")});
  ASSERT_EQ(r.status, 0) << r.out;
  // Removes the loose copy, so that the check can find the header only in the archive.
  std::remove(game.file("qs").c_str());
  check_game_compatibility();
  std::vector<std::string> expected;
  if (!c.valid) expected.push_back("The scripts in this game appear to be corrupt.");
  if (!c.future_line.empty()) {
    expected.push_back(c.future_line);
    expected.push_back(
        std::string("This game has scripts that are not supported in this version of the MAVERLIN.") +
        kDownloadSentence);
  }
  // Lines from load_qsp_header itself are left out here; the rest must match in number and order.
  std::vector<std::string> got;
  for (const auto& m : game.sink.messages())
    if (m.text.find("load_qsp_header") == std::string::npos) got.push_back(m.text);
  EXPECT_EQ(got, expected);
}

// The limits themselves are supported: format 1, qsz 3 and function 726 pass, and one more in any
// of the three gives the warning. Fields may be split by commas or by line ends, with or without
// quotes. "old_form" carries no format numbers and so does not warn, while "bad" fails on its
// shortened first word.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptHeader,
    testing::Values(
        HeaderCase{"supported", "QuillSpindle\n\"3.1\",1,\"std 2\",3,726\n", true, ""},
        HeaderCase{"lines", "QuillSpindle\r\n3.1\r\n1\r\nstd\r\n3\r\n726\r\n", true, ""},
        HeaderCase{"max_function", "QuillSpindle\n3.1,1,std,3,727\n", true,
                   "Future QS format: qspin ver='3.1' plotscr ver='std' qsp ver=1 (supported=1) qsz ver=3 "
                   "(supported=3) max func=727 (supported=726)"},
        HeaderCase{"qsz", "QuillSpindle\n3.1,1,std,4,1\n", true,
                   "Future QS format: qspin ver='3.1' plotscr ver='std' qsp ver=1 (supported=1) qsz ver=4 "
                   "(supported=3) max func=1 (supported=726)"},
        HeaderCase{"qsp", "QuillSpindle\n3.1,2,std,0,0\n", true,
                   "Future QS format: qspin ver='3.1' plotscr ver='std' qsp ver=2 (supported=1) qsz ver=0 "
                   "(supported=3) max func=0 (supported=726)"},
        HeaderCase{"old_form", "QuillSpindleA Zeta\n", true, ""},
        HeaderCase{"bad", "QuillSpin\n", false, ""}),
    [](const testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.what); });

TEST(ScriptHeader, FieldsOfBothForms) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("qs"), "QuillSpindle\n\"3.1\",1,\"std 2\",3,726\n"));
  QSPHeader h;
  load_qsp_header(game.file("qs"), h);
  EXPECT_TRUE(h.valid);
  EXPECT_EQ(h.qspin_version, "3.1");
  EXPECT_EQ(h.plotscr_version, "std 2");
  EXPECT_EQ(std::vector<int>({h.qsp_format, h.qsz_format, h.max_function}), std::vector<int>({1, 3, 726}));
  // In the old form the character after the first word is given by its code: 'A' is 65, the space
  // after it is dropped, and "Zeta 2" follows. The same h is used throughout, so max_function
  // falling from 726 to 0 shows that a load clears the fields of the one before.
  ASSERT_TRUE(testkit::write_file(game.file("qs"), "QuillSpindleA Zeta 2\n"));
  load_qsp_header(game.file("qs"), h);
  EXPECT_TRUE(h.valid);
  EXPECT_EQ(h.qspin_version, "65Zeta 2");
  EXPECT_EQ(h.max_function, 0);
  load_qsp_header(game.file("none"), h);
  EXPECT_FALSE(h.valid);
  EXPECT_TRUE(game.sink.has(ErrorLevel::DebugLine, "load_qsp_header: Could not open " + game.file("none")));
}

// A record is 20 words: the id, the length, then 36 characters packed two to a word, the earlier
// one in the low byte. Unused places are 0.
Bytes name_record(int id, const std::string& name) {
  std::vector<int> w = {id, int(name.size())};
  for (std::size_t i = 0; i < 36; i += 2) {
    int lo = i < name.size() ? std::uint8_t(name[i]) : 0;
    int hi = i + 1 < name.size() ? std::uint8_t(name[i + 1]) : 0;
    w.push_back(lo | hi << 8);
  }
  return gdtest::words(w);
}

// Triggers come first in script_names and are numbered from 16384 by their position, not their id:
// id 7 is the second record and gets 16385. Id 0 marks an unused trigger, whose name is bracketed.
// The two bytes after the last record are too few for another and must be ignored, and the name of
// 36 characters fills its field with no end mark.
TEST(ScriptNames, TriggersThenScriptsAndUnusedTriggersBracketed) {
  gdtest::GameScope game;
  ASSERT_TRUE(testkit::write_file(game.file("lookup1.bin"),
                                  with_bytes(with_bytes(name_record(0, "name"), name_record(7, "onkey")), {1, 2})));
  ASSERT_TRUE(testkit::write_file(game.file("plotscr.lst"), name_record(12, std::string(36, 'z'))));
  load_script_names();
  EXPECT_EQ(trigger_table(), (std::vector<ScriptName>{{0, "[name]"}, {7, "onkey"}}));
  EXPECT_EQ(script_names(),
            (std::vector<ScriptName>{{16384, "[name]"}, {16385, "onkey"}, {12, std::string(36, 'z')}}));
  EXPECT_TRUE(game.sink.empty());
  // With both files gone a reload must empty the tables, not keep the names of the earlier load.
  std::remove(game.file("lookup1.bin").c_str());
  std::remove(game.file("plotscr.lst").c_str());
  load_script_names();
  EXPECT_TRUE(script_names().empty());
  EXPECT_TRUE(trigger_table().empty());
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{"lookup1.bin missing", "plotscr.lst missing"}));
}

}  // namespace
