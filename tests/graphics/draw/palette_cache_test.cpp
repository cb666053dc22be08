/*
 * Checks how palettes are read from .pal files and shared through the game's palette cache. The
 * fixture points the file hooks at a temporary folder, a Python script writes the files, and the
 * tests read them back either directly, as loose palettes, or by filling the cache and then
 * loading by number. A cached palette carries its number and one reference that belongs to the
 * cache; a loose one has number -1 and a single reference. A file has to be written before the
 * cache is filled, reloaded or updated, because a load by number only looks at what the cache
 * already holds.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "graphics/draw/palette.h"
#include "graphics/gfx_test_util.h"
#include "graphics/sprites/spritefiles.h"
#include "kit/fixtures.h"
#include "kit/message_sink.h"
#include "kit/temp_dir.h"

namespace {

using testkit::MessageSinkScope;

// The hook functions below read these when they are called, so a test can change a folder after
// SetUp, as the one without a game does by clearing g_base.
std::string g_base;
std::string g_working;

std::string game_base() { return g_base; }
std::string working_dir() { return g_working; }

// Palette n of the fixtures: colour i is 16 * n + i + 1 (never 0, so a
// blank palette can't pass for one of them).
std::string fixture_pal(int n) {
  std::string s;
  // The mask wraps to a byte just as the cast in fixture_colours does; both functions must keep
  // the same formula, or files and expected colours drift apart.
  for (int i = 0; i < 16; i++) s += (i ? "," : "") + std::to_string((16 * n + i + 1) & 255);
  return s;
}

// Takes the first 16 colours whatever numcolors says, so a blank palette compares as 16 zeros. The
// pointer must not be null.
std::vector<std::uint8_t> colours(const Palette16* pal) { return {pal->col, pal->col + 16}; }
std::vector<std::uint8_t> fixture_colours(int n) {
  std::vector<std::uint8_t> v;
  for (int i = 0; i < 16; i++) v.push_back(std::uint8_t(16 * n + i + 1));
  return v;
}

// Gives each test a fresh folder and graphics state that is reset before and after it. Without
// python3 the test is skipped before the hooks are set, but TearDown still runs.
class PalFile : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxtest::reset_through_graphics();
    if (!testkit::have_tool("python3")) GTEST_SKIP() << "python3 missing";
    g_working = dir.path();
    // The base is in lower case while game_pal() is in capitals, so on a case-sensitive file
    // system the cache fills only if the lookup ignores case.
    g_base = dir.file("castle");
    GameFileHooks h;
    h.game_base = game_base;
    h.working_dir = working_dir;
    set_game_file_hooks(h);
  }
  void TearDown() override { gfxtest::reset_through_graphics(); }

  // Writes a .pal file with the python writer; extra are its options
  // ("--last", "4"), pals the fixture palettes by number.
  void write_pal(const std::string& path, const std::string& form, const std::vector<int>& pals,
                 const std::vector<std::string>& extra = {}) {
    // The script takes the path and the form first, then the options, then one comma-separated
    // list of 16 colours for each palette.
    std::vector<std::string> argv = {"python3", testkit::test_source_dir() + "/graphics/palfile.py", path, form};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (int n : pals) argv.push_back(fixture_pal(n));
    // A failed assertion here fails the test but returns only from this helper; the calling test
    // body carries on.
    ASSERT_EQ(testkit::run_tool(argv).status, 0);
  }

  // The game's palette file, named in capitals as a game made on Windows
  // may have it.
  std::string game_pal() const { return dir.file("CASTLE.PAL"); }

  testkit::TempDir dir;
};

TEST_F(PalFile, CurrentFormHeaderAndRecords) {
  std::string path = dir.file("three.pal");
  write_pal(path, "current", {0, 1, 2});
  testkit::Bytes bytes = testkit::read_file(path);
  // 16 bytes of header and 3 records of 16 colours make 64. Record 2 starts at 16 + 2 * 16 = 48,
  // and its first colour is 16 * 2 + 0 + 1 = 33.
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(bytes[48], 33);  // record 2 starts at byte 48

  MessageSinkScope sink;
  int fnum = 0;
  std::int32_t count = 0, header = 0;
  ASSERT_TRUE(open_pal_file(path, fnum, count, header));
  EXPECT_NE(fnum, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(header, 16);
  // On success open_pal_file leaves the file open, and closing it is up to the caller.
  file_close(fnum);

  for (int n = 0; n < 3; n++) {
    Palette16* pal = PALETTE16_LOAD_PAL_UNCACHED(path, n);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->numcolors, 16);
    EXPECT_EQ(pal->palnum, -1);
    EXPECT_EQ(colours(pal), fixture_colours(n)) << n;
    palette16_unload(&pal);
  }
  // Three records are numbered 0 to 2, so 3 is the first number out of range; it gives null
  // without a message.
  EXPECT_EQ(PALETTE16_LOAD_PAL_UNCACHED(path, 3), nullptr);
  EXPECT_TRUE(sink.empty());
  EXPECT_EQ(lazily_closed_count(), 0);  // every open was closed
}

TEST_F(PalFile, OldFormAlwaysHoldsAHundredFromByteSeven) {
  std::string path = dir.file("old.pal");
  write_pal(path, "old", {3, 4});
  // Only two palettes are passed, yet the file has room for 100: 7 + 100 * 16 = 1607 bytes. The
  // last record, 99, starts at 7 + 99 * 16 = 1591 and is all zeros.
  ASSERT_EQ(testkit::read_file(path).size(), 7u + 1600u);
  MessageSinkScope sink;
  int fnum = 0;
  std::int32_t count = 0, header = 0;
  ASSERT_TRUE(open_pal_file(path, fnum, count, header));
  EXPECT_EQ(count, 100);
  EXPECT_EQ(header, 7);
  file_close(fnum);
  Palette16* first = PALETTE16_LOAD_PAL_UNCACHED(path, 0);
  Palette16* second = PALETTE16_LOAD_PAL_UNCACHED(path, 1);
  Palette16* last = PALETTE16_LOAD_PAL_UNCACHED(path, 99);
  ASSERT_TRUE(first && second && last);
  EXPECT_EQ(colours(first), fixture_colours(3));
  EXPECT_EQ(colours(second), fixture_colours(4));
  EXPECT_EQ(colours(last), std::vector<std::uint8_t>(16, 0));
  EXPECT_EQ(PALETTE16_LOAD_PAL_UNCACHED(path, 100), nullptr);
  palette16_unload(&first);
  palette16_unload(&second);
  palette16_unload(&last);
  EXPECT_TRUE(sink.empty());
}

TEST_F(PalFile, MismatchedHeaderIsReportedAndTheHeaderBelieved) {
  // The count is the header's last number plus one, whatever the size suggests. Three records make
  // 64 bytes: last=4 still gives 5, last=0 gives 1 although two more records follow, and five
  // stray bytes leave last=2 at 3.
  struct Case {
    std::vector<std::string> options;
    std::string message;
    std::int32_t count;
  } cases[] = {
      {{"--last", "4"}, "Mismatched .pal header (last=4) and size 64", 5},
      {{"--extra", "5"}, "Mismatched .pal header (last=2) and size 69", 3},
      {{"--last", "0"}, "Mismatched .pal header (last=0) and size 64", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string path = dir.file("mismatch.pal");
    write_pal(path, "current", {0, 1, 2}, c.options);
    MessageSinkScope sink;
    int fnum = 0;
    std::int32_t count = 0, header = 0;
    ASSERT_TRUE(open_pal_file(path, fnum, count, header));
    file_close(fnum);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, c.message}}));
  }
  // A record the header promises past the end of the file reads as blank.
  std::string path = dir.file("short.pal");
  // Record 4 would start at byte 16 + 4 * 16 = 80 of a 64-byte file. The header's count admits it,
  // so the load gives a blank palette and not null.
  write_pal(path, "current", {0, 1, 2}, {"--last", "4"});
  MessageSinkScope sink;
  Palette16* pal = PALETTE16_LOAD_PAL_UNCACHED(path, 4);
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(colours(pal), std::vector<std::uint8_t>(16, 0));
  palette16_unload(&pal);
}

TEST_F(PalFile, RefusalsOfTheUncachedLoad) {
  MessageSinkScope sink;
  // The file is missing as well, but the only message is about the number, so the number is
  // checked before the file is opened.
  EXPECT_EQ(PALETTE16_LOAD_PAL_UNCACHED(dir.file("none.pal"), -1), nullptr);
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{
                                 {ErrorLevel::BugScreen, "PALETTE16_LOAD_PAL_UNCACHED: negative pal num"}}));
  sink.clear();
  // A missing file is reported by the file layer (the open asks for that).
  EXPECT_EQ(PALETTE16_LOAD_PAL_UNCACHED(dir.file("none.pal"), 0), nullptr);
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].level, ErrorLevel::ErrorScreen);
  // rfind with position 0 tests for a prefix, which leaves the rest of the message free to vary.
  EXPECT_EQ(sink.messages()[0].text.rfind("Couldn't open file " + dir.file("none.pal"), 0), 0u);
}

TEST_F(PalFile, CacheCountsReferences) {
  write_pal(game_pal(), "current", {0, 1, 2, 3, 4, 5});
  palette16_fill_cache();
  MessageSinkScope sink;
  Palette16* a = palette16_load(5, 0, 0, true);
  Palette16* b = palette16_load(5, 0, 0, true);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->palnum, 5);
  // One reference is the cache's own and two come from the loads.
  EXPECT_EQ(a->refcount, 3);
  EXPECT_EQ(colours(a), fixture_colours(5));
  // Unloading nulls the variable it is given, so this second pointer is needed to look at the
  // record afterwards.
  Palette16* keep = a;
  palette16_unload(&a);
  palette16_unload(&b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(keep->refcount, 1);  // the cache's own
  EXPECT_TRUE(sink.empty());
  Palette16* extra = keep;
  // This third unload takes the cache's own reference. The count drops from 1 to 0 and is
  // reported, but the record is not freed, so reading keep stays valid.
  palette16_unload(&extra);
  EXPECT_EQ(extra, nullptr);
  EXPECT_EQ(keep->refcount, 0);
  std::string described = "<Palette16 num=5 numcolors=16 refc=0 81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,96>";
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugScreen, "Too many frees of " + described}}));
  // Still the cache's: the next load hands out the same record.
  Palette16* again = palette16_load(5, 0, 0, true);
  EXPECT_EQ(again, keep);
  EXPECT_EQ(again->refcount, 1);
}

// Stands in for the game's lookup of default palettes: only type 4, record 7 has one, number 2; -1
// means none.
std::int32_t default_pal_of(std::int32_t type, std::int32_t record) { return type == 4 && record == 7 ? 2 : -1; }

TEST_F(PalFile, LoadRules) {
  write_pal(game_pal(), "current", {0, 1, 2});
  palette16_fill_cache();
  PaletteHooks h;
  h.getdefaultpal = default_pal_of;
  set_palette_hooks(h);
  struct Case {
    // With num -1 the autotype decides: -2 gives null, while a sprite type asks the hook with spr
    // as the record. Numbers below -1 give null too. A number the cache lacks gives a blank
    // palette, and expect_exists only decides whether that is reported: 3 is just past the records
    // 0 to 2 and is, 40 is not.
    std::int32_t num, autotype, spr;
    bool expect_exists;
    int want;  // -2 null, -1 a blank loose palette, else the cached number
    const char* message;
  } cases[] = {
      {-1, -2, 7, true, -2, nullptr},
      {-5, -2, 0, true, -2, nullptr},
      {-1, 4, 7, true, 2, nullptr},  // the sprite's default
      {-1, 4, 8, true, -1, nullptr},  // no default: blank, quietly
      {1, -2, 0, true, 1, nullptr},
      {3, 0, 0, true, -1, "failed to load palette 3"},
      {40, 0, 0, false, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.num << " " << c.autotype << " " << c.spr);
    MessageSinkScope sink;
    Palette16* pal = palette16_load(c.num, c.autotype, c.spr, c.expect_exists);
    if (c.want == -2) {
      EXPECT_EQ(pal, nullptr);
    } else {
      ASSERT_NE(pal, nullptr);
      EXPECT_EQ(pal->numcolors, 16);
      EXPECT_EQ(pal->palnum, c.want);
      EXPECT_EQ(colours(pal), c.want < 0 ? std::vector<std::uint8_t>(16, 0) : fixture_colours(c.want));
      // A blank palette belongs to the caller alone; a cached one also counts the cache's
      // reference.
      EXPECT_EQ(pal->refcount, c.want < 0 ? 1 : 2);
      palette16_unload(&pal);
    }
    if (c.message)
      EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::DebugLine, c.message}}));
    else
      EXPECT_TRUE(sink.empty());
  }
}

TEST_F(PalFile, UpdateReplacesColoursUnderAHeldPointer) {
  write_pal(game_pal(), "current", {0, 1, 2});
  palette16_fill_cache();
  Palette16* held = palette16_load(1, 0, 0, true);
  // Only record 1 differs from the first file, and the update names just that record. The holder
  // sees the new colours without loading again, so the record is overwritten in place and its
  // count and number stay.
  write_pal(game_pal(), "current", {0, 7, 2});
  palette16_update_cache(1);
  EXPECT_EQ(colours(held), fixture_colours(7));
  EXPECT_EQ(held->refcount, 2);
  EXPECT_EQ(held->palnum, 1);

  // A file that lost the record leaves the cached palette as it was.
  write_pal(game_pal(), "current", {0});
  palette16_update_cache(1);
  EXPECT_EQ(colours(held), fixture_colours(7));

  // A number past the table refills it from the grown file.
  write_pal(game_pal(), "current", {0, 1, 2, 3, 4});
  // The table was filled from a file of three records, so 4 lies outside it. Record 1 of the new
  // file has the colours of fixture 1 again, which lets the check on held below tell keeping from
  // rereading.
  palette16_update_cache(4);
  MessageSinkScope sink;
  Palette16* fresh = palette16_load(4, 0, 0, true);
  EXPECT_EQ(fresh->palnum, 4);
  EXPECT_EQ(colours(fresh), fixture_colours(4));
  EXPECT_EQ(colours(held), fixture_colours(7));  // filling keeps what the cache holds
  EXPECT_TRUE(sink.empty());
  palette16_unload(&fresh);
  palette16_unload(&held);
}

TEST_F(PalFile, EmptyingReportsPalettesStillHeld) {
  write_pal(game_pal(), "current", {0, 1});
  palette16_fill_cache();
  Palette16* held = palette16_load(1, 0, 0, true);
  MessageSinkScope sink;
  palette16_empty_cache();
  // The count of 2 is the cache's reference and the one in held. Colours start at 16 * 1 + 1 = 17.
  std::string described = "<Palette16 num=1 numcolors=16 refc=2 17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32>";
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::BugLine, "Palette16 leak/bad refc: " + described}}));
  // The holder's pointer is still good, and the cache no longer knows it.
  EXPECT_EQ(colours(held), fixture_colours(1));
  sink.clear();
  // The file still has record 1, but a load does not refill an emptied cache, so this is a blank
  // loose palette with a message.
  Palette16* other = palette16_load(1, 0, 0, true);
  EXPECT_NE(other, held);
  EXPECT_EQ(sink.texts(), (std::vector<std::string>{"failed to load palette 1"}));
  palette16_unload(&other);
  // Left to its holder; give it back as the loose palette it now is.
  held->palnum = -1;
  held->refcount = 1;
  palette16_unload(&held);
}

// A clock that steps g_clock_step seconds each time it is read.
double g_clock_now = 0, g_clock_step = 0;
// Moves on before it returns, so two successive readings always lie one step apart, wherever the
// clock stood.
double stepping_clock() { return g_clock_now += g_clock_step; }

TEST_F(PalFile, ReloadRereadsTheFileAndLogsASlowReload) {
  write_pal(game_pal(), "current", {0, 1});
  palette16_fill_cache();
  write_pal(game_pal(), "current", {6, 1});
  MessageSinkScope sink;
  PALETTE16_RELOAD_CACHE();
  EXPECT_TRUE(sink.empty());
  Palette16* pal = palette16_load(0, 0, 0, true);
  EXPECT_EQ(colours(pal), fixture_colours(6));
  palette16_unload(&pal);

  // The reload reads the clock at its start and its end.
  for (double step : {0.09, 0.15}) {
    // The sink ends up with a single entry: 90 ms passes silently and 150 ms is logged, so the
    // limit lies between the two.
    g_clock_step = step;
    set_log_clock(stepping_clock);
    PALETTE16_RELOAD_CACHE();
    set_log_clock(nullptr);
  }
  EXPECT_EQ(sink.messages(), (std::vector<testkit::Message>{{ErrorLevel::LogOnly, "PALETTE16_RELOAD_CACHE() took 150ms"}}));
}

TEST_F(PalFile, WithoutAGameTheDefaultGraphicsFolderServes) {
  g_base.clear();
  MessageSinkScope sink;
  palette16_fill_cache();  // no data folder: nothing, quietly
  EXPECT_TRUE(sink.empty());
  Palette16* blank = palette16_load(0, 0, 0, false);
  EXPECT_EQ(blank->palnum, -1);
  palette16_unload(&blank);

  // Starts from the hooks in force and replaces one, so the base and working folder functions from
  // SetUp stay in place.
  GameFileHooks h = game_file_hooks();
  h.finddatadir = [](const std::string& name, bool) { return name == "defaultgfx" ? g_working : std::string(); };
  set_game_file_hooks(h);
  write_pal(dir.file("maverlin.pal"), "current", {3});
  // The first fill found nothing and loads don't read the file, so the cache must be filled again
  // once the folder can be found.
  palette16_fill_cache();
  Palette16* pal = palette16_load(0, 0, 0, true);
  EXPECT_EQ(colours(pal), fixture_colours(3));
  EXPECT_TRUE(sink.empty());
  palette16_unload(&pal);
}

}  // namespace
