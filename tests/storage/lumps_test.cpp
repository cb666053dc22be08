// Unlumping archive files through the file layer. Archives are written by
// tests/storage/lumps.py, a writer made from the byte layout alone, and the
// extracted files are compared with their inputs by cmp.
#include "storage/lumps.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/filelayer.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/state.h"
#include "kit/temp_dir.h"
#include "storage/storage_state.h"

namespace {

using testkit::Message;

const char* const kHint =
    "\nIt might be possible to ignore this error, or to fix this file by running the 'unlump' tool with the "
    "--recover argument. Otherwise, email the developers for help. See ";

struct Input {
  std::string name;
  testkit::Bytes data;
};

class Lumps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(out_.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(dir_.file("in").c_str(), 0700), 0);
  }
  void TearDown() override {
    reset_storage_state();
    testkit::reset_through_core();
    for (int i = 1; i <= kMaxFileNumber; ++i)
      if (file_is_open(i)) file_close(i);
  }

  // Writes the archive with the independent writer; returns its path.
  std::string archive(const std::vector<Input>& lumps, const std::string& file = "game.rpg") {
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/storage/lumps.py", dir_.file(file)};
    for (std::size_t i = 0; i < lumps.size(); ++i) {
      std::string data = dir_.file("in/" + std::to_string(i));
      EXPECT_TRUE(testkit::write_file(data, lumps[i].data));
      argv.push_back(lumps[i].name);
      argv.push_back(data);
    }
    EXPECT_EQ(testkit::run_tool(argv).status, 0);
    return dir_.file(file);
  }

  static std::set<std::string> listing(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
      names.insert(std::filesystem::relative(e.path(), folder).string());
    return names;
  }

  static bool same_bytes(const std::string& a, const std::string& b) {
    return testkit::run_tool({"cmp", a, b}).status == 0;
  }

  testkit::TempDir dir_;
  std::string out_ = dir_.file("out");
};

Input lump(const std::string& name, std::size_t size, std::uint32_t seed = 1) {
  return {name, testkit::random_bytes(size, seed)};
}

}  // namespace

TEST_F(Lumps, ArchivesUnlumpToLowerCaseFilesHoldingTheInputBytes) {
  ASSERT_TRUE(testkit::have_tool("python3") && testkit::have_tool("cmp"));
  std::vector<Input> inputs = {
      lump("Foo.BIN", 3, 1),        lump("GENERAL.reld", 0x010203, 2), lump("empty.txt", 0),
      lump("piece.dat", 65536, 3), lump("Over64K.DAT", 65537, 4),    lump(std::string(25, 'A') + std::string(25, 'b'), 100, 5),
      lump("Archinym.LMP", 40, 6),
  };
  std::string rpg = archive(inputs);
  testkit::MessageSinkScope sink;
  EXPECT_TRUE(unlump(rpg, out_, true, false));
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  std::set<std::string> expected;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string lower = inputs[i].name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    expected.insert(lower);
    EXPECT_TRUE(same_bytes(dir_.file("in/" + std::to_string(i)), out_ + "/" + lower)) << inputs[i].name;
  }
  EXPECT_EQ(listing(out_), expected);
}

TEST_F(Lumps, NamesDifferingOnlyInCaseEndAsOneFile) {
  std::string rpg = archive({lump("DATA.bin", 10, 1), lump("data.BIN", 20, 2)});
  testkit::MessageSinkScope sink;
  unlump(rpg, out_ + "/", false, false);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(listing(out_), std::set<std::string>{"data.bin"});
  EXPECT_TRUE(same_bytes(dir_.file("in/1"), out_ + "/data.bin"));
}

TEST_F(Lumps, FiftyCharacterNamesPassFiftyOneIsTheNameFault) {
  std::string n50(50, 'k'), n51(51, 'k');
  std::string rpg = archive({lump("first", 4), lump(n50, 4), lump(n51, 4), lump("after", 4)});
  testkit::MessageSinkScope sink;
  unlumpfile(rpg, "", out_, false, false);
  // The 51-character name starts at byte 73 (from 0); the walk then stands
  // after its terminator, at byte 126 counted from 1.
  EXPECT_EQ(sink.messages(), (std::vector<Message>{
                                 {ErrorLevel::DebugLine, rpg + " appears to be corrupt: lump name length not in range "
                                                               "1--50: '" + n51 + "' @ 126"}}));
  EXPECT_EQ(listing(out_), (std::set<std::string>{"first", n50}));

  sink.clear();
  unlumpfile(rpg, "", out_, true, false);
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::ErrorScreen);
  EXPECT_EQ(sink.messages()[0].text.rfind(rpg + " appears to be corrupt: lump name length", 0), 0u);
  EXPECT_NE(sink.messages()[0].text.find(kHint), std::string::npos);
}

TEST_F(Lumps, NamesThatCouldLeaveTheFolderAreRefusedAndWriteNothingOutside) {
  std::string outside = dir_.file("escape.bin");
  std::string names[] = {"../escape.bin", "..\\escape.bin", "sub/../../escape.bin", outside, "..", "."};
  for (const std::string& evil : names) {
    std::string rpg = archive({lump("before", 4), lump(evil, 8), lump("behind", 4)});
    std::set<std::string> before = listing(dir_.path());
    testkit::MessageSinkScope sink;
    unlumpfile(rpg, "", out_, true, false);
    std::string lower = evil;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(sink.messages().size(), 1u) << evil;
    EXPECT_EQ(sink.messages()[0].level, ErrorLevel::ErrorScreen);
    EXPECT_EQ(sink.messages()[0].text,
              rpg + " appears to be corrupt: unallowable lump name '" + lower + "'" + kHint +
                  "https://maverlin.example.org/help/unlumping");
    before.insert("out/before");
    EXPECT_EQ(listing(dir_.path()), before) << evil;
    EXPECT_FALSE(testkit::file_exists(outside));
  }
}

TEST_F(Lumps, ALinkPlantedInTheFolderIsNotWrittenThrough) {
  std::string outside = dir_.file("outside.bin");
  ASSERT_TRUE(testkit::write_file(outside, "keep me"));
  ASSERT_EQ(::symlink(outside.c_str(), (out_ + "/link.bin").c_str()), 0);
  std::string rpg = archive({lump("LINK.bin", 100), lump("next", 5)});
  testkit::MessageSinkScope sink;
  unlump(rpg, out_, false, false);
  EXPECT_EQ(testkit::read_text(outside), "keep me");
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "unlumpfile(" + rpg + "): " + out_ + "/link.bin not writable, skipping"));
  EXPECT_TRUE(same_bytes(dir_.file("in/1"), out_ + "/next"));
}

TEST_F(Lumps, BadSizesAreTheSizeFault) {
  // Built by hand: the writer only writes true sizes.
  struct Case {
    const char* what;
    std::string size;
    std::string text;
  } cases[] = {
      {"top bit set", std::string("\x00\x80\x00\x00", 4), "bad lump size -2147483648 exceeds source size 16"},
      {"one past the archive", std::string("\x00\x00\x11\x00", 4), "bad lump size 17 exceeds source size 16"},
      {"65536", std::string("\x01\x00\x00\x00", 4), "bad lump size 65536 exceeds source size 16"},
  };
  for (const Case& c : cases) {
    std::string rpg = dir_.file("bad.rpg");
    ASSERT_TRUE(testkit::write_file(rpg, std::string("a\0", 2) + std::string(4, '\0') + "b" + std::string("\0", 1) + c.size +
                                             "xxxx"));
    EXPECT_EQ(unlumpfile_internal(rpg, "", out_, false, false), c.text + " (maybe the file is cut short)") << c.what;
    EXPECT_TRUE(testkit::file_exists(out_ + "/a"));
    EXPECT_FALSE(testkit::file_exists(out_ + "/b"));
  }
}

TEST_F(Lumps, ReadLumpSizeReadsTheFourBytesInTheirOrder) {
  struct Case {
    std::string bytes;
    std::int32_t size;
    std::int64_t after;
  } cases[] = {
      {std::string("\x00\x00\x10\x00", 4), 16, 4},
      {std::string("\x01\x00\x00\x00", 4), 65536, 4},
      {"\x34\x12\x78\x56", 0x12345678, 4},
      {std::string("\x00\x80\x00\x00", 4), -2147483647 - 1, 4},
      {std::string("\x02\x00", 2), 131072, 2},
  };
  for (const Case& c : cases) {
    std::string f = dir_.file("size");
    ASSERT_TRUE(testkit::write_file(f, c.bytes));
    int fnum = 0;
    ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, fnum), 0);
    EXPECT_EQ(read_lump_size(fnum), c.size);
    EXPECT_EQ(file_tell(fnum), c.after);
    file_close(fnum);
  }
}

TEST_F(Lumps, ExtractLumpStopsAtTheEndOfTheArchive) {
  std::string f = dir_.file("short");
  ASSERT_TRUE(testkit::write_file(f, "header0123456789"));
  int fnum = 0;
  ASSERT_EQ(OPENFILE(f, FOR_BINARY | ACCESS_READ, fnum), 0);
  ASSERT_TRUE(file_seek(fnum, 6));
  testkit::MessageSinkScope sink;
  EXPECT_FALSE(extract_lump(fnum, "short", out_ + "/part", 1 << 30, false));
  file_close(fnum);
  EXPECT_EQ(testkit::read_text(out_ + "/part"), "0123456789");
  EXPECT_EQ(sink.texts(),
            std::vector<std::string>{"unlumpfile(short): " + out_ + "/part cut short at 10 of 1073741824 bytes"});
}

TEST_F(Lumps, AnArchiveCutShortKeepsTheLumpsBeforeAndWhatTheCutOneHolds) {
  std::vector<Input> inputs = {lump("one.bin", 100000, 1), lump("Two.BIN", 70000, 2)};
  std::string rpg = archive(inputs);
  std::int64_t full = static_cast<std::int64_t>(testkit::read_file(rpg).size());
  ASSERT_EQ(::truncate(rpg.c_str(), full - 30000), 0);
  testkit::MessageSinkScope sink;
  unlump(rpg, out_, true, false);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{"unlumpfile(" + rpg + "): " + out_ +
                                                   "/two.bin cut short at 40000 of 70000 bytes"});
  EXPECT_TRUE(same_bytes(dir_.file("in/0"), out_ + "/one.bin"));
  testkit::Bytes two = testkit::read_file(out_ + "/two.bin");
  EXPECT_EQ(two, testkit::Bytes(inputs[1].data.begin(), inputs[1].data.begin() + 40000));
}

TEST_F(Lumps, ADestinationTheFilterRefusesIsSkippedAndTheWalkGoesOn) {
  std::string rpg = archive({lump("denied.bin", 10), lump("next", 5)});
  set_OPEN_hook(
      [](const std::string& name, bool writing, bool) {
        return writing && name.ends_with("denied.bin") ? FilterVerdict::DENY : FilterVerdict::DONT_HOOK;
      },
      true, true);
  std::string dest = out_ + "/denied.bin";
  {
    testkit::MessageSinkScope sink;
    unlump(rpg, out_, true, false);
    EXPECT_EQ(sink.messages(), (std::vector<Message>{{ErrorLevel::ErrorScreen,
                                                      "Could not unlump " + dest + " (file not writeable) from " + rpg +
                                                          ". Some game data will be missing."}}));
    EXPECT_TRUE(same_bytes(dir_.file("in/1"), out_ + "/next"));
  }
  ASSERT_TRUE(testkit::write_file(dest, "old"));
  testkit::MessageSinkScope sink;
  unlump(rpg, out_, false, false);
  EXPECT_EQ(sink.messages(), (std::vector<Message>{
                                 {ErrorLevel::DebugLine, "unlumpfile(" + rpg + "): " + dest + " not writable, skipping"},
                                 {ErrorLevel::DebugLine, "(file already exists)"}}));
  EXPECT_EQ(testkit::read_text(dest), "old");
}

TEST_F(Lumps, AFailedWriteLeavesNoPartLumpAndIsReported) {
  std::string rpg = archive({lump("full.bin", 50000), lump("next", 5)});
  set_file_write_fault([](int, const std::string& name, std::size_t count) -> std::size_t {
    return name.ends_with("full.bin") ? count / 2 : count;
  });
  testkit::MessageSinkScope sink;
  unlump(rpg, out_, false, false);
  EXPECT_TRUE(sink.has(ErrorLevel::DebugLine, "unlumpfile(" + rpg + "): " + out_ + "/full.bin not writable, skipping"));
  EXPECT_FALSE(testkit::file_exists(out_ + "/full.bin"));
  EXPECT_TRUE(same_bytes(dir_.file("in/1"), out_ + "/next"));
}

TEST_F(Lumps, VerboseListsEachEntryOnTheConsole) {
  std::string rpg = archive({{"Foo.BIN", testkit::bytes_of("abc")}, {"bar", testkit::bytes_of("x")}});
  testkit::MessageSinkScope sink;
  testing::internal::CaptureStdout();
  unlump(rpg, out_, false, true);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "lump 'Foo.BIN'\t at 13\t len 3\t (renamed to 'foo.bin')\n"
            "lump 'bar'\t at 24\t len 1\n");
}

TEST_F(Lumps, AnArchiveThatCannotBeOpened) {
  std::string missing = dir_.file("missing.rpg");
  testkit::MessageSinkScope sink;
  unlumpfile(missing, "", out_, false, false);
  EXPECT_EQ(sink.texts(), std::vector<std::string>{missing + " appears to be corrupt: Can't open file"});
  EXPECT_EQ(unlumpfile_internal(missing, "", out_, true, false), "Can't open file");
}

TEST_F(Lumps, ExtractGameLumpFromAnArchiveUsesTheNameAsAMask) {
  std::string rpg = archive({lump("Archinym.LMP", 10, 1), lump("other.bin", 10, 2), lump("arch.lmp", 3, 3)});
  testkit::MessageSinkScope sink;
  extract_game_lump(rpg, "ARCHINYM.lmp", out_, false);
  extract_game_lump(rpg, "absent.lmp", out_, true);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(listing(out_), std::set<std::string>{"archinym.lmp"});
  EXPECT_TRUE(same_bytes(dir_.file("in/0"), out_ + "/archinym.lmp"));
}

TEST_F(Lumps, ExtractGameLumpFromAFolderFindsTheFileInAnyCase) {
  std::string game = dir_.file("game.rpgdir");
  ASSERT_EQ(::mkdir(game.c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(game + "/Archinym.lmp", "archinym"));
  ASSERT_EQ(::chmod((game + "/Archinym.lmp").c_str(), 0444), 0);
  testkit::MessageSinkScope sink;
  extract_game_lump(game, "archinym.lmp", out_, false);
  extract_game_lump(game, "absent.lmp", out_, true);
  EXPECT_TRUE(sink.empty()) << sink.texts()[0];
  EXPECT_EQ(listing(out_), std::set<std::string>{"archinym.lmp"});
  EXPECT_EQ(testkit::read_text(out_ + "/archinym.lmp"), "archinym");
  struct stat st;
  ASSERT_EQ(::stat((out_ + "/archinym.lmp").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(Lumps, ExtractGameLumpNeverReachesOutsideTheGame) {
  std::string game = dir_.file("game.rpgdir");
  ASSERT_EQ(::mkdir(game.c_str(), 0700), 0);
  ASSERT_TRUE(testkit::write_file(dir_.file("secret"), "secret"));
  ASSERT_EQ(::symlink(dir_.file("secret").c_str(), (game + "/Secret.lmp").c_str()), 0);
  ASSERT_TRUE(testkit::write_file(dir_.file("beside.lmp"), "beside"));
  std::string rpg = archive({lump("a.lmp", 3)});
  testkit::MessageSinkScope sink;
  extract_game_lump(game, "secret.lmp", out_, false);
  EXPECT_TRUE(sink.has(ErrorLevel::ErrorLine, "extract_game_lump: " + game + "/Secret.lmp leads outside " + game));
  for (const std::string& g : {game, rpg}) {
    for (const std::string& name : {std::string("../beside.lmp"), std::string(".."), std::string("sub/x.lmp"), dir_.file("beside.lmp")}) {
      sink.clear();
      extract_game_lump(g, name, out_, false);
      EXPECT_EQ(sink.messages(),
                (std::vector<Message>{{ErrorLevel::BugLine, "extract_game_lump: unallowable lump name '" + name + "'"}}));
    }
  }
  EXPECT_TRUE(listing(out_).empty());
}
