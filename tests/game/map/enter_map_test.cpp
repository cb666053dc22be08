// Entering a map of the test game: the pure helpers, then which steps run
// for a map change, a battle's return, a loaded game and a door into the
// same map (the script log line, the queued script, the song, the trail,
// the leader, the seams), and the battle's return reloading the tiles but
// keeping the NPCs.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/map/enter_map.h"
#include "game/map/map_data.h"
#include "game/map/map_test_util.h"
#include "game/world_seams.h"
#include "gamedata/session.h"
#include "graphics/tiles/tilemap.h"
#include "kit/fixtures.h"
#include "script/fibres.h"
#include "script/run_hooks.h"
#include "script/scriptlog.h"

namespace {

using maptest::MapScope;
using scripttest::set_general_bitset;

// A negative value means no script, so -3 and -1 give 0 even with a default of 9. Zero takes the
// default (9, or 0 when the default is 0 too), and a positive value such as 7 wins over it.
TEST(EnterMapHelpers, PickScriptIdAndTheLayerWords) {
  const struct {
    std::int32_t v, dflt, want;
  } rows[] = {{-3, 9, 0}, {-1, 9, 0}, {0, 9, 9}, {0, 0, 0}, {7, 9, 7}};
  for (const auto& r : rows) EXPECT_EQ(pick_script_id(r.v, r.dflt), r.want) << r.v;
  std::vector<std::int32_t> layer_words;
  // The scan starts at -1 and ends at 380, one step outside words 0..379 on each side, so a word
  // number out of range must be turned down as well. The list found is compared whole, which
  // catches a word too many as much as one missing.
  for (std::int32_t w = -1; w <= 380; w++)
    if (is_layer_gmap_word(w)) layer_words.push_back(w);
  const std::vector<std::int32_t> want{0, 19, 22, 23, 24, 26, 27, 28, 29, 30, 31, 370, 371, 372, 373, 374, 375, 376, 377};
  EXPECT_EQ(layer_words, want);
}

// With bit 1 off the answer is 1 however many heroes there are. With it on, slots 0 and 2 count
// and the gap at slot 1 does not end the count, so the answer is 2.
TEST(EnterMapHelpers, TheWalkingPartyIsTheLeaderUnlessTheCaterpillarIsOn) {
  MapScope s;
  party()[0].id = 0;
  party()[2].id = 1;
  party()[5].id = 2;  // the reserve does not walk
  set_general_bitset(1, false);
  EXPECT_EQ(walking_party_size(), 1);
  set_general_bitset(1, true);
  EXPECT_EQ(walking_party_size(), 2);
}

struct Calls {
  std::int32_t dismount = 0, speaker = 0, offmap = 0, same_map_heights = 0;
};
// The seam lambdas capture nothing, so they count in this global. Entering zeroes it on
// construction, and each table row builds its own Entering, so no count carries over to the next
// row.
Calls g_calls;

struct Entering : MapScope {
  Entering() {
    g_calls = Calls{};
    // The present seams are copied and only four members replaced, so the other seams keep what
    // they held before.
    WorldSeams seams = world_seams();
    seams.dismount_at_once = [] { g_calls.dismount++; };
    seams.clear_textbox_speaker = [] { g_calls.speaker++; };
    seams.cancel_offmap_pathing = [] { g_calls.offmap++; };
    seams.vehicle_same_map_heights = [] { g_calls.same_map_heights++; };
    set_world_seams(seams);
    // The path and the switch are set before start_script_log(), so that the log starts in the
    // scope's own file, where log() reads it back.
    script_log_path() = tmp->file("script_log.txt");
    script_log_on() = true;
    start_script_log();
    // The argument names are kept for the script log only.
    ScriptRunHooks run = script_run_hooks();
    run.script_log_on = [] { return true; };
    set_script_run_hooks(run);
  }
  // The run hooks are global: without this the log override would stay on for the tests that run
  // afterwards.
  ~Entering() { reset_script_run_hooks(); }
  std::string log() const { return testkit::read_text(script_log_path()); }
};

// The rows are, in order, a change of map, a battle's return, a loaded game and a door into the
// same map. Only the first dismounts; the trail collapses for the first and the last.
TEST(EnterMap, WhichStepsRunForEachKindOfEntry) {
  const struct {
    bool after_battle, loading, same_map;
    const char* log_line;
    const char* trigger;
    const char* location;
    std::int32_t arg;
    bool collapsed;
    std::int32_t dismounts;
  } rows[] = {
      {false, false, false, "\r\nLoading map 1", "map autorun", "map 1", 33, true, 1},
      {true, false, false, "\r\nLoading map 1 (reloading after a battle)", "afterbattle", "", 1, false, 0},
      {false, true, true, "\r\nLoading map 1", "map autorun", "map 1", 33, false, 0},
      {false, false, true, "\r\nLoading map 1", "map autorun", "map 1", 33, true, 0},
  };
  for (const auto& row : rows) {
    Entering s;
    // Word 7 names the autorun script, word 8 its argument and word 12 the script after a battle.
    // So an ordinary entry queues script 4 with 33, and a battle's return queues script 6 with the
    // won flag, here 1.
    s.set_map_words(1, {{7, 4}, {8, 33}, {12, 6}});
    current_map() = 1;
    same_map() = row.same_map;
    won_battle() = true;
    // Each trail point gets its own x, so the last point can equal the first only if the entry
    // pulled the trail together onto the leader.
    for (std::int32_t i = 0; i <= kLastTrailPoint; i++) cats()[i] = TrailPoint{i, 2 * i, 0, 1};
    // Values that loading must overwrite: a loaded game puts xgo at 0 and speed at 4, the other
    // entries leave 5 and 7 alone.
    hero_motion()[0].xgo = 5;
    hero_motion()[0].speed = 7;
    clear_trigger_queue();
    enter_map(row.after_battle, row.loading);
    const std::string where = std::to_string(row.after_battle) + std::to_string(row.loading) + std::to_string(row.same_map);
    EXPECT_NE(s.log().find(row.log_line), std::string::npos) << where << "\n" << s.log();
    // The plain log line is also the start of the battle's line, so finding it does not tell the
    // two apart. This check does, in both directions.
    EXPECT_EQ(s.log().find(" (reloading after a battle)") != std::string::npos, row.after_battle) << where;
    ASSERT_EQ(queued_fibre_count(), 1) << where;
    const ScriptFibre& f = queued_fibre(0);
    EXPECT_EQ(f.id, row.after_battle ? 6 : 4) << where;
    EXPECT_EQ(f.trigger_type, row.trigger) << where;
    EXPECT_EQ(f.location, row.location) << where;
    EXPECT_EQ(f.double_trigger_check, !row.after_battle) << where;
    ASSERT_EQ(f.argument_count, 1) << where;
    EXPECT_EQ(f.arguments[0], row.arg) << where;
    // The script log shows the argument by its name.
    EXPECT_NE(f.log_text.find("(" + std::string(row.after_battle ? "wonbattle" : "arg") + "=" + std::to_string(row.arg)),
              std::string::npos)
        << where << " " << f.log_text;
    EXPECT_EQ(cats()[kLastTrailPoint].x == cats()[0].x, row.collapsed) << where;
    EXPECT_EQ(hero_motion()[0].speed, row.loading ? 4 : 7) << where;
    EXPECT_EQ(hero_motion()[0].xgo, row.loading ? 0 : 5) << where;
    EXPECT_EQ(g_calls.dismount, row.dismounts) << where;
    EXPECT_EQ(g_calls.speaker, 1) << where;
    EXPECT_EQ(g_calls.offmap, 1) << where;
    // The same-map flag holds for one entry only: it ends false even in the rows that set it, and
    // the map entered becomes the last map.
    EXPECT_FALSE(same_map()) << where;
    EXPECT_EQ(last_map(), 1) << where;
  }
}

// Both values are tried because the argument must follow the flag; a fixed 1 would pass the table
// test above, where the battle is always won.
TEST(EnterMap, AfterABattleTheWonFlagIsTheScriptsArgument) {
  for (bool won : {false, true}) {
    Entering s;
    s.set_map_words(0, {{12, 6}});
    won_battle() = won;
    clear_trigger_queue();
    enter_map(true, false);
    ASSERT_EQ(queued_fibre_count(), 1);
    EXPECT_EQ(queued_fibre(0).arguments[0], won ? 1 : 0);
    EXPECT_NE(queued_fibre(0).log_text.find(won ? "(wonbattle=1" : "(wonbattle=0"), std::string::npos)
        << queued_fibre(0).log_text;
  }
}

// Word 1 holds the song number plus one: 2 queues song 1 and 0 queues -1. With -1 the song from
// before the battle (5) is queued after a battle, and nothing on an ordinary entry. Bit 9 of
// gen()[44] stops the queueing altogether. The countdown is 2 whenever a song is queued.
TEST(EnterMap, TheSongQueuedByWord1) {
  const struct {
    std::int32_t word1;
    bool after_battle, suspended;
    std::int32_t countdown, song;
  } rows[] = {
      {2, false, false, 2, 1},   {0, false, false, 2, -1},  {-1, true, false, 2, 5},
      {-1, false, false, 0, 0},  {2, false, true, 0, 0},    {-1, true, true, 0, 0},
  };
  for (const auto& row : rows) {
    Entering s;
    s.set_map_words(0, {{1, row.word1}, {7, -1}, {12, -1}});
    song_before_battle() = 5;
    gen()[44] = row.suspended ? 1 << 9 : 0;
    // An empty record has countdown 0 and song 0, so the rows that expect 0 and 0 show that
    // nothing was written.
    play_state().delayed_song = DelayedSong{};
    enter_map(row.after_battle, false);
    EXPECT_EQ(play_state().delayed_song.countdown, row.countdown) << row.word1 << row.after_battle << row.suspended;
    EXPECT_EQ(play_state().delayed_song.song, row.song) << row.word1 << row.after_battle << row.suspended;
  }
}

TEST(EnterMap, TheMapsNameShowsForWord4TicksAndNoScriptForNegativeWords) {
  Entering s;
  s.set_map_words(0, {{4, 40}, {7, -1}});
  // The default script is set to 9 from the start, so the first entry also shows that -1 in word 7
  // does not fall back to it.
  gen()[219] = 9;
  clear_trigger_queue();
  enter_map(false, false);
  EXPECT_EQ(queued_fibre_count(), 0);
  EXPECT_EQ(play_state().debug_message.ticks, 40);
  EXPECT_EQ(play_state().debug_message.text, map_name());
  // Word 7 = 0 takes the game's default.
  s.set_map_words(0, {{7, 0}});
  // The first entry left the queue empty, so the one script counted here comes from this entry.
  enter_map(false, false);
  ASSERT_EQ(queued_fibre_count(), 1);
  EXPECT_EQ(queued_fibre(0).id, 9);
}

TEST(EnterMap, ABattlesReturnReloadsTheTilesButKeepsTheNpcs) {
  Entering s;
  s.set_map_words(0, {{17, 0}, {18, 0}});
  enter_map(false, false);
  const std::int32_t lump_tile = readblock(&map_tiles()[0], 3, 3);
  // Memory now differs from the lump by one, so finding lump_tile again proves that the tiles were
  // read anew.
  writeblock(&map_tiles()[0], 3, 3, lump_tile + 1);
  ASSERT_FALSE(npc_instances().empty());
  // An x that stands out: it survives only if the battle's return leaves the instances in memory
  // alone.
  npc_instances()[0].x = 12345;
  enter_map(true, false);
  EXPECT_EQ(readblock(&map_tiles()[0], 3, 3), lump_tile);
  EXPECT_EQ(npc_instances()[0].x, 12345);
}

// No slice has the handle 77, so the entry must put both the camera's mode and its argument back
// to 0 rather than follow a slice that is gone.
TEST(EnterMap, ACameraOnAVanishedSliceIsReset) {
  Entering s;
  gen()[45] = 4;
  gen()[46] = 77;
  enter_map(false, false);
  EXPECT_EQ(gen()[45], 0);
  EXPECT_EQ(gen()[46], 0);
}

}  // namespace
