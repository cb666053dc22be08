// The upgrade of built games: each case of upgrade_expect.py is built,
// upgraded here and checked there against what the upgrade must make of
// it; then what only a running upgrade shows: two runs against one, failing
// writes, runs killed part way, the progress options and the password's
// stored form.
#include "gamedata/upgrade.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "core/fileio.h"
#include "core/filesys.h"
#include "gamedata/gamedata_test_util.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritetypes.h"
#include "kit/limited_run.h"

namespace {

std::string expect_script() { return testkit::test_source_dir() + "/gamedata/upgrade_expect.py"; }

testkit::ToolResult expect_tool(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"python3", expect_script()};
  argv.insert(argv.end(), args.begin(), args.end());
  return testkit::run_tool(argv);
}

// The game in folder as the game loop hands it to the upgrade, the
// program's hooks and sprite types in place.
void open_game(const std::string& folder) {
  gdtest::reset_through_gamedata();
  install_sprite_cache_hooks();
  install_gamedata_hooks();
  init_sprite_type_table();
  game_session().working_folder = folder;
  game_session().archinym = read_archinym(folder);
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
}

void write_log(const testkit::MessageSinkScope& sink, const std::string& path) {
  std::ofstream out(path);
  for (const testkit::Message& m : sink.messages()) {
    std::string text = m.text;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
    out << static_cast<int>(m.level) << ' ' << text << '\n';
  }
}

// Each case with its runs: "partial" or "full" (with "full-upgrade").
struct ExpectCase {
  std::string name;
  std::vector<std::string> runs;
};
std::vector<ExpectCase> expect_cases() {
  std::vector<ExpectCase> cases;
  std::istringstream in(expect_tool({"list"}).out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    ExpectCase c;
    words >> c.name;
    for (std::string run; words >> run;) c.runs.push_back(run);
    if (!c.name.empty()) cases.push_back(c);
  }
  return cases;
}

class UpgradeTest : public ::testing::Test {
 protected:
  std::string build(const std::string& name) {
    gdtest::reset_through_gamedata();
    std::string folder = dir.file(name);
    testkit::ToolResult r = expect_tool({"build", name, folder});
    EXPECT_EQ(r.status, 0) << r.out;
    return folder;
  }
  void upgrade_folder(const std::string& folder, bool full = false) {
    open_game(folder);
    if (full) upgrade_cmdline_option("full-upgrade");
    upgrade(false);
  }
  std::string diff(const std::string& a, const std::string& b) {
    testkit::ToolResult r = testkit::run_tool({"diff", "-r", a, b});
    return r.status == 0 ? "" : r.out.empty() ? "diff failed" : r.out;
  }
  // Fails the case's n-th write for every n up to the last one its upgrade
  // makes (more than fewest).
  void fail_every_write(const std::string& name, int fewest, bool full = false);
  // Kills the upgrade of the game the options build after its n-th commit
  // change for every n up to the last (more than fewest).
  void kill_after_every_change(const std::vector<std::string>& options, int fewest, bool full = false);
  testkit::TempDir dir;
  testkit::MessageSinkScope sink;
};

// One test a case, so that they run side by side.
class UpgradeCase : public UpgradeTest, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(UpgradeCase, BecomesWhatItsRulesSay) {
  const ExpectCase& c = GetParam();
  std::string folder = build(c.name);
  sink.clear();
  for (const std::string& run : c.runs) {
    open_game(folder);
    if (run == "full") upgrade_cmdline_option("full-upgrade");
    upgrade(false);
  }
  std::string log = folder + ".log";
  write_log(sink, log);
  testkit::ToolResult r = expect_tool({"check", c.name, folder, log});
  EXPECT_EQ(r.status, 0) << r.out;
  gdtest::reset_through_gamedata();
}

INSTANTIATE_TEST_SUITE_P(Built, UpgradeCase, ::testing::ValuesIn(expect_cases()),
                         [](const ::testing::TestParamInfo<ExpectCase>& param) { return param.param.name; });

// A case of upgrade_expect.py and whether its runs are full upgrades.
struct RunOf {
  const char* name;
  bool full;
};

TEST_F(UpgradeTest, TwiceEqualsOnce) {
  for (RunOf run : {RunOf{"current", false}, RunOf{"resized", false}, RunOf{"general_wipe", false},
                    RunOf{"sprites_converted", true}}) {
    SCOPED_TRACE(run.name);
    std::string folder = build(run.name);
    upgrade_folder(folder, run.full);
    std::string once = folder + ".once";
    testkit::run_tool({"cp", "-r", folder, once});
    upgrade_folder(folder, run.full);
    EXPECT_EQ(diff(once, folder), "");
  }
  gdtest::reset_through_gamedata();
}

// The new-game template is looked for from the current folder first.
TEST_F(UpgradeTest, VehiclesComeFromTheNewGameTemplateWhenThereIsOne) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  std::string without = build("vehicles_missing");
  upgrade_folder(without);
  EXPECT_FALSE(is_file(game_lump("veh")));

  testkit::Bytes vehicles;
  for (int i = 0; i < 3 * 80; i++) vehicles.push_back(std::uint8_t(i * 5 + 1));
  testkit::write_file(dir.file("veh.src"), vehicles);
  testkit::ToolResult r = testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/lumps.py",
                                             dir.file("maverlin.new"), "maverlin.veh", dir.file("veh.src")});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string with = dir.file("with");
  testkit::run_tool({"cp", "-r", without + ".orig", with});
  sink.clear();
  upgrade_folder(with);
  EXPECT_EQ(testkit::read_file(game_lump("veh")), vehicles);
  EXPECT_EQ(gen()[55], 2);
  EXPECT_TRUE(sink.has(ErrorLevel::LogOnly, "rpgfix:Adjusting record count for Vehicles lump, 1 -> 3 (diff 2)"));
  EXPECT_FALSE(is_file(tmpdir_path() + "maverlin.veh"));
  ASSERT_EQ(chdir(cwd), 0);
  gdtest::reset_through_gamedata();
}

// Each run syncs every file it writes: on a memory file system, where there
// is one, a sweep of hundreds of runs takes seconds rather than a minute.
std::unique_ptr<testkit::TempDir> sweep_folder() {
  const char* base = std::getenv("TMPDIR");
  std::string saved = base ? base : "";
  bool memory = access("/dev/shm", W_OK) == 0;
  if (memory) setenv("TMPDIR", "/dev/shm", 1);
  auto dir = std::make_unique<testkit::TempDir>();
  if (memory && base) setenv("TMPDIR", saved.c_str(), 1);
  if (memory && !base) unsetenv("TMPDIR");
  return dir;
}

// The n-th write of the run accepts no byte; at that moment the folder,
// but for this step's temporaries, is copied to g_snapshot.
int g_write_count = 0;
int g_fail_at = 0;
bool g_failed = false;
std::string g_folder, g_snapshot;
std::size_t fail_nth_write(int, const std::string&, std::size_t count) {
  if (++g_write_count != g_fail_at) return count;
  g_failed = true;
  testkit::run_tool({"sh", "-c",
                     "mkdir -p '" + g_snapshot + "' && cd '" + g_folder +
                         "' && find . -maxdepth 1 -type f ! -name '*.tmp' -exec cp {} '" + g_snapshot + "/' ';'"});
  return 0;
}

void UpgradeTest::fail_every_write(const std::string& name, int fewest, bool full) {
  SCOPED_TRACE(name);
  std::string clean = build(name);
  upgrade_folder(clean, full);
  ASSERT_NE(diff(clean + ".orig", clean), "");
  std::unique_ptr<testkit::TempDir> base = sweep_folder();
  g_folder = base->file("fault");
  g_snapshot = base->file("at_fault");
  for (g_fail_at = 1;; g_fail_at++) {
    SCOPED_TRACE(g_fail_at);
    testkit::run_tool({"rm", "-rf", g_folder, g_snapshot});
    testkit::run_tool({"cp", "-r", clean + ".orig", g_folder});
    g_write_count = 0;
    g_failed = false;
    open_game(g_folder);
    if (full) upgrade_cmdline_option("full-upgrade");
    sink.clear();
    set_file_write_fault(fail_nth_write);
    upgrade(false);
    set_file_write_fault(nullptr);
    if (!g_failed) break;
    EXPECT_TRUE(gdtest::count_containing(sink, "Impossible to upgrade game: Could not write ") == 1);
    EXPECT_EQ(diff(g_snapshot, g_folder), "");
    upgrade_folder(g_folder, full);
    EXPECT_EQ(diff(clean, g_folder), "");
  }
  EXPECT_GT(g_fail_at, fewest);
}

// Resized lumps, and the old sprite lumps deleted only after their
// documents are on disk.
TEST_F(UpgradeTest, AFailedWriteChangesNothingAndTheNextRunFinishes) {
  fail_every_write("resized", 10);
  fail_every_write("sprites_converted", 10, true);
  gdtest::reset_through_gamedata();
}

// A write that fails once the format steps have raised the version on disk:
// the next run still reads the version the game began with.
TEST_F(UpgradeTest, AFailedWriteInAnOldGameKeepsItsStartVersion) {
  fail_every_write("v0", 15);
  gdtest::reset_through_gamedata();
}

// Both hero lumps and the two fix bits of one step.
TEST_F(UpgradeTest, AFailedHeroWriteChangesNothingAndTheNextRunFinishes) {
  fail_every_write("heroes_from_records", 4);
  gdtest::reset_through_gamedata();
}

// The oldest game with every record count at its largest and the records
// as long as binsize.bin can say, beside lumps of a few records: the steps
// walk the records the lumps hold, so the upgrade neither grows them to
// gigabytes nor takes minutes.
TEST_F(UpgradeTest, LargestCountsBesideSmallLumpsCostLittle) {
  std::string folder = build("v0");
  const testkit::LimitedRun run = testkit::run_limited([&] {
    open_game(folder);
    for (int word : {33, 34, 35, 36, 37, 39, 82}) gen()[word] = 32767;
    testkit::Bytes binsize;
    for (int kind = 0; kind < 13; kind++) binsize.insert(binsize.end(), {0xF0, 0x7F});
    testkit::write_file(workingdir_file("binsize.bin"), binsize);
    testkit::write_file(workingdir_file("fixbits.bin"), testkit::Bytes(4, 0));
    clear_binsize_cache();
    clear_fixbits_cache();
    upgrade(false);
    return 0;
  });
  EXPECT_TRUE(run.returned) << run.how;
  gdtest::reset_through_gamedata();
}

// A lump that cannot be replaced (here a folder in its place) stops the run
// at its rename; the step's other temporaries go with it.
TEST_F(UpgradeTest, AFailedRenameLeavesNoTemporaries) {
  std::string folder = build("heroes_from_records");
  open_game(folder);
  ASSERT_EQ(makedir(workingdir_file("heroes.reld")), 0);
  sink.clear();
  upgrade(false);
  EXPECT_EQ(gdtest::count_containing(sink, "Impossible to upgrade game: Could not write " + workingdir_file("heroes.reld")), 1);
  testkit::ToolResult left = testkit::run_tool({"find", folder, "-name", "*.tmp"});
  EXPECT_EQ(left.out, "");
  EXPECT_TRUE(is_directory(workingdir_file("heroes.reld")));
  gdtest::reset_through_gamedata();
}

// A flat folder's files by name.
using Folder = std::map<std::string, testkit::Bytes>;

std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Read in one piece: the sweep reads hundreds of folders.
testkit::Bytes whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  testkit::Bytes bytes(std::size_t(std::max<std::streamoff>(0, in.tellg())));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  return bytes;
}

Folder read_folder(const std::string& path) {
  Folder files;
  for (const std::string& name : names_in(path)) files[name] = whole_file(path + "/" + name);
  return files;
}

void write_folder(const std::string& path, const Folder& files) {
  for (const std::string& name : names_in(path)) unlink((path + "/" + name).c_str());
  for (const auto& [name, bytes] : files) testkit::write_file(path + "/" + name, bytes);
}

// The names of the files that differ, with the first byte where they do.
std::string differences(const Folder& want, const Folder& got) {
  std::string out;
  for (const auto& [name, bytes] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      out += name + " missing\n";
    } else if (it->second != bytes) {
      std::size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) at++;
      out += name + " differs from byte " + std::to_string(at) + "\n";
    }
  }
  for (const auto& [name, bytes] : got)
    if (!want.count(name)) out += name + " left over\n";
  return out;
}

constexpr int kKilled = 42;
int g_changes = 0;
int g_kill_after = 0;
void kill_after_nth_change() {
  if (++g_changes == g_kill_after) _exit(kKilled);
}

// The upgrade of folder in a child process that dies, as a killed program
// does, right after its n-th commit change; true when it got that far.
bool killed_upgrade(const std::string& folder, int n, bool full) {
  const testkit::LimitedRun run = testkit::run_limited([&] {
    open_game(folder);
    if (full) upgrade_cmdline_option("full-upgrade");
    g_changes = 0;
    g_kill_after = n;
    set_upgrade_commit_hook(kill_after_nth_change);
    upgrade(false);
    return 0;
  });
  EXPECT_TRUE(run.returned && (run.code == 0 || run.code == kKilled)) << run.how;
  return run.returned && run.code == kKilled;
}

void UpgradeTest::kill_after_every_change(const std::vector<std::string>& options, int fewest, bool full) {
  std::unique_ptr<testkit::TempDir> base = sweep_folder();
  std::string folder = base->file("game");
  ASSERT_EQ(gdtest::build_and_open_game(folder, options), "");
  Folder original = read_folder(folder);
  upgrade_folder(folder, full);
  Folder once = read_folder(folder);
  ASSERT_NE(differences(original, once), "");
  int n = 1;
  for (;; n++) {
    write_folder(folder, original);
    if (!killed_upgrade(folder, n, full)) break;
    upgrade_folder(folder, full);
    EXPECT_EQ(differences(once, read_folder(folder)), "") << "killed after change " << n;
  }
  EXPECT_GT(n, fewest);
}

// Resized lumps and their sizes, every format step with its version, the
// version-dependent rows after the version has changed on disk, the song
// names and their size.
TEST_F(UpgradeTest, AKilledRunOfAVersion0GameRunAgainEqualsOneUndisturbedRun) {
  kill_after_every_change({"--version", "0", "--old-pal", "used", "--binsize", "legacy", "--maps", "3",
                           "--records", "3"},
                          40);
  gdtest::reset_through_gamedata();
}

// The 16-colour palettes and the attack bitsets, converted only once.
TEST_F(UpgradeTest, AKilledRunOfAVersion4GameRunAgainEqualsOneUndisturbedRun) {
  kill_after_every_change({"--version", "4", "--old-pal", "used"}, 8);
  gdtest::reset_through_gamedata();
}

// The UI colours, kept in two stores.
TEST_F(UpgradeTest, AKilledRunAddingUIColoursRunAgainEqualsOneUndisturbedRun) {
  kill_after_every_change({"--palettes", "5", "--uicolors-records", "3", "--set-word", "uicolors.bin:17=0"}, 4);
  gdtest::reset_through_gamedata();
}

// The old sprite and backdrop lumps of a full upgrade, deleted only after
// their documents are saved.
TEST_F(UpgradeTest, AKilledFullUpgradeRunAgainEqualsOneUndisturbedRun) {
  kill_after_every_change({"--pt", "3", "--mxs", "1", "--extra", ".mxs:36000"}, 10, true);
  gdtest::reset_through_gamedata();
}

// A journal the upgrade did not write is deleted unread: lines that lead
// out of the folder, rename a temporary over another lump, are cut off or
// of another form touch nothing.
TEST_F(UpgradeTest, AForeignJournalIsDeletedUnread) {
  std::string folder = build("current");
  Folder original = read_folder(folder);
  upgrade_folder(folder);
  Folder once = read_folder(folder);
  testkit::Bytes junk = testkit::bytes_of("junk");
  for (const char* text : {"delete ../victim\n", "rename ../victim.tmp ../victim\n", "rename demo.dt0.tmp demo.say\n",
                           "delete demo.say", "delete demo.say\nmove demo.dt0 demo.say\n", "\n"}) {
    SCOPED_TRACE(text);
    write_folder(folder, original);
    testkit::write_file(dir.file("victim"), junk);
    testkit::write_file(dir.file("victim.tmp"), junk);
    testkit::write_file(folder + "/demo.dt0.tmp", junk);
    testkit::write_file(folder + "/upgrade_commit.txt", std::string(text));
    upgrade_folder(folder);
    Folder want = once;
    want["demo.dt0.tmp"] = junk;
    EXPECT_EQ(differences(want, read_folder(folder)), "");
    EXPECT_TRUE(testkit::file_exists(dir.file("victim")));
    EXPECT_TRUE(testkit::file_exists(dir.file("victim.tmp")));
  }
  gdtest::reset_through_gamedata();
}

}  // namespace
