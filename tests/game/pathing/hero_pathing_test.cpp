// Click-to-move and the ranks' paths on a 20 by 15 map: what a click sets,
// every way a path ends, the NPC beside the leader, the menu key, the
// marker, the leader on a vehicle, and walks through the party's own
// movement. The walks need the pathfinder; a build whose pathfinder finds
// no path on an open map skips them.
#include "game/pathing/hero_pathing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/game_floor.h"
#include "game/game_screen.h"
#include "game/loop_hooks.h"
#include "game/map/map_slices.h"
#include "game/npcs/npc_blocking.h"
#include "game/party/move_test_util.h"
#include "game/party/party_movement.h"
#include "game/pathing/astar.h"
#include "game/suspend_bits.h"
#include "game/tick.h"
#include "game/vehicle_bits.h"
#include "game/vehicles/vehicles.h"
#include "game/walkabouts/walkabouts.h"
#include "game/world_seams.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "slices/slice.h"
#include "slices/slice_geometry.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

namespace {

using movetest::MapScope;

// Stands in for the game's settings behind read_gen_bool, where a path that isn't listed reads as
// false. It is global because the hook lambdas capture nothing, and the fixture refills it for
// each test.
std::map<std::string, bool> g_settings;
// One entry per NPC use, written as "use mode index", so a test can check both that a use happened
// and that it happened once.
std::vector<std::string> g_used;
// What using the NPC in front of the leader does to instance 0.
bool g_use_disables = false;

// One bit per side of a tile, so a tile's walls can be or'ed together; all four give 15.
constexpr std::int32_t kPassNorth = 1, kPassEast = 2, kPassSouth = 4, kPassWest = 8;
constexpr std::int32_t kAllWalls = kPassNorth | kPassEast | kPassSouth | kPassWest;
constexpr std::int32_t kElevationWord = 21;

// Gives each test a leader on tile (5, 5) facing 2 (down), four heroes and empty records. The
// tests either go through a click or write a HeroPath by hand, then run update_hero_pathing and
// look at the path, the leader's direction and the motion counters.
struct Paths : ::testing::Test {
  MapScope map;
  Paths() {
    g_settings = {{"/mouse/move_hero", true}, {"/mouse/move_hero/cancel_on_menu", true}};
    g_used.clear();
    g_use_disables = false;
    install_hero_pathing_hooks();
    // The hooks are installed first and then copied, so that only the settings and the NPC use are
    // replaced and the pathing's own slots stay in place.
    GameLoopHooks h = game_loop_hooks();
    h.read_gen_bool = [](const std::string& path) {
      auto it = g_settings.find(path);
      return it != g_settings.end() && it->second;
    };
    h.use_npc = [](std::int32_t mode, std::int32_t index) {
      g_used.push_back("use " + std::to_string(mode) + " " + std::to_string(index));
      // A negated id marks an NPC as disabled, so this plays an NPC that vanishes through being
      // used.
      if (g_use_disables) npc_instances()[0].id = -npc_instances()[0].id;
      return true;
    };
    set_game_loop_hooks(h);
    for (std::int32_t slot = 0; slot < 4; ++slot) {
      party()[slot].id = slot;
      hero_motion()[slot].slot = slot;
    }
    npc_pools()[0] = NPCDefinitionPool(3);
    map.place_leader(5, 5, 2);
    current_map() = 0;
    get_mouse_state() = MouseState{};
    play_state().camera_pos = {};
    // Made now, so that making it is no message of a test.
    get_general_reld();
    map.sink.clear();
  }
  ~Paths() {
    reset_hero_pathing_state();
    get_mouse_state() = MouseState{};
    close_general_reld();
  }
  static HeroPath& path(std::int32_t rank = 0) { return hero_paths()[std::size_t(rank)]; }
  // Writes the record directly, without the turn and the reset of still ticks that a click brings.
  // A mouse path gets the same limit of 10 still ticks as a real click, and a script's path gets
  // 0, which means no limit. Fields not named here keep what they held.
  static void set_path(std::int32_t rank, std::int32_t tx, std::int32_t ty, bool by_mouse) {
    HeroPath& p = path(rank);
    p.mode = kHeroPathToTile;
    p.target_x = tx;
    p.target_y = ty;
    p.map = current_map();
    p.by_mouse = by_mouse;
    p.stop_after = by_mouse ? 10 : 0;
  }
  // Positions are in pixels, 20 to a tile. A positive id is an NPC in play, 0 an empty slot and a
  // negative one a disabled NPC; id 1 uses definition 0 of the pool.
  static void set_npc(std::int32_t index, std::int32_t tx, std::int32_t ty, std::int32_t id = 1) {
    NPCInstance& npc = npc_instances()[std::size_t(index)];
    npc.id = id;
    npc.x = tx * 20;
    npc.y = ty * 20;
  }
  // Leaves stop_after alone, so after a cancel it is 0 and the path never gives up by standing
  // still; a test that needs the limit sets it itself.
  static void path_to_npc(std::int32_t rank, std::int32_t index, bool by_mouse) {
    HeroPath& p = path(rank);
    p.mode = kHeroPathToNpc;
    p.target_npc = index;
    p.stop_when_reached = true;
    p.map = current_map();
    p.by_mouse = by_mouse;
  }
  // Calls the click handler directly with the pointer in screen pixels; no button state is
  // involved.
  static void click(std::int32_t x, std::int32_t y) {
    get_mouse_state().position = {x, y};
    start_click_to_move();
  }
  // The limit lives in the general RELOAD document and not in g_settings, so it has to be written
  // as a node there.
  static void set_max_path_length(std::int32_t n) {
    RELOAD::SetNodeInteger(RELOAD::EXT::NodeByPath(get_general_reld(), "/mouse/move_hero/max_path_length", true), n);
  }
  // Counts whole-line matches, so a message with other numbers in it is not counted.
  std::int32_t error_lines(const std::string& text) const {
    std::int32_t n = 0;
    for (const std::string& t : map.sink.texts()) n += t == text;
    return n;
  }
};

// The targets and the map go to -1 because 0 is a valid tile, NPC index and map. menu_pending is
// left out on purpose, since a cancel keeps it.
bool is_cancelled(const HeroPath& p) {
  return p.mode == kHeroPathNone && p.target_x == -1 && p.target_y == -1 && p.target_npc == -1 && p.map == -1 &&
         p.stop_after == 0 && !p.stop_when_reached && !p.by_mouse && p.marker == nullptr;
}

// The walks need a pathfinder that finds a path across an open map.
bool pathfinder_built() {
  AStarSearch search;
  astar_init(search, {0, 0}, {2, 0}, 0);
  astar_search(search, -1, false, true, false);
  // The path lists both ends, so the two steps from (0, 0) to (2, 0) make three tiles. The answer
  // is taken before the search is freed.
  const bool found = search.path.size() == 3;
  astar_free(search);
  return found;
}
// A macro and not a function, because a failed ASSERT_TRUE returns only from the function it
// stands in, and here that must be the test itself.
#define NEEDS_PATHFINDER() ASSERT_TRUE(pathfinder_built())

TEST_F(Paths, AClickOnATileSetsAMousePathAndTurnsTheLeaderTowardANeighbour) {
  struct Case {
    XYPair mouse, camera;
    std::int32_t offset;  // map word 11
    XYPair tile;
    std::int32_t facing;  // the leader's after the click; it faced 2
  };
  // The tile is (mouse + camera - offset) / 20, with the offset applied to y alone. In the last
  // case x is 100 + 60 = 160, tile 8, and y is 40 + 20 + 20 = 80, tile 4. Directions run 0 up, 1
  // right, 2 down, 3 left.
  const Case cases[] = {
      {{6 * 20 + 3, 5 * 20 + 19}, {}, 0, {6, 5}, 1},   // right of the leader
      {{5 * 20, 4 * 20 + 19}, {}, 0, {5, 4}, 0},        // above
      {{4 * 20 + 19, 5 * 20}, {}, 0, {4, 5}, 3},        // left
      {{5 * 20 + 7, 6 * 20 + 15}, {}, 10, {5, 6}, 2},   // below, the walkabouts lowered by 10
      {{2 * 20, 5 * 20 + 5}, {20, 0}, 0, {3, 5}, 2},    // two tiles away: no turn
      {{6 * 20, 6 * 20}, {}, 0, {6, 6}, 2},             // diagonal: no turn
      {{100, 40}, {60, 20}, -20, {8, 4}, 2},            // the camera's position added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile.x << "," << c.tile.y);
    cancel_hero_pathing(0);
    map.place_leader(5, 5, 2);
    gmap()[11] = c.offset;
    play_state().camera_pos = c.camera;
    // Any value but 0 will do; it shows that the click starts the count of still ticks afresh.
    // Otherwise a leader who had stood long enough would give up the new path at once.
    hero_still_ticks()[0] = 7;
    click(c.mouse.x, c.mouse.y);
    const HeroPath& p = path();
    EXPECT_EQ(p.mode, kHeroPathToTile);
    EXPECT_EQ(XYPair(p.target_x, p.target_y), c.tile);
    EXPECT_EQ(p.stop_after, 10);
    EXPECT_TRUE(p.by_mouse);
    EXPECT_EQ(hero_still_ticks()[0], 0);
    EXPECT_EQ(cats()[0].dir, c.facing);
  }
  // The loop cancels and clicks again while the button is held: the path
  // follows the pointer, on the map it is on.
  current_map() = 3;
  cancel_mouse_hero_pathing(0, true);
  gmap()[11] = 0;
  play_state().camera_pos = {};
  // Pixel (240, 40) is tile (12, 2), and the path must carry map 3, or the next update would drop
  // it as set on another map.
  click(12 * 20, 2 * 20);
  EXPECT_EQ(XYPair(path().target_x, path().target_y), XYPair(12, 2));
  EXPECT_EQ(path().map, 3);
}

TEST_F(Paths, AClickOnAWrappingMapWrapsThePixelIntoTheMap) {
  map.set_map(20, 15, true);
  map.place_leader(0, 0, 2);
  play_state().camera_pos = {-40, 300};  // two tiles left of the map, one below its bottom
  // The map is 400 by 300 pixels. The click lands on x = 5 - 40 = -35, which wraps to 365, tile
  // 18, and on y = 10 + 300 = 310, which wraps to 10, tile 0.
  click(5, 10);
  EXPECT_EQ(XYPair(path().target_x, path().target_y), XYPair(18, 0));
  cancel_hero_pathing(0);
  // Now x is 25 - 40 = -15, wrapped to 385, tile 19. That is the leader's left neighbour across
  // the seam, yet the leader must not turn to it.
  click(25, 10);
  EXPECT_EQ(XYPair(path().target_x, path().target_y), XYPair(19, 0));
  // The turn counts tiles straight, not round the seam.
  EXPECT_EQ(cats()[0].dir, 2);
}

TEST_F(Paths, CancellingLeavesNoTargetAndKeepsTheMenuPress) {
  HeroPath& p = path(2);
  // The values go in by position, so they follow the order of HeroPath's fields. All but the
  // marker differ from their cancelled state, which lets is_cancelled show that each one was
  // reset.
  p = {kHeroPathToNpc, 4, 5, 6, 1, 10, true, true, true, nullptr};
  cancel_hero_pathing(2);
  EXPECT_TRUE(is_cancelled(p));
  EXPECT_TRUE(p.menu_pending);
  // Ranks outside the party are refused quietly.
  cancel_hero_pathing(-1);
  cancel_hero_pathing(4);
  EXPECT_FALSE(hero_is_pathfinding(4));

  struct Case {
    bool by_mouse, mouse_only, cancelled;
  };
  // The only pairing that survives is a script's path when just mouse paths are to be cancelled.
  for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{false, false, true},
                       Case{true, false, true}}) {
    set_path(1, 3, 3, c.by_mouse);
    cancel_mouse_hero_pathing(1, c.mouse_only);
    EXPECT_EQ(path(1).mode == kHeroPathNone, c.cancelled) << c.by_mouse << c.mouse_only;
  }
}

TEST_F(Paths, FollowersCountAsPathingOnlyWhileTheCaterpillarIsSuspended) {
  struct Case {
    std::int32_t rank, mode;
    bool suspended, pathing;
  };
  // For the leader a mode other than none is enough. A follower needs the caterpillar's suspend
  // bit as well: rank 1 with a tile target counts as pathing only in the row where that bit is
  // set.
  const Case cases[] = {{0, kHeroPathToTile, false, true}, {0, kHeroPathToNpc, true, true},
                        {0, kHeroPathNone, true, false},   {1, kHeroPathToTile, false, false},
                        {1, kHeroPathToTile, true, true},  {3, kHeroPathToNpc, true, true},
                        {3, kHeroPathNone, true, false}};
  for (const Case& c : cases) {
    path(c.rank).mode = c.mode;
    gen()[kSuspendWord] = c.suspended ? 1 << kSuspendCaterpillar : 0;
    EXPECT_EQ(hero_is_pathfinding(c.rank), c.pathing) << c.rank << " " << c.mode;
    EXPECT_EQ(world_seams().hero_is_pathfinding(c.rank), c.pathing);
  }
}

TEST_F(Paths, APathEndsWithoutAStep) {
  struct Case {
    const char* what;
    std::int32_t rank;
    // A plain function pointer, so the set-up lambdas capture nothing and work through the
    // fixture's static helpers and the game's global state.
    void (*set)();
    bool ends;
  };
  const Case cases[] = {
      {"arrived", 0, [] { set_path(0, 5, 5, false); }, true},
      {"a click's path with the player suspended", 0,
       [] {
         set_path(0, 9, 5, true);
         // Bit 1 of the suspend word suspends the player. It ends a path that came from a click
         // but leaves a script's path running, as the next case shows.
         gen()[kSuspendWord] = 1 << 1;
       },
       true},
      {"a script's path with the player suspended", 0,
       [] {
         set_path(0, 9, 5, false);
         gen()[kSuspendWord] = 1 << 1;
       },
       false},
      {"still for stop-after ticks", 0,
       [] {
         set_path(0, 9, 5, true);
         // set_path gave this path a stop_after of 10. The test is "at least": 10 still ticks end
         // it, while 9 in the next case do not.
         hero_still_ticks()[0] = 10;
       },
       true},
      {"still one tick less", 0,
       [] {
         set_path(0, 9, 5, true);
         hero_still_ticks()[0] = 9;
       },
       false},
      {"stop after 0 never gives up", 0,
       [] {
         set_path(0, 9, 5, false);
         hero_still_ticks()[0] = 1000;
       },
       false},
      {"a follower with the caterpillar on", 1, [] { set_path(1, 9, 5, false); }, true},
      {"a follower with the caterpillar suspended", 1,
       [] {
         set_path(1, 9, 5, false);
         gen()[kSuspendWord] = 1 << kSuspendCaterpillar;
       },
       false},
      {"its NPC gone", 0,
       [] {
         set_npc(0, 9, 5, 0);
         path_to_npc(0, 0, false);
       },
       true},
      {"its NPC disabled", 0,
       [] {
         set_npc(0, 9, 5, -1);
         path_to_npc(0, 0, false);
       },
       true},
      {"an NPC past the table", 0, [] { path_to_npc(0, 300, false); }, true},
      {"next to its NPC", 0,
       [] {
         set_npc(0, 6, 5);
         path_to_npc(0, 0, false);
       },
       true},
      {"next to its NPC, not to stop there", 0,
       [] {
         set_npc(0, 6, 5);
         path_to_npc(0, 0, false);
         // Being adjacent ends a path only if it was asked to stop there; without the flag it goes
         // on towards the NPC's own tile.
         path().stop_when_reached = false;
       },
       false},
      {"next to a step-on NPC", 0,
       [] {
         set_npc(0, 6, 5);
         // A step-on NPC is activated by walking onto it, so standing next to it does not count as
         // having reached it.
         SetNPCD(npc_pools()[0][0], npcdActivation, 2);
         path_to_npc(0, 0, false);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a known state. The definitions are rebuilt too, because one case
    // changes an activation that would carry over into later ones.
    for (std::int32_t rank = 0; rank < 4; ++rank) cancel_hero_pathing(rank);
    gen()[kSuspendWord] = 0;
    hero_still_ticks() = {};
    npc_instances()[0] = NPCInstance{};
    npc_pools()[0] = NPCDefinitionPool(3);
    c.set();
    update_hero_pathing(c.rank);
    EXPECT_EQ(path(c.rank).mode == kHeroPathNone, c.ends);
    if (c.ends) {
      EXPECT_TRUE(is_cancelled(path(c.rank)));
    }
  }
  // The message part is evaluated only when the check fails, which means there is at least one
  // line, so the index 0 is in range.
  EXPECT_TRUE(map.sink.empty()) << map.sink.texts()[0];
  EXPECT_TRUE(g_used.empty());
}

TEST_F(Paths, APathSetOnAnotherMapIsCancelledWithAnErrorLine) {
  current_map() = 0;
  set_path(0, 9, 5, true);
  path(0).map = 2;
  update_hero_pathing(0);
  EXPECT_TRUE(is_cancelled(path(0)));
  EXPECT_EQ(error_lines("Cancelled pathing for rank 0 because of changing from map 2 to map 0"), 1);

  // Entering a map drops every rank's path set elsewhere, each with its line.
  map.sink.clear();
  // With the caterpillar suspended the followers' paths count as pathing as well, so all four
  // ranks are candidates and only the map number decides.
  gen()[kSuspendWord] = 1 << kSuspendCaterpillar;
  current_map() = 4;
  for (std::int32_t rank = 0; rank < 4; ++rank) set_path(rank, 1, 1, false);
  path(1).map = 7;
  path(3).map = 0;
  // Ranks 0 and 2 hold map 4, the current one, and keep their paths. Ranks 1 and 3 lose theirs,
  // with the lines in rank order.
  world_seams().cancel_offmap_pathing();
  EXPECT_EQ(map.sink.texts(), (std::vector<std::string>{
                                  "Cancelled pathing for rank 1 because of changing from map 7 to map 4",
                                  "Cancelled pathing for rank 3 because of changing from map 0 to map 4"}));
  EXPECT_EQ(path(0).mode, kHeroPathToTile);
  EXPECT_EQ(path(1).mode, kHeroPathNone);
  EXPECT_EQ(path(2).mode, kHeroPathToTile);
  EXPECT_EQ(path(3).mode, kHeroPathNone);
}

TEST_F(Paths, AClickedNpcBesideTheLeaderIsUsedAtOnce) {
  set_npc(0, 6, 5);
  path_to_npc(0, 0, true);
  // One update does it all: the leader turns right towards (6, 5), uses the NPC and then finds
  // itself beside its target.
  update_hero_pathing(0);
  EXPECT_EQ(g_used, std::vector<std::string>{"use 0 -1"});
  EXPECT_EQ(cats()[0].dir, 1);
  // Still there: the path then ends as it does beside its NPC.
  EXPECT_EQ(path().mode, kHeroPathNone);

  // Using it removed it: the path ends there.
  g_used.clear();
  g_use_disables = true;
  set_npc(0, 5, 4);
  path_to_npc(0, 0, true);
  // With the flag off, being adjacent can't end the path, so the cancel checked below can come
  // only from the NPC's id having turned negative.
  path().stop_when_reached = false;
  update_hero_pathing(0);
  EXPECT_EQ(g_used, std::vector<std::string>{"use 0 -1"});
  EXPECT_EQ(cats()[0].dir, 0);
  EXPECT_TRUE(is_cancelled(path()));

  // A script's path, or a follower's, only walks up to it.
  g_used.clear();
  g_use_disables = false;
  // Writes a positive id again, since the use before this left the NPC disabled.
  set_npc(0, 6, 5);
  path_to_npc(0, 0, false);
  update_hero_pathing(0);
  EXPECT_TRUE(g_used.empty());
}

TEST_F(Paths, AClickOnAnNpcSetsAPathToWalkUpToIt) {
  set_npc(4, 9, 3);
  set_npc(5, 9, 3);
  // Checked on its own first, so that a failure to find the NPC under the pixel is told apart from
  // a fault in the click.
  ASSERT_GE(npc_at_pixel({9 * 20 + 5, 3 * 20 + 5}, 0, false), 0);
  hero_still_ticks()[0] = 3;
  click(9 * 20 + 5, 3 * 20 + 5);
  const HeroPath& p = path();
  EXPECT_EQ(p.mode, kHeroPathToNpc);
  EXPECT_EQ(p.target_npc, 4);  // the first of the two
  EXPECT_TRUE(p.stop_when_reached);
  EXPECT_EQ(p.stop_after, 10);
  EXPECT_TRUE(p.by_mouse);
  EXPECT_EQ(p.map, 0);
  EXPECT_EQ(hero_still_ticks()[0], 0);
  // Beside the leader: used at the next step on a tile.
  set_npc(4, 5, 6);
  update_hero_pathing(0);
  EXPECT_EQ(g_used, std::vector<std::string>{"use 0 -1"});
  EXPECT_EQ(cats()[0].dir, 2);
}

TEST_F(Paths, TheMenuKeyCancelsAClicksPathAndIsKeptForTheLoop) {
  g_settings["/mouse/menu_right_click"] = true;
  struct Case {
    bool by_mouse, cancel_on_menu, pressed;
    std::int32_t mode;
    bool pending, cancelled;
  };
  // The press is kept only if there is a path, the setting is on and the key was pressed.
  // Cancelling also needs the path to be a click's: the script's path in the second case keeps the
  // press and goes on.
  const Case cases[] = {
      {true, true, true, kHeroPathToTile, true, true},     {false, true, true, kHeroPathToTile, true, false},
      {true, false, true, kHeroPathToTile, false, false},  {true, true, false, kHeroPathToTile, false, false},
      {false, true, true, kHeroPathNone, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.by_mouse << c.cancel_on_menu << c.pressed << c.mode);
    // Clears the whole records, because cancelling would keep menu_pending from the case before.
    hero_paths() = {};
    play_state().menu_request = false;
    set_path(0, 9, 5, c.by_mouse);
    path().mode = c.mode;
    g_settings["/mouse/move_hero/cancel_on_menu"] = c.cancel_on_menu;
    // The value 2 is the right button's bit, which counts as the menu key while menu_right_click
    // is on.
    get_mouse_state().new_clicks = c.pressed ? 2 : 0;
    game_loop_hooks().mouse_menu_and_path_input();
    EXPECT_EQ(path().menu_pending, c.pending);
    EXPECT_EQ(play_state().menu_request, c.pending);
    EXPECT_EQ(path().mode == kHeroPathNone, c.cancelled || c.mode == kHeroPathNone);
  }
  // Kept while the loop keeps its request; gone once the loop has opened
  // the menu and dropped it.
  path().menu_pending = true;
  play_state().menu_request = true;
  get_mouse_state().new_clicks = 0;
  game_loop_hooks().mouse_menu_and_path_input();
  EXPECT_TRUE(path().menu_pending);
  play_state().menu_request = false;
  game_loop_hooks().mouse_menu_and_path_input();
  EXPECT_FALSE(path().menu_pending);
}

TEST_F(Paths, TheLeaderIsFoundUnderThePointer) {
  // The trail keeps five places per rank, so indexes 0, 5, 10 and 15 are where the four heroes
  // themselves stand. Ranks 2 and 3 are put far from the tested pixels.
  cats()[0] = {100, 60, 0, 2};
  cats()[5] = {80, 60, 0, 2};
  cats()[10] = cats()[15] = {300, 200, 0, 2};
  gmap()[11] = -5;
  struct Case {
    XYPair pixel;
    std::int32_t rank;
  };
  // With the offset of -5 the leader covers x 100 to 119 and y 55 to 74. Pixel (119, 74) is its
  // last corner, while (120, 55) and (100, 75) are one pixel past an edge. Pixel (99, 60) is the
  // last column of rank 1, who covers x 80 to 99.
  for (const Case c : {Case{{100, 55}, 0}, Case{{119, 74}, 0}, Case{{120, 55}, -1}, Case{{100, 75}, -1},
                       Case{{99, 60}, 1}, Case{{100, 54}, -1}}) {
    EXPECT_EQ(hero_rank_at_pixel(c.pixel), c.rank) << c.pixel.x << "," << c.pixel.y;
  }
  play_state().camera_pos = {90, 50};
  // The camera is added: (15, 10) becomes (105, 60), on the leader, while (5, 10) further down
  // becomes (95, 60), on rank 1.
  get_mouse_state().position = {15, 10};
  EXPECT_FALSE(clicked_on_leader());  // no click
  get_mouse_state().new_clicks = 1;
  EXPECT_TRUE(clicked_on_leader());
  get_mouse_state().position = {5, 10};
  EXPECT_FALSE(clicked_on_leader());  // rank 1's walkabout
  get_mouse_state().position = {15, 10};
  g_settings["/mouse/move_hero"] = false;
  EXPECT_FALSE(clicked_on_leader());
}

// Adds the slice tree that markers hang in. The base fixture is built first and torn down last, so
// the tree is gone by the time the path state is reset.
struct Marker : Paths {
  Marker() {
    game_slice_tree_setup();
    g_settings["/mouse/move_hero/display_dest"] = true;
  }
  ~Marker() { free_game_slices(); }
  static Slice* find() { return LookupSlice(lookup::pathfind_dest_display, game_slices().Root); }
  // The marker's centre on the map, its place laid out in the tree.
  static XYPair centre(Slice* marker) {
    // Screen positions are valid only after a layout pass. Subtracting the overlay's own position
    // gives map pixels whatever the camera shows, and 12 is the middle of the 25-pixel ellipse.
    RefreshSliceTree(game_slices().Root);
    const Slice* overlay = game_slices().MapOverlay;
    return {marker->ScreenPos.x - overlay->ScreenPos.x + 12, marker->ScreenPos.y - overlay->ScreenPos.y + 12};
  }
};

TEST_F(Marker, AClicksPathShowsAnEllipseOnItsTarget) {
  refresh_map_slice();
  gmap()[11] = 3;
  play_state().camera_pos = {40, 20};
  set_path(0, 7, 2, true);
  show_destination_marker(7, 2, 0);
  Slice* marker = find();
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(path().marker, marker);
  EXPECT_EQ(marker->Parent, game_slices().MapOverlay);
  EXPECT_EQ(marker->SliceType, slEllipse);
  EXPECT_EQ(marker->Size, XYPair(25, 25));
  EXPECT_EQ(marker->AnchorHoriz, 1);
  EXPECT_EQ(marker->AnchorVert, 1);
  EXPECT_EQ(marker->AlignHoriz, 1);
  EXPECT_EQ(marker->AlignVert, 1);
  EXPECT_EQ(GetEllipseSliceData(marker)->bordercol, -8);
  EXPECT_EQ(GetEllipseSliceData(marker)->fillcol, 0);
  // The middle of tile (7, 2), lowered by map word 11: x is 7 * 20 + 10 = 150 and y is 2 * 20 + 10
  // + 3 = 53.
  EXPECT_EQ(centre(marker), XYPair(150, 53));

  // Shown again it moves; there is still one.
  show_destination_marker(1, 1, 0);
  EXPECT_EQ(find(), marker);
  EXPECT_EQ(centre(marker), XYPair(30, 33));
  // The search is told to start after the marker already found, so null means there is no second
  // one.
  EXPECT_EQ(LookupSlice(lookup::pathfind_dest_display, game_slices().Root, -1, marker), nullptr);

  // A path to an NPC with a walkabout: on the walkabout.
  set_npc(2, 9, 9);
  Slice* walkabout = NewSliceByType(slContainer, game_slices().MapRoot, 0);
  walkabout->Pos = {200, 160};
  npc_walkabouts()[2] = walkabout;
  path_to_npc(0, 2, true);
  // The tile passed in would give (190, 193), but the walkabout at (200, 160) wins: 200 + 10 = 210
  // and 160 + 10 + 3 = 173. So the marker follows an NPC between tiles.
  show_destination_marker(9, 9, 0);
  EXPECT_EQ(centre(marker), XYPair(210, 173));
  // The table entry is cleared before the slice is deleted, so nothing can find a freed walkabout
  // through it.
  npc_walkabouts()[2] = nullptr;
  DeleteSlice(walkabout);

  // Standing with no path deletes it.
  cancel_hero_pathing(0);
  EXPECT_EQ(find(), nullptr);
  path().marker = nullptr;
}

TEST_F(Marker, OnlyTheLeadersClickedPathShowsOneWhileTheSettingIsOn) {
  set_path(0, 7, 2, false);
  show_destination_marker(7, 2, 0);
  EXPECT_EQ(find(), nullptr);
  // This path is a click's, so it is the rank alone that keeps the marker away.
  set_path(1, 7, 2, true);
  show_destination_marker(7, 2, 1);
  EXPECT_EQ(find(), nullptr);
  g_settings["/mouse/move_hero/display_dest"] = false;
  set_path(0, 7, 2, true);
  show_destination_marker(7, 2, 0);
  EXPECT_EQ(find(), nullptr);
}

TEST_F(Marker, AMarkerAScriptFreedIsNotTouchedAgain) {
  set_path(0, 7, 2, true);
  show_destination_marker(7, 2, 0);
  Slice* marker = find();
  ASSERT_NE(marker, nullptr);
  // Deletes the slice behind the path's back, as a script can. The next call has to notice this
  // and make a new marker instead of moving the old one.
  DeleteSlice(marker);
  show_destination_marker(8, 2, 0);
  Slice* again = find();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(path().marker, again);
  DeleteSlice(again);
  cancel_hero_pathing(0);
  EXPECT_EQ(path().marker, nullptr);
  // The mode-0 tick's deletion is as careful.
  set_path(0, 7, 2, true);
  show_destination_marker(7, 2, 0);
  again = find();
  DeleteSlice(again);
  // The mode is set by hand, not by a cancel, so that the update itself has to deal with the
  // marker left in the record.
  path().mode = kHeroPathNone;
  update_hero_pathing(0);
  EXPECT_EQ(path().marker, nullptr);
}

TEST_F(Paths, ARiddenVehicleStoppedByAClickTurnsTheLeaderToGetOff) {
  VehicleState& v = vehicle_state();
  // Walled in: no step of the path turns the leader.
  map.set_pass(5, 5, kAllWalls);
  struct Case {
    bool ahead_bit;
    std::int32_t still;
    bool busy, turns;
  };
  // Getting off needs the vehicle's bit 6, at least 5 still ticks and a vehicle that isn't busy.
  // The still counts all stay below the path's limit of 10, so the path outlives each case.
  for (const Case c : {Case{true, 5, false, true}, Case{true, 4, false, false}, Case{false, 9, false, false},
                       Case{true, 9, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.ahead_bit << " " << c.still << " " << c.busy);
    v = VehicleState{};
    v.active = true;
    v.rising = c.busy;
    v.definition[kVehicleBitsWord] = c.ahead_bit ? 1 << 6 : 0;
    map.place_leader(5, 5, 2);
    set_path(0, 2, 5, true);
    hero_still_ticks()[0] = c.still;
    update_hero_pathing(0);
    // vehicle_busy() of this build decides the third case.
    if (!c.busy || vehicle_busy()) {
      EXPECT_EQ(cats()[0].dir, c.turns ? 3 : 2);
    }
    // The stop-after test still runs.
    EXPECT_EQ(path().mode, kHeroPathToTile);
  }
  v = VehicleState{};
}

TEST_F(Paths, AGetOffOnAClicksPathStartsTheVehiclesLanding) {
  VehicleState& v = vehicle_state();
  // The elevation picks the kind of landing: above 0 the vehicle first has to fall, and at 0 the
  // dismount starts straight away.
  for (const std::int32_t elevation : {0, 10}) {
    v = VehicleState{};
    v.active = true;
    v.definition[kVehicleBitsWord] = 1 << 6;
    v.definition[kElevationWord] = elevation;
    hero_motion()[0].xgo = 20;
    // Called directly first, to prove that this set-up lets a dismount begin at all; the state is
    // then rebuilt so that the path has to cause it.
    force_dismount();
    ASSERT_TRUE(v.falling || v.init_dismount);
    v = VehicleState{};
    v.active = true;
    v.definition[kVehicleBitsWord] = 1 << 6;
    v.definition[kElevationWord] = elevation;
    map.set_pass(5, 5, kAllWalls);
    map.place_leader(5, 5, 2);
    // Ends the step set for the direct call, so that the leader is standing on its tile when the
    // path is updated.
    hero_motion()[0].xgo = 0;
    set_path(0, 5, 9, true);
    hero_still_ticks()[0] = 6;
    update_hero_pathing(0);
    EXPECT_EQ(v.falling, elevation > 0);
    EXPECT_EQ(v.init_dismount, elevation == 0);
  }
  v = VehicleState{};
}

// The party's own tick and the loop's pathing step, as the game logic runs
// them, until the leader has stood on a tile with no path, at most n ticks.
// Returns the tiles the leader stood on.
std::vector<XYPair> walk(std::int32_t n) {
  // The starting tile is included, so a walk of n steps returns n + 1 tiles.
  std::vector<XYPair> tiles{hero_tile(0)};
  for (std::int32_t t = 0; t < n; ++t) {
    for (std::int32_t rank = 0; rank < 4; ++rank) {
      const HeroMotion& m = hero_motion()[std::size_t(rank)];
      // A path is asked for its next step only when the hero stands squarely on a tile; while
      // either counter is not 0 the step under way is left to finish.
      if (m.xgo == 0 && m.ygo == 0) update_hero_pathing(rank);
    }
    const HeroMotion& leader = hero_motion()[0];
    // Tested after the pathing and before the movement, so the walk stops on the tick in which the
    // path ends.
    if (leader.xgo == 0 && leader.ygo == 0 && hero_paths()[0].mode == kHeroPathNone) break;
    update_heroes_and_steps(0);
    if (hero_motion()[0].xgo == 0 && hero_motion()[0].ygo == 0 && hero_tile(0) != tiles.back())
      tiles.push_back(hero_tile(0));
  }
  return tiles;
}

TEST_F(Paths, AClickWalksTheLeaderRoundAWallToItsTile) {
  NEEDS_PATHFINDER();
  // A wall east of column 6, rows 3-7.
  for (std::int32_t y = 3; y <= 7; ++y) {
    // The edge is closed from both tiles, so it can be crossed in neither direction.
    map.set_pass(6, y, kPassEast);
    map.set_pass(7, y, kPassWest);
  }
  get_mouse_state().position = {8 * 20, 5 * 20};
  start_click_to_move();
  const std::vector<XYPair> tiles = walk(200);
  ASSERT_FALSE(tiles.empty());
  EXPECT_EQ(tiles.back(), XYPair(8, 5));
  // The nearest open rows are 2 and 8, each three rows from row 5: three steps out, three across
  // from column 5 to 8 and three back make 9, plus the starting tile.
  EXPECT_EQ(tiles.size(), 10u);  // round an end of the wall: 9 steps
  EXPECT_TRUE(is_cancelled(path()));
  EXPECT_EQ(hero_motion()[0].xgo, 0);
}

TEST_F(Paths, AMousePathLongerThanTheLimitDoesNotMove) {
  NEEDS_PATHFINDER();
  struct Case {
    std::int32_t limit;
    bool by_mouse, moves;
  };
  // From (5, 5) to (9, 5) is four steps. A limit of 3 holds a mouse path back, 4 just lets it
  // through, 0 means no limit, and a script's path ignores the limit.
  for (const Case c : {Case{3, true, false}, Case{4, true, true}, Case{0, true, true}, Case{3, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.limit << " " << c.by_mouse);
    set_max_path_length(c.limit);
    map.place_leader(5, 5, 2);
    hero_motion()[0].xgo = hero_motion()[0].ygo = 0;
    set_path(0, 9, 5, c.by_mouse);
    update_hero_pathing(0);
    // The counter for a step to the right starts at -20 and runs up to 0, so a negative value here
    // means the step has begun.
    EXPECT_EQ(hero_motion()[0].xgo, c.moves ? -20 : 0);
    EXPECT_EQ(cats()[0].dir, c.moves ? 1 : 2);
    // A path that is too long is not cancelled by this update; a mouse path still has its
    // still-tick limit to end it.
    EXPECT_EQ(path().mode, kHeroPathToTile);
  }
}

TEST_F(Paths, AClickThatCannotBeReachedGivesUpAfterTenStillTicks) {
  // The leader walled in on its tile: whatever the search, no step.
  map.set_pass(5, 5, kAllWalls);
  click(12 * 20, 9 * 20);
  std::int32_t ticks = 0;
  // The bound of 50 only keeps a path that never gives up from hanging the test.
  while (path().mode != kHeroPathNone && ticks < 50) {
    update_hero_pathing(0);
    if (path().mode == kHeroPathNone) break;
    update_heroes_and_steps(0);
    ++ticks;
  }
  // The update at the top of the loop sees the count reach 10 after ten movement ticks and ends
  // the path before an eleventh.
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(hero_tile(0), XYPair(5, 5));
}

TEST_F(Paths, AClickOnAWalledInTileEndsOnTheNearestTile) {
  NEEDS_PATHFINDER();
  map.set_pass(12, 5, kAllWalls);
  map.set_pass(11, 5, kPassEast);
  click(12 * 20, 5 * 20);
  const std::vector<XYPair> tiles = walk(300);
  // All four neighbours of the target are one tile away from it; the leader comes from the left
  // and is expected on that side.
  EXPECT_EQ(tiles.back(), XYPair(11, 5));
  EXPECT_EQ(path().mode, kHeroPathNone);
}

TEST_F(Paths, AClickOnAnNpcWalksUpToItAndUsesIt) {
  NEEDS_PATHFINDER();
  set_npc(0, 9, 5);
  path_to_npc(0, 0, true);
  // The path is written by hand, so it needs the limit that a real click would have set.
  path().stop_after = 10;
  const std::vector<XYPair> tiles = walk(200);
  // One tile short of the NPC at (9, 5), facing it, with a single use.
  EXPECT_EQ(tiles.back(), XYPair(8, 5));
  EXPECT_EQ(g_used, std::vector<std::string>{"use 0 -1"});
  EXPECT_EQ(cats()[0].dir, 1);
  EXPECT_EQ(path().mode, kHeroPathNone);
}

TEST_F(Paths, FollowersWalkTheirScriptPathsOnlyWithTheCaterpillarSuspended) {
  NEEDS_PATHFINDER();
  gen()[kSuspendWord] = 1 << kSuspendCaterpillar;
  // Spreads the followers down column 5, ranks 1 to 3 on rows 7 to 9, so rank 2 starts on (5, 8)
  // and has to go down to reach (5, 12).
  for (std::int32_t rank = 1; rank < 4; ++rank) hero_trail_pos(rank) = {5 * 20, (6 + rank) * 20, 0, 2};
  set_path(2, 5, 12, false);
  update_hero_pathing(2);
  EXPECT_EQ(hero_motion()[2].ygo, -20);
  EXPECT_EQ(hero_motion()[1].ygo, 0);
  EXPECT_EQ(hero_motion()[0].ygo, 0);
  // With the caterpillar back the path is cancelled at its next tile.
  hero_motion()[2].ygo = 0;
  gen()[kSuspendWord] = 0;
  update_hero_pathing(2);
  EXPECT_TRUE(is_cancelled(path(2)));
  EXPECT_EQ(hero_motion()[2].ygo, 0);
}

TEST_F(Paths, TheGameLogicWalksAClickToItsTileAndKeepsAMenuPress) {
  NEEDS_PATHFINDER();
  install_game_hooks();
  // Static so that the open_menu lambda can reach it without a capture, which also means it has to
  // be emptied on each run.
  static std::vector<std::int32_t> opened;
  opened.clear();
  // The fixture's answers to the settings and the NPC use stay.
  GameLoopHooks h = game_loop_hooks();
  h.read_gen_bool = [](const std::string& path) { return g_settings[path]; };
  h.can_open_main_menu = [] { return true; };
  h.open_menu = [](std::int32_t record) { opened.push_back(record); };
  set_game_loop_hooks(h);
  g_settings["/mouse/menu_right_click"] = true;
  auto tick = [](std::int32_t clicks) {
    // Set anew for every tick, so that a click lasts for one tick only: 1 is the left button and 2
    // the right.
    get_mouse_state().new_clicks = clicks;
    game_logic();
  };

  get_mouse_state().position = {5 * 20, 9 * 20};
  tick(1);
  tick(0);
  // The menu key, mid-step: the path ends, the step goes on and the menu
  // opens once the leader stands on the next tile.
  tick(2);
  EXPECT_FALSE(hero_is_pathfinding(0));
  EXPECT_TRUE(path().menu_pending);
  tick(0);
  EXPECT_TRUE(opened.empty());
  // The fifth tick since the click: at speed 4 the 20 pixels of the first tile are now done. The
  // menu waits for the next tick, which is the first to begin with the leader on a tile.
  tick(0);
  EXPECT_EQ(hero_tile(0), XYPair(5, 6));
  EXPECT_TRUE(opened.empty());
  tick(0);
  EXPECT_EQ(opened, std::vector<std::int32_t>{0});
  EXPECT_FALSE(play_state().menu_request);
  // The loop dropped its request when it opened the menu, so this tick clears the path's copy and
  // the menu does not open twice.
  tick(0);
  EXPECT_FALSE(path().menu_pending);
  EXPECT_EQ(opened.size(), 1u);

  tick(1);
  // The tick that carried the click counts as the first.
  std::int32_t ticks = 1;
  for (; ticks < 100 && hero_is_pathfinding(0); ++ticks) tick(0);
  EXPECT_EQ(hero_tile(0), XYPair(5, 9));
  EXPECT_EQ(ticks, 3 * 5 + 1);  // three tiles at speed 4, then the arrival
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Paths, TheWorldAndTheLoopReachThePathsThroughTheirSlots) {
  click(9 * 20, 5 * 20);
  EXPECT_TRUE(world_seams().hero_is_pathfinding(0));
  world_seams().cancel_mouse_hero_pathing(0, true);
  EXPECT_FALSE(hero_is_pathfinding(0));
  get_mouse_state().position = {9 * 20, 5 * 20};
  game_loop_hooks().start_click_to_move();
  EXPECT_EQ(path().mode, kHeroPathToTile);
  world_seams().cancel_hero_pathing(0);
  EXPECT_EQ(path().mode, kHeroPathNone);
  // The target is the leader's own tile, so a single update through the slot ends the path as
  // arrived.
  set_path(0, 5, 5, false);
  game_loop_hooks().update_hero_pathing(0);
  EXPECT_EQ(path().mode, kHeroPathNone);
  reset_hero_pathing_state();
  EXPECT_FALSE(world_seams().hero_is_pathfinding(0));
  click(9 * 20, 5 * 20);
  // The reset took the pathing out of the world's slot as well, so the world is told there is no
  // path even after a new click.
  EXPECT_FALSE(world_seams().hero_is_pathfinding(0));
  // Clears what that last click may have written, so it can't reach another test.
  hero_paths() = {};
}

}  // namespace
