// The file browser's list built from real folders: the rows of the path and
// of each browse kind, the checks that say what a file is, the progress bar,
// and the natural order of the captions.
#include "tools/browse_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/env_scope.h"
#include "core/filesys.h"
#include "graphics/draw/uicolors.h"
#include "graphics/fake_backend.h"
#include "graphics/gfx_test_util.h"
#include "graphics/pages/pages.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "kit/temp_dir.h"

namespace {

// Two different palette colours that SetUp gives to every box style, so the progress test can tell
// an edge pixel from a background one.
constexpr int kEdge = 40, kBack = 60;

// True only for exit status 0. The arguments are a copy, so putting the interpreter's name in
// front leaves the caller's list alone.
bool run_python(std::vector<std::string> args) {
  args.insert(args.begin(), "python3");
  return testkit::run_tool(args).status == 0;
}
std::string source(const std::string& rel) { return testkit::test_source_dir() + "/" + rel; }

std::vector<std::string> captions(const std::vector<BrowseMenuEntry>& list) {
  std::vector<std::string> out;
  for (const BrowseMenuEntry& e : list) out.push_back(e.caption);
  return out;
}
std::vector<std::int32_t> kinds(const std::vector<BrowseMenuEntry>& list) {
  std::vector<std::int32_t> out;
  for (const BrowseMenuEntry& e : list) out.push_back(e.kind);
  return out;
}

// ---- natural order ----

struct OrderCase {
  const char* a;
  const char* b;
  int sign;  // of compare(a, b)
};

TEST(NaturalOrder, ComparesDigitRunsByValueAndLettersWithoutCase) {
  const OrderCase cases[] = {
      {"Level 2", "Level 10", -1},
      {"a", "B", -1},
      {"x01", "x1", -1},
      {"abc", "ABC", 0},
      {"abc", "abcd", -1},
      {"", "a", -1},
      {"", "", 0},
      {"a9z", "a10b", -1},
      {"a10b", "a10c", -1},
      {"part 7 b", "part 7 a", 1},
      // Runs that begin with "0" go character by character, to their end.
      {"a007", "a07", -1},
      {"file0010", "file009", -1},
      {"0", "00", -1},
      // The largest 64-bit value is still a value; two runs that both reach
      // it go character by character.
      {"n9223372036854775806", "n9223372036854775807", -1},
      {"n9223372036854775807", "n9223372036854775808", -1},
      {"n99999999999999999999", "n100000000000000000000", 1},
      {"n99999999999999999999", "n5", 1},
      // Bytes above 127 are compared as unsigned bytes, without folding.
      {"\xE9", "z", 1},
      {"\xC9", "\xE9", -1},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    // Each pair is compared both ways round, so an answer that depends on which side a caption
    // stands fails. Only the sign is checked, so a result of 8 counts the same as 1.
    const int ab = natural_caption_compare(c.a, c.b), ba = natural_caption_compare(c.b, c.a);
    EXPECT_EQ((ab > 0) - (ab < 0), c.sign);
    EXPECT_EQ((ba > 0) - (ba < 0), -c.sign);
  }
}

// Where both rules agree (lower-case letters, numbers without leading
// zeros) our order is coreutils' version sort.
TEST(NaturalOrder, AgreesWithVersionSortOfCoreutils) {
  if (!testkit::have_tool("sort")) GTEST_SKIP() << "no sort";
  // A fixed seed gives next() the same sequence on each run. It must not be 0: shifts and
  // exclusive-ors of 0 give 0 again, and every number drawn would be the same.
  std::uint32_t x = 12345;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  std::vector<std::string> names;
  for (int n = 0; n < 3000; n++) {
    std::string name;
    bool digits = next() % 2;
    // One to four parts, letters and digits in turn. Two numbers never touch and each is at least
    // 1, so no digit run begins with "0", where the two orders may differ.
    for (int part = 1 + int(next() % 4); part > 0; part--, digits = !digits) {
      if (digits)
        name += std::to_string(1 + next() % (next() % 2 ? 30 : 4000000000u));
      else
        for (int k = 1 + int(next() % 3); k > 0; k--) name += char('a' + next() % 4);
    }
    names.push_back(name);
  }
  std::string input;
  for (const std::string& n : names) input += n + "\n";
  // The C locale keeps the user's own collation out of sort, so letters are ordered by their
  // bytes.
  const testkit::ToolResult sorted = testkit::run_tool({"env", "LC_ALL=C", "sort", "-V"}, input);
  ASSERT_EQ(sorted.status, 0);
  std::vector<BrowseMenuEntry> list(names.size());
  for (std::size_t i = 0; i < names.size(); i++) {
    list[i].kind = kEntrySelectable;
    // Caption and name are equal, so the name can't break a tie in another way. A name drawn twice
    // prints the same line twice, so the order of such twins doesn't show in the output.
    list[i].caption = list[i].filename = names[i];
  }
  sort_browse_entries(list, 0, std::int32_t(list.size()) - 1);
  std::string ours;
  for (const BrowseMenuEntry& e : list) ours += e.caption + "\n";
  EXPECT_EQ(ours, sorted.out);
}

TEST(SortEntries, ByKindThenCaptionThenNameBytesWithinTheRange) {
  struct Row {
    std::int32_t kind;
    const char* caption;
    const char* filename;
  };
  const Row rows[] = {{kEntryRoot, "/", "/"},         {kEntryUnselectable, "a", "u"}, {kEntrySelectable, "B", "b2"},
                      {kEntrySubfolder, "z", "z"},    {kEntrySelectable, "b", "b1"},  {kEntrySelectable, "a", "a"},
                      {kEntrySelectable, "b", "B0"},  {kEntryDrive, "/", "/"}};
  std::vector<BrowseMenuEntry> list;
  for (const Row& r : rows) {
    list.emplace_back();
    list.back().kind = r.kind;
    list.back().caption = r.caption;
    list.back().filename = r.filename;
  }
  // Both ends of the range are included: rows 1 to 6 are sorted, while the root at 0 and the drive
  // at 7 keep their places. The captions "B", "b" and "b" tie without case, so the bytes of the
  // names decide: "B0", then "b1", then "b2".
  sort_browse_entries(list, 1, 6);
  std::vector<std::string> names;
  for (const BrowseMenuEntry& e : list) names.push_back(e.filename);
  EXPECT_EQ(names, (std::vector<std::string>{"/", "z", "a", "B0", "b1", "b2", "u", "/"}));
}

// ---- building the list ----

class BrowseList : public fakegfx::GfxTest {
 protected:
  // Builds the demo games once for the whole suite. Every test reads the same home/ folder, so a
  // test that needs files of its own must put them in dir_ instead.
  static void SetUpTestSuite() {
    suite_ = new testkit::TempDir;
    ASSERT_EQ(::mkdir(suite_->file("home").c_str(), 0700), 0);
    ASSERT_TRUE(run_python({source("gamedata/demo_games.py"), suite_->file("home/games")}));
  }
  static void TearDownTestSuite() {
    delete suite_;
    suite_ = nullptr;
  }
  void SetUp() override {
    GfxTest::SetUp();
    make_start_pages();
    for (BoxStyle& b : boxlook()) b = BoxStyle{kEdge, kBack, 0};
    ::mkdir(dir_.file("tmp").c_str(), 0700);
    // The browser's temporary files go to a folder of this test alone, which lets a test check
    // that nothing stays behind in it.
    set_tmpdir_path(dir_.file("tmp") + "/");
    state_->menu.size = 17;
  }
  void TearDown() override {
    // The path is global and would otherwise still name a folder inside dir_ after this fixture is
    // gone.
    set_tmpdir_path("");
    GfxTest::TearDown();
  }
  static std::string home() { return suite_->file("home"); }
  // The list starts empty on each call, but state_ carries over from the build before. Call
  // renew() first where an old cursor or flag would change the outcome.
  std::vector<BrowseMenuEntry> build(std::int32_t kind, const std::string& folder, const std::string& mask = "") {
    state_->kind = kind;
    state_->mask = mask;
    state_->current_folder = folder;
    std::vector<BrowseMenuEntry> list;
    build_browse_list(list, *state_);
    return list;
  }
  std::string cursor_caption(const std::vector<BrowseMenuEntry>& list) const {
    return state_->menu.pt >= 0 && std::size_t(state_->menu.pt) < list.size() ? list[std::size_t(state_->menu.pt)].caption
                                                                              : "<none>";
  }

  inline static testkit::TempDir* suite_ = nullptr;
  testkit::TempDir dir_;
  // Read when the fixture is constructed, which is after SetUpTestSuite has set suite_.
  EnvScope home_{"HOME", home()};
  // A fresh state loses the page size given in SetUp, so it is set again here. The progress bar's
  // height on the page depends on it.
  void renew() {
    state_ = std::make_unique<BrowseState>();
    state_->menu.size = 17;
  }
  std::unique_ptr<BrowseState> state_ = std::make_unique<BrowseState>();
};

struct FolderCase {
  const char* folder;  // under home/
  std::int32_t kind;
  const char* mask;
  bool hidden;
  std::vector<std::string> rows;  // after "/", "/", "home/"
  // In the cases below 1 is a folder of the path, 2 a subfolder and 3 a row that can be chosen.
  std::vector<std::int32_t> row_kinds;
  const char* cursor;
};

TEST_F(BrowseList, RowsOfTheGamesFolderByKind) {
  const std::string about = "A small game made to test the player";
  const FolderCase cases[] = {
      {"games/", kBrowseRpg, "", false, {"games/", "notes", "Demo Quest 2", "Demo Quest 10"}, {1, 2, 3, 3}, "Demo Quest 2"},
      {"games/", kBrowseRpg, "", true, {"games/", ".hidden", "notes", "Demo Quest 2", "Demo Quest 10"},
       {1, 2, 2, 3, 3}, "Demo Quest 2"},
      {"games/", kBrowseReload, "", false, {"games/", "beta.rpgdir", "keep.saves", "notes"}, {1, 2, 2, 2},
       "beta.rpgdir"},
      {"games/notes/", kBrowseAny, "*.TXT", false, {"games/", "notes/", "readme.txt"}, {1, 1, 3}, "readme.txt"},
      // A text that is no script source is not listed at all.
      {"games/notes/", kBrowseScripts, "", false, {"games/", "notes/"}, {1, 1}, "notes/"},
      {"games/", kBrowseFolder, "", false, {"games/", "beta.rpgdir", "notes", "Select this folder"}, {1, 2, 2, 3},
       "Select this folder"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " kind " + std::to_string(c.kind));
    renew();
    state_->show_hidden = c.hidden;
    const std::string folder = home() + "/" + c.folder;
    const std::vector<BrowseMenuEntry> list = build(c.kind, folder, c.mask);
    // These three rows come first in each case: the drive, the root, and one row for the user
    // folder, however deep it lies.
    std::vector<std::string> rows{"/", "/", "home/"};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    std::vector<std::int32_t> row_kinds{kEntryDrive, kEntryRoot, kEntryPathFolder};
    row_kinds.insert(row_kinds.end(), c.row_kinds.begin(), c.row_kinds.end());
    EXPECT_EQ(captions(list), rows);
    EXPECT_EQ(kinds(list), row_kinds);
    EXPECT_EQ(cursor_caption(list), c.cursor);
    EXPECT_EQ(state_->drives_shown, 1);
    // The menu's last is the index of the final row, not the number of rows.
    EXPECT_EQ(state_->menu.last, std::int32_t(list.size()) - 1);
    // Confirming a path row joins the names from the root to it.
    std::string joined;
    for (const BrowseMenuEntry& e : list)
      if (e.kind == kEntryRoot || e.kind == kEntryPathFolder) joined += e.filename;
    // The single "home/" row stands for the whole way from the root to the user folder, so its
    // filename has to hold all those folders or the joined path would have a gap. The drive row is
    // left out because its "/" would be counted twice.
    EXPECT_EQ(joined, folder);
  }
  renew();
  const std::vector<BrowseMenuEntry> games = build(kBrowseRpg, home() + "/games/");
  ASSERT_EQ(games.size(), 7u);
  // Games are sorted by their titles, not their file names: beta.rpgdir is "Demo Quest 2" and so
  // comes before alpha.rpg, "Demo Quest 10".
  EXPECT_EQ(games[5].filename, "beta.rpgdir");
  EXPECT_EQ(games[6].filename, "alpha.rpg");
  EXPECT_EQ(games[5].about, about);
  EXPECT_EQ(games[6].about, about);
  // The caption is the game's title, while display_name keeps the file's own name.
  EXPECT_EQ(games[6].display_name, "alpha.rpg");
  state_->kind = kBrowseFolder;
  EXPECT_EQ(build(kBrowseFolder, home() + "/games/").back().about, home() + "/games/");
  // What was taken out of the games to read them is gone again.
  std::vector<std::string> left;
  findfiles(dir_.file("tmp"), "*", fileTypeFileOrDir, true, left);
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(BrowseList, PathOutsideTheUserFolderListsEveryFolder) {
  // None of these may be folded into one row: "/" is the start of every path, the second does not
  // contain the folder browsed, and the third is not absolute.
  for (const std::string& user : {std::string("/"), dir_.file("elsewhere"), std::string("relative/home")}) {
    SCOPED_TRACE(user);
    EnvScope other("HOME", user);
    renew();
    const std::vector<BrowseMenuEntry> list = build(kBrowseRpg, home() + "/games/notes/");
    std::vector<std::string> expected{"/", "/"};
    // The leading slash is dropped because the root has a row of its own. Each piece keeps its
    // closing slash, so "tmp/x/home/" gives "tmp/", "x/" and "home/".
    std::string rest = home().substr(1) + "/games/notes/";
    for (std::size_t start = 0, end; (end = rest.find('/', start)) != std::string::npos; start = end + 1)
      expected.push_back(rest.substr(start, end - start + 1));
    EXPECT_EQ(captions(list), expected);
    // With no game to choose, the cursor rests on the last folder of the path.
    EXPECT_EQ(cursor_caption(list), "notes/");
  }
}

TEST_F(BrowseList, KeepsTheDrivesUnlessToldToReadTheirLabels) {
  std::vector<BrowseMenuEntry> list;
  state_->current_folder = home() + "/games/";
  state_->kind = kBrowseRpg;
  build_browse_list(list, *state_);
  // A changed caption shows whether the next build wrote the drive row anew or left it. It
  // survives while drives_shown still counts the row from the first build.
  list[0].caption = "kept";
  build_browse_list(list, *state_);
  EXPECT_EQ(list[0].caption, "kept");
  state_->drives_shown = 0;
  state_->read_drive_labels = true;
  build_browse_list(list, *state_);
  EXPECT_EQ(list[0].caption, "/");
  // The build clears the request once it has served it, so later builds keep the drives again.
  EXPECT_FALSE(state_->read_drive_labels);
  // No folder: the drives alone.
  state_->current_folder.clear();
  build_browse_list(list, *state_);
  EXPECT_EQ(captions(list), std::vector<std::string>{"/"});
  EXPECT_EQ(state_->menu.pt, 0);
}

TEST_F(BrowseList, KindsWithoutMasksReportAnEngineBugAndListNoFiles) {
  const struct {
    std::int32_t kind;
    const char* bug;
  } cases[] = {{kBrowseAny, "browse(): browseAny with missing fmask"}, {12, "browse(): unknown file type 12"},
               {-1, "browse(): unknown file type -1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bug);
    // Messages of the case before are dropped, since the check below compares the whole sink and
    // so demands exactly one message for each build.
    sink.clear();
    renew();
    const std::vector<BrowseMenuEntry> list = build(c.kind, home() + "/games/");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{c.bug});
    // Game folders are folders here; saves folders stay hidden.
    EXPECT_EQ(captions(list), (std::vector<std::string>{"/", "/", "home/", "games/", "beta.rpgdir", "notes"}));
  }
}

TEST_F(BrowseList, NamesShowControlAndHighBytesAsQuestionMarks) {
  const std::string folder = dir_.file("odd") + "/";
  ::mkdir(folder.c_str(), 0700);
  // The bytes sit on both sides of the limits: 0x7F, 0x85 and 0xA0 are replaced, while 0xA1 and
  // 0xE9 are shown as they are.
  const std::string names[] = {"a\nb.txt", std::string("caf\x85\xE9.txt"), std::string("\x7F\xA0\xA1.txt")};
  for (const std::string& n : names) ASSERT_TRUE(testkit::write_file(folder + n, "x"));
  std::vector<BrowseMenuEntry> list = build(kBrowseAny, folder, "*.txt");
  // Only the three files at the end are of interest; the rows of the path before them depend on
  // where the temporary folder lies.
  list.erase(list.begin(), list.end() - 3);
  std::vector<std::string> shown, real;
  for (const BrowseMenuEntry& e : list) {
    shown.push_back(e.display_name);
    real.push_back(e.filename);
    EXPECT_EQ(e.caption, e.display_name);
  }
  // The order follows the replaced text: "?" sorts before "a", although the real first byte 0x7F
  // would come after "c". The filename keeps the real bytes, because "?" would name another file.
  EXPECT_EQ(shown, (std::vector<std::string>{"??\xA1.txt", "a?b.txt", "caf?\xE9.txt"}));
  EXPECT_EQ(real, (std::vector<std::string>{names[2], names[0], names[1]}));
}

TEST_F(BrowseList, AFolderThatCantBeReadSaysSo) {
  const std::string missing = dir_.file("missing") + "/";
  std::vector<BrowseMenuEntry> list = build(kBrowseRpg, missing);
  ASSERT_EQ(list.back().kind, kEntryUnselectable);
  EXPECT_EQ(list.back().caption, "Can't read this folder");
  // The system's own reason closes the message, and the same text goes to the alert.
  EXPECT_EQ(list.back().about, "Can't read " + missing + ": No such file or directory");
  EXPECT_EQ(state_->alert, list.back().about);
}

TEST_F(BrowseList, AFolderWithoutReadPermissionSaysSo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  const std::string locked = dir_.file("locked") + "/";
  ::mkdir(locked.c_str(), 0);
  std::vector<BrowseMenuEntry> list = build(kBrowseRpg, locked);
  EXPECT_EQ(list.back().about, "Can't read " + locked + ": Permission denied");
  ::chmod(locked.c_str(), 0700);
}

TEST_F(BrowseList, ARebuildShowsItsProgress) {
  const std::string folder = dir_.file("many") + "/";
  ::mkdir(folder.c_str(), 0700);
  for (int i = 0; i < 40; i++) ASSERT_TRUE(testkit::write_file(folder + "f" + std::to_string(i), ""));
  int presents = 0;
  fakegfx::backend.on_present = [&presents] { presents++; };
  std::vector<BrowseMenuEntry> list;
  state_->current_folder = folder;
  state_->mask = "*";
  build_browse_list(list, *state_);
  EXPECT_EQ(presents, 0) << "the first build shows no progress";
  EXPECT_TRUE(state_->progress_shown);
  // Wipes the page so that the pixels checked below can only come from the second build.
  frame_clear(page_frame(vpage), 0);
  build_browse_list(list, *state_);
  // One step for every 16th row added; the drive row is kept from the
  // first build.
  const int rows = int(list.size()), steps = (rows - 1) / 16;
  // Forty files with a drive, a root and at least one folder make 43 rows or more, and 42 / 16 is
  // 2. Fewer steps would leave too little of a bar to check.
  ASSERT_GE(steps, 2);
  EXPECT_EQ(state_->progress, steps);
  EXPECT_EQ(presents, steps);
  const Frame* page = page_frame(vpage);
  // The bar lies below the list: 17 rows of 9 pixels and 32 more give 185. Its box runs from x 5
  // to 314 and is 12 pixels high.
  const int y = 17 * 9 + 32;
  EXPECT_EQ(gfxtest::pix(page, 5, y), kEdge);
  EXPECT_EQ(gfxtest::pix(page, 314, y + 11), kEdge);
  // On this line the background colour runs one pixel further than the steps: after 2 steps x 6, 7
  // and 8 have it and x 9 has the edge colour.
  for (int x = 6; x < 6 + steps + 1; x++) EXPECT_EQ(gfxtest::pix(page, x, y + 1), kBack) << x;
  EXPECT_EQ(gfxtest::pix(page, 6 + steps + 1, y + 1), kEdge);
  EXPECT_EQ(gfxtest::pix(page, 6, y + 6), kEdge);
  // 308 is the room between the box's edges at 5 and 314. A step at full length must leave the
  // count there, or the bar would grow out of its box.
  state_->progress = 308;
  browse_progress_step(*state_);
  EXPECT_EQ(state_->progress, 308);
}

}  // namespace
