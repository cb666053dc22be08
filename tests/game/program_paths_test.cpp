/*
 * Tests how a path is accepted as a game: an rpg file, or a folder that holds an archinym lump. A
 * scope object builds a temporary folder with examples of both kinds and makes it the current
 * directory, so relative inputs have known absolute results. The tests then go through choosing a
 * path, looking for a game next to the program, and the script query, which answers only for games
 * inside the folder and leaves the chosen game alone.
 */
#include "game/program_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>

#include "game/world_test_util.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"

namespace {

// Runs a test inside its own folder, so relative paths and their absolute
// forms are known.
struct InFolder {
  explicit InFolder(const std::string& folder) {
    char buf[PATH_MAX];
    // If the current folder can't be read, the saved path stays empty and the destructor makes no
    // attempt to go back.
    if (getcwd(buf, sizeof buf)) before = buf;
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  ~InFolder() {
    if (!before.empty()) {
      EXPECT_EQ(chdir(before.c_str()), 0);
    }
  }
  std::string before;
};

struct PathsScope : worldtest::WorldScope {
  // The base class is built first, so its temporary folder already exists when the member changes
  // into it. Destruction runs the other way round: the process leaves the folder before the base
  // is torn down.
  PathsScope() : here(dir.path()) {
    // A file and game folders of every kind the rules tell apart.
    EXPECT_TRUE(testkit::write_file(file("mygame.RPG"), "lumps"));
    EXPECT_TRUE(testkit::write_file(file("notes.txt"), "x"));
    // Stays empty, so the extension alone has to be refused; y.rpg differs from it only by its
    // lump.
    folder("x.rpg");
    folder("y.rpg");
    EXPECT_TRUE(testkit::write_file(file("y.rpg/archinym.lmp"), "y\n"));
    folder("Mixed.rpgdir");
    // The upper-case lump name checks that the lump is found whatever its letter case.
    EXPECT_TRUE(testkit::write_file(file("Mixed.rpgdir/ARCHINYM.LMP"), "m\n"));
    folder("plain");
  }
  void folder(const std::string& name) { EXPECT_EQ(mkdir(file(name).c_str(), 0700), 0) << name; }
  InFolder here;
};

struct SelectCase {
  const char* path;
  bool accepted;
  const char* game_path;  // relative to the test's folder
  bool folder;
};

class SelectGamePath : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectGamePath, AcceptsRpgFilesAndGameFolders) {
  PathsScope scope;
  const SelectCase& c = GetParam();
  ProgramPaths& p = program_paths();
  p.workingdir = "/before";
  // Starts as the opposite of the expected value, so the later check passes only if the call
  // really sets it.
  p.folder_in_place = !c.folder;
  EXPECT_EQ(select_game_path(c.path), c.accepted);
  EXPECT_EQ(p.game_chosen.chosen, c.accepted);
  if (!c.accepted) {
    // A refused path leaves no game path behind and doesn't touch the working folder.
    EXPECT_EQ(p.game_path, "");
    EXPECT_EQ(p.workingdir, "/before");
    return;
  }
  EXPECT_EQ(p.game_path, scope.file(c.game_path));
  EXPECT_EQ(p.folder_in_place, c.folder);
  // A game folder becomes the working folder itself, while a game file keeps the earlier one.
  EXPECT_EQ(p.workingdir, c.folder ? scope.file(c.game_path) : "/before");
}

// Trailing slashes are dropped however many there are: y.rpg/// is stored as y.rpg. A plain folder
// without the lump, a file with another extension, a missing file and an empty path are all
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, SelectGamePath,
                         testing::Values(SelectCase{"mygame.RPG", true, "mygame.RPG", false},
                                         SelectCase{"x.rpg", false, "", false},
                                         SelectCase{"y.rpg", true, "y.rpg", true},
                                         SelectCase{"y.rpg///", true, "y.rpg", true},
                                         SelectCase{"Mixed.rpgdir/", true, "Mixed.rpgdir", true},
                                         SelectCase{"plain", false, "", false},
                                         SelectCase{"notes.txt", false, "", false},
                                         SelectCase{"nosuch.rpg", false, "", false},
                                         SelectCase{"", false, "", false}));

TEST(ProgramPaths, AbsolutePathsStayAsGiven) {
  PathsScope scope;
  ASSERT_TRUE(select_game_path(scope.file("y.rpg") + "/"));
  EXPECT_EQ(program_paths().game_path, scope.file("y.rpg"));
}

TEST(ProgramPaths, TheTwoTestsTellFilesFromFolders) {
  PathsScope scope;
  EXPECT_TRUE(is_rpg_file("mygame.RPG")) << scripttest::all_texts(scope.sink);
  EXPECT_FALSE(is_rpg_file("y.rpg"));
  EXPECT_FALSE(is_rpgdir_folder("mygame.RPG"));
  EXPECT_TRUE(is_rpgdir_folder("y.rpg"));
  EXPECT_FALSE(is_rpgdir_folder("x.rpg"));
}

struct BesideCase {
  const char* what;
  bool rpg, rpgdir;  // which of name.rpg and name.rpgdir exist
  std::optional<const char*> found;
};

class BesideExe : public testing::TestWithParam<BesideCase> {};

TEST_P(BesideExe, TriesTheFileThenTheFolder) {
  PathsScope scope;
  const BesideCase& c = GetParam();
  if (c.rpg) {
    ASSERT_TRUE(testkit::write_file(scope.file("MyQuest.rpg"), "lumps"));
  }
  if (c.rpgdir) {
    scope.folder("MyQuest.rpgdir");
    ASSERT_TRUE(testkit::write_file(scope.file("MyQuest.rpgdir/archinym.lmp"), "q\n"));
  }
  // The folder is passed with a trailing slash here and without one in the last call. When both
  // games exist the file wins, as the row named both expects.
  EXPECT_EQ(find_game_beside_exe(scope.dir.path() + "/", "MyQuest"), c.found.has_value());
  EXPECT_EQ(program_paths().game_path, c.found ? scope.file(*c.found) : "");
  // The name's letter case is the program's: no other spelling is tried.
  EXPECT_FALSE(find_game_beside_exe(scope.dir.path(), "myquest"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BesideExe,
                         testing::Values(BesideCase{"file", true, false, "MyQuest.rpg"},
                                         BesideCase{"folder", false, true, "MyQuest.rpgdir"},
                                         BesideCase{"both", true, true, "MyQuest.rpg"},
                                         BesideCase{"none", false, false, std::nullopt}),
                         [](const testing::TestParamInfo<BesideCase>& p) { return std::string(p.param.what); });

struct ScriptPathCase {
  int string_id;
  const char* text;
  bool answer;
};

class StringIsGamePath : public testing::TestWithParam<ScriptPathCase> {};

TEST_P(StringIsGamePath, OnlyRelativePathsInsideTheFolder) {
  PathsScope scope;
  // Outside the folder the scripts may name: a game one climb up, and links
  // inside leading to it.
  testkit::TempDir outside;
  ASSERT_TRUE(testkit::write_file(outside.file("far.rpg"), "lumps"));
  // This link lies inside the folder but leads out of it, so it must be refused. The next one
  // leads to y.rpg inside and is accepted, which shows that the target counts and not the place of
  // the link.
  ASSERT_EQ(symlink(outside.file("far.rpg").c_str(), scope.file("link.rpg").c_str()), 0);
  ASSERT_EQ(symlink(scope.file("y.rpg").c_str(), scope.file("inner.rpg").c_str()), 0);
  const ScriptPathCase& c = GetParam();
  std::string text = c.text;
  // The temporary folder has no name yet when the parameter table is built, so the table holds a
  // marker that is replaced here.
  if (text == "<absolute>") text = scope.file("mygame.RPG");
  // Only 0 to 99 are filled. For -1 and 100 there is no string to set, and the query has to refuse
  // the number itself.
  if (c.string_id >= 0 && c.string_id <= 99) plotstring(c.string_id).text = text;
  command_args()[0] = c.string_id;
  EXPECT_EQ(string_is_game_path(), c.answer) << text;
  // Asking about a path must not choose it, even when the answer is yes.
  EXPECT_FALSE(program_paths().game_chosen.chosen);
}

// Climbing is allowed as long as the path ends up inside: ./plain/../y.rpg/ comes back to the
// folder and is accepted. An absolute path is refused even though it names a game inside.
INSTANTIATE_TEST_SUITE_P(Cases, StringIsGamePath,
                         testing::Values(ScriptPathCase{0, "mygame.RPG", true},
                                         ScriptPathCase{99, "y.rpg", true},
                                         ScriptPathCase{3, "./plain/../y.rpg/", true},
                                         ScriptPathCase{3, "inner.rpg", true},
                                         ScriptPathCase{3, "x.rpg", false},
                                         ScriptPathCase{3, "notes.txt", false},
                                         ScriptPathCase{3, "nosuch.rpg", false},
                                         ScriptPathCase{3, "", false},
                                         ScriptPathCase{3, "<absolute>", false},
                                         ScriptPathCase{3, "../mygame.RPG", false},
                                         ScriptPathCase{3, "link.rpg", false},
                                         ScriptPathCase{100, "mygame.RPG", false},
                                         ScriptPathCase{-1, "mygame.RPG", false}));

TEST(ProgramPaths, AScriptPathClimbingToAGameAboveTheFolderIsRefused) {
  PathsScope scope;
  // From inside plain the games one climb up exist, so only the climb
  // refuses them.
  InFolder inner(scope.file("plain"));
  command_args()[0] = 3;
  // The last path climbs, enters plain again and climbs once more, so it also ends at the y.rpg
  // above.
  for (const char* text : {"../mygame.RPG", "../y.rpg", "./../y.rpg/", "../plain/../y.rpg"}) {
    plotstring(3).text = text;
    EXPECT_FALSE(string_is_game_path()) << text;
  }
}

// The level a script's report was raised at; 0 none.
int reported_level = 0;

TEST(ProgramPaths, AnInvalidStringNumberIsReported) {
  PathsScope scope;
  command_args()[0] = 100;
  EXPECT_FALSE(string_is_game_path());
  EXPECT_EQ(gdtest::count_containing(scope.sink, "invalid string ID 100"), 1) << scripttest::all_texts(scope.sink);

  // Run by the scripts' isgamepath, the report is a script error of level 5.
  const MessageHooks before = message_hooks();
  // Starts from a copy, so the hooks that aren't replaced keep working.
  MessageHooks h = before;
  h.inside_interpreter = [] { return true; };
  // Keeps the level only for the expected text, so an unrelated script error can't satisfy the
  // check.
  h.scripterr = [](const std::string& text, ErrorLevel level) {
    if (text.find("invalid string ID 100") != std::string::npos) reported_level = int(level);
  };
  set_message_hooks(h);
  reported_level = 0;
  EXPECT_FALSE(string_is_game_path());
  // The hooks are shared state and must be put back before the test ends, or later tests would
  // report through these lambdas.
  set_message_hooks(before);
  EXPECT_EQ(reported_level, 5);
}

}  // namespace
