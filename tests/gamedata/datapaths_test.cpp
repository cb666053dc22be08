/*
 * Checks where data files are looked for, which paths are refused, and how the small records that
 * describe a game are read and written. The fixture gives each test its own game and program
 * folders and a third folder to run in; a test fills them with files, calls a lookup and compares
 * the path it gets. Messages go to the game's sink, so a test can also tell a silent refusal from
 * an announced one. Tests that depend on relative paths must enter the third folder with InFolder
 * first.
 */
#include "gamedata/datapaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>

#include "core/build_info.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/session.h"
#include "graphics/text/fonts.h"
#include "storage/reload.h"

namespace {

using namespace RELOAD;

// Runs in another current folder and puts the old one back.
struct InFolder {
  explicit InFolder(const std::string& folder) {
    char buf[4096];
    old = getcwd(buf, sizeof buf) ? buf : ".";
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  // The current folder belongs to the whole process, so leaving it changed would alter the
  // relative lookups of later tests. InFolder is declared inside the test body, so it goes back
  // before the fixture's folders are torn down.
  ~InFolder() { EXPECT_EQ(chdir(old.c_str()), 0); }
  std::string old;
};

struct DataPaths : testing::Test {
  gdtest::GameScope game;
  testkit::TempDir program, current;
  DataPaths() { set_program_dir_path(program.path()); }
  void make(const std::string& path, const std::string& text = "x") {
    ASSERT_TRUE(testkit::write_file(path, text));
  }
};

TEST_F(DataPaths, TheFontBuilderFindsDataFilesOnceTheHooksAreInstalled) {
  InFolder here(current.path());
  ASSERT_EQ(makedir(program.file("data")), 0);
  ASSERT_EQ(makedir(program.file("data/bigfont")), 0);
  make(program.file("data/bigfont/65.bmp"));
  install_gamedata_hooks();
  EXPECT_EQ(font_file_hooks().finddatafile("bigfont/65.bmp"), program.path() + "/data/bigfont/65.bmp");
  // Characters without a picture are the usual case: not announced.
  EXPECT_EQ(font_file_hooks().finddatafile("bigfont/66.bmp"), "");
  EXPECT_TRUE(game.sink.empty());
}

TEST_F(DataPaths, CandidatesInOrderAndTheKindAskedFor) {
  InFolder here(current.path());
  ASSERT_EQ(makedir("data"), 0);
  // both.txt lies in two places and the one in data/ under the current folder wins; the other
  // files exist once each, which shows that the remaining places are tried too.
  make(current.file("data/both.txt"));
  make(program.file("both.txt"));
  make(program.file("beside.txt"));
  ASSERT_EQ(makedir(program.file("data")), 0);
  make(program.file("data/deep.txt"));
  make("here.txt");
  ASSERT_EQ(makedir(program.file("data/gfx")), 0);
  EXPECT_EQ(finddatafile("both.txt", true), "data/both.txt");
  EXPECT_EQ(finddatafile("here.txt", true), "here.txt");
  EXPECT_EQ(finddatafile("beside.txt", true), program.path() + "/beside.txt");
  EXPECT_EQ(finddatafile("deep.txt", true), program.path() + "/data/deep.txt");
  EXPECT_EQ(finddatadir("gfx", true), program.path() + "/data/gfx");
  EXPECT_EQ(finddatafile("gfx", false), "");
  EXPECT_TRUE(game.sink.empty());
}

TEST_F(DataPaths, MissingAndBlankNamesAreAnnounced) {
  EXPECT_EQ(finddatafile("", true), "");
  EXPECT_EQ(finddatadir("nothing", true), "");
  EXPECT_EQ(finddatafile("nothing", false), "");
  // Only two messages for three calls: the last lookup passes false, which keeps a missing file
  // quiet.
  EXPECT_EQ(game.sink.messages(),
            (std::vector<testkit::Message>{
                {ErrorLevel::BugScreen, "finddatafile/dir: blank filename"},
                {ErrorLevel::ErrorScreen, "Data directory data/nothing not found. The MAVERLIN apparently isn't "
                                          "installed properly. Try reinstalling."}}));
}

TEST_F(DataPaths, NamesThatClimbOrAreAbsoluteAreNeverTried) {
  InFolder here(current.path());
  // The file really exists, so an empty answer means the name was refused. The data folder is made
  // as well, so that data/../secret.txt would lead to the file if it were tried.
  make(program.file("secret.txt"));
  ASSERT_EQ(makedir(program.file("data")), 0);
  for (const std::string& name :
       {program.file("secret.txt"), std::string("../") + filename_of_path(program.path()) + "/secret.txt",
        std::string("data/../secret.txt"), std::string("..\\secret.txt")}) {
    EXPECT_EQ(finddatafile(name, false), "") << name;
  }
}

TEST_F(DataPaths, AssetPathsMustResolveInsideTheAssetFolder) {
  ASSERT_EQ(makedir(program.file("data")), 0);
  ASSERT_EQ(makedir(program.file("data/faces")), 0);
  ASSERT_EQ(makedir(program.file("other")), 0);
  make(program.file("data/faces/hero.png"));
  make(program.file("other/x.png"));
  EXPECT_EQ(asset_data_dir(), program.file("data"));
  EXPECT_EQ(check_asset_path(program.file("data/faces/hero.png")), "faces/hero.png");
  EXPECT_TRUE(game.sink.empty());
  EXPECT_EQ(check_asset_path(program.file("other/x.png")), "");
  EXPECT_EQ(check_asset_path(program.file("data/../other/x.png")), "");
  // The link's own path lies inside data; only following it shows that its target doesn't.
  ASSERT_EQ(symlink(program.file("other/x.png").c_str(), program.file("data/link.png").c_str()), 0);
  EXPECT_EQ(check_asset_path(program.file("data/link.png")), "");
  EXPECT_EQ(game.sink.messages(),
            std::vector<testkit::Message>(
                3, {ErrorLevel::LogAndPopup, "Not a valid asset file: not inside " + program.file("data")}));
  game.sink.clear();
  EXPECT_EQ(check_asset_path(program.file("other/x.png"), false), "");
  EXPECT_EQ(game.sink.messages(), (std::vector<testkit::Message>{
                                      {ErrorLevel::LogOnly, "Not a valid asset file: not inside " + program.file("data")}}));
}

TEST_F(DataPaths, AnAssetFolderIsMadeInTheCurrentFolderWhenMissing) {
  InFolder here(current.path());
  EXPECT_EQ(asset_data_dir(), "data");
  EXPECT_TRUE(is_directory(current.file("data")));
}

TEST_F(DataPaths, BrowseRecordsHoldThirtyEightCharacters) {
  EXPECT_EQ(read_browse_txt("", 0), "");
  EXPECT_EQ(game_display_name("Untitled"), "Untitled");
  write_browse_record("", 1, "About this game");
  write_browse_record("", 0, std::string(45, 'Q'));
  // Two records of 40 bytes: a two-byte length and 38 characters. The 45 Qs were therefore cut, or
  // they would have run into record 1.
  EXPECT_EQ(testkit::read_file(game.file("browse.txt")).size(), 80u);
  EXPECT_EQ(read_game_long_name(""), std::string(38, 'Q'));
  EXPECT_EQ(read_browse_txt(game.file("browse.txt"), 1), "About this game");
  EXPECT_EQ(game_display_name("Untitled"), std::string(38, 'Q'));
  // A length word of 45 in a file written elsewhere.
  std::vector<int> w = {45};
  // Nineteen words hold the 38 characters a record has room for, so the stored length of 45 points
  // past the record and the reader has to cut it down.
  for (int i = 0; i < 19; i++) w.push_back(0x4241);
  ASSERT_TRUE(testkit::write_file(game.file("b2.txt"), gdtest::words(w)));
  EXPECT_EQ(read_browse_txt(game.file("b2.txt"), 0).size(), 38u);
  EXPECT_TRUE(game.sink.empty());
}

std::string this_year() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return std::to_string(1900 + t.tm_year);
}

TEST_F(DataPaths, DistributionRecordDefaults) {
  game_session().game_source_path = "/games/Quest.rpg";
  // A valid root with no children, so the fields below come from defaults: the package and game
  // names are the source file's name without folder and extension.
  ReloadDocument* doc = CreateDocument();
  SETROOTNODE(doc, CREATENODE(doc, "distrib"));
  ASSERT_TRUE(SerializeBin(game.file("distrib.reld"), doc));
  FreeDocument(doc);
  DistribState s;
  distrib_reld_path(s);
  EXPECT_EQ(s.pkgname, "Quest");
  EXPECT_EQ(s.gamename, "Quest");
  EXPECT_EQ(s.license, "COPYRIGHT");
  EXPECT_EQ(s.copyright_year, this_year());
  EXPECT_EQ(s.author, "");
  EXPECT_TRUE(game.sink.empty());

  write_browse_record("", 0, "The \xA9 Quest");
  doc = CreateDocument();
  ReloadNode* root = CREATENODE(doc, "distro");
  SETROOTNODE(doc, root);
  SetChildString(root, "author", "Me");
  SetChildString(root, "license", "GPL");
  AppendChildInteger(root, "colour", 3);
  ASSERT_TRUE(SerializeBin(game.file("distrib.reld"), doc));
  FreeDocument(doc);
  distrib_reld_path(s);
  EXPECT_EQ(s.author, "Me");
  EXPECT_EQ(s.license, "GPL");
  EXPECT_EQ(s.gamename, "The (C) Quest");
  EXPECT_EQ(game.sink.texts(), (std::vector<std::string>{
                                   "root node is not distrib",
                                   "loading:4829, in load_distrib_state: unexpected node node:/colour"}));
  game.sink.clear();
  std::remove(game.file("distrib.reld").c_str());
  distrib_reld_path(s);
  EXPECT_EQ(s.pkgname, "Quest");
  EXPECT_EQ(game.sink.texts(), std::vector<std::string>{"distrib doc not found, create it"});
}

TEST_F(DataPaths, AVersionNodeOfANewerBuildKeepsItsDetails) {
  ReloadDocument* doc = CreateDocument();
  ReloadNode* root = CREATENODE(doc, "");
  SETROOTNODE(doc, root);
  write_version_info_node(root, "editor");
  ReloadNode* node = ChildByName(root, "editor");
  EXPECT_EQ(NodeValueString(node), "MAVERLIN");
  EXPECT_EQ(ChildString(node, "long_version"), long_version_string);
  EXPECT_EQ(ChildString(node, "branch_name"), version_branch);
  EXPECT_EQ(ChildInteger(node, "build_date"), kBuildDate);
  EXPECT_EQ(ChildInteger(node, "branch_revision"), kBuildBranchRevision);

  struct Case {
    std::int64_t branch, revision;
    bool kept;
  };
  // The branch revision decides first and the revision only breaks a tie: in the last row a
  // revision 9 higher doesn't help a lower branch. An equal pair counts as this build and is
  // overwritten.
  const Case cases[] = {{kBuildBranchRevision + 1, 0, true},
                        {kBuildBranchRevision, kBuildRevision + 1, true},
                        {kBuildBranchRevision, kBuildRevision, false},
                        {kBuildBranchRevision - 1, kBuildRevision + 9, false}};
  for (const Case& c : cases) {
    // The round before may have overwritten the details, so the node is filled afresh. The name is
    // replaced even when the details are kept.
    SetNodeString(node, "other");
    SetChildString(node, "long_version", "future");
    SetChildInteger(node, "build_date", 1);
    SetChildInteger(node, "branch_revision", c.branch);
    SetChildInteger(node, "revision", c.revision);
    write_version_info_node(root, "editor");
    EXPECT_EQ(NodeValueString(node), "MAVERLIN");
    EXPECT_EQ(ChildString(node, "long_version") == "future", c.kept) << c.branch << " " << c.revision;
    EXPECT_EQ(ChildInteger(node, "build_date") == 1, c.kept);
  }
  FreeDocument(doc);
}

TEST_F(DataPaths, LinesAreWrittenEscapedWithLineFeedsOnly) {
  // Line breaks inside an entry become the visible characters \r\n, so one entry stays one line;
  // the empty entry gives an empty line.
  ASSERT_TRUE(write_lines_to_file({"a\\b", "two\r\nlines", ""}, game.file("l.txt")));
  EXPECT_EQ(testkit::read_text(game.file("l.txt")), "a\\\\b\ntwo\\r\\nlines\n\n");
}

}  // namespace
