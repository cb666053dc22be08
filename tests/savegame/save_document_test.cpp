// The save document's own sections written from a game's state and read
// back, and its readers' rules on documents made by the independent writer
// (tests/savegame/savedoc.py over tests/storage/reld.py).
#include "savegame/save_document.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/filesys.h"
#include "game/game_screen.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/party.h"
#include "game/party/test_heroes.h"
#include "game/party/trail.h"
#include "game/program_paths.h"
#include "game/state/shop_stock.h"
#include "game/world_test_util.h"
#include "gamedata/general.h"
#include "gamedata/session.h"
#include "kit/fixtures.h"
#include "kit/limited_run.h"
#include "savegame/save_slots.h"
#include "savegame/savegame_floor.h"
#include "script/handles.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/script_state.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;

namespace {

// Filled by the pop-up hook that the fixture's constructor installs. It outlives a single test, so
// the constructor empties it, and a test that loads two documents must clear it between them.
std::vector<std::string> g_popups;

// The prefix the reports carry when a test calls the readers directly instead of going through
// loadgame with a slot number.
std::string slot_line(const std::string& text) { return "Save slot -1: " + text; }

// The world member is initialised before the constructor body and destroyed after the destructor
// body, so the resets and slice calls in both bodies run while it still exists. The constructor
// resets before it starts the slices and installs the handle hooks, so state left by an earlier
// test does not carry over.
struct SaveDocument : ::testing::Test {
  SaveDocument() {
    reset_savegame_floor_state();
    init_slices();
    install_handle_hooks();
    g_popups.clear();
    // The current hooks are copied, one is replaced and the set is put back, so the other hooks
    // keep working.
    GameDataHooks h = gamedata_hooks();
    h.slice_popup_message = [](const std::string& text) { g_popups.push_back(text); };
    set_gamedata_hooks(h);
  }
  ~SaveDocument() override {
    reset_savegame_floor_state();
    reset_game_floor_state();
    reset_slices_state();
  }
  // The test game (maps 0 and 1, vehicle 0 "Boat", highest level 99) and
  // the game screen's slices.
  void open_game(std::vector<std::string> options = {}) {
    // The caller's options come first and the fixed ones after them. Word 191 set to 99 is what
    // the level cap checks rely on: a cap of 500 is expected to come back as 99.
    options.insert(options.end(), {"--maps", "2", "--gen", "191=99"});
    ASSERT_EQ(gdtest::build_and_open_game(world.file("game"), options), "");
    game_slice_tree_setup();
    // The sprite layer slice is the parent the tests hang their own slices on, so a failed tree
    // setup stops here rather than at a null pointer later.
    ASSERT_NE(game_slices().ScriptSprite, nullptr);
    // The built game saves both; each case says what its game saves.
    save_in_general("strings", false);
    save_in_general("sprite_layer", false);
  }
  // What a load finds: every floor of the game reset, the slices started.
  static void reset_floors() {
    // The resets come first and the slice start and handle hooks last, the same order as in the
    // constructor. The opened game's own data is not reset, so flags set with save_in_general
    // still hold for the load that follows.
    reset_game_floor_state();
    reset_script_state();
    reset_slices_state();
    init_slices();
    install_handle_hooks();
  }
  // The flag is the mere presence of a child node under "saved_games", not a value. Turning it on
  // twice adds no second node, and turning it off when it is absent does nothing.
  static void save_in_general(const char* what, bool on) {
    ReloadNode* saved = GetOrCreateChild(get_general_reld(), "saved_games");
    if (on) GetOrCreateChild(saved, what);
    else if (ReloadNode* n = ChildByName(saved, what)) FREENODE(n);
  }
  // The tree text as a document file, loaded whole.
  DocPtr document(const std::string& tree) {
    // The serial number gives each document its own file, so a test that makes two never
    // overwrites the first.
    const std::string file = world.tmp->file("doc" + std::to_string(serial++) + ".rsav");
    testkit::ToolResult r =
        testkit::run_tool({"python3", testkit::test_source_dir() + "/savegame/savedoc.py", "write", file}, tree);
    // EXPECT is used because an ASSERT cannot leave a function that returns a value. A failed
    // document therefore comes back to the caller, which may have to check for null.
    EXPECT_EQ(r.status, 0) << tree;
    DocPtr doc(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
    EXPECT_NE(doc, nullptr) << tree;
    return doc;
  }
  std::vector<std::string> texts() const { return world.sink.texts(); }
  // The lines of the reports of one routine.
  std::vector<std::string> lines_of(const std::string& routine) const {
    std::vector<std::string> out;
    for (const std::string& t : world.sink.texts())
      if (t.find("in " + routine + ":") != std::string::npos) out.push_back(t);
    return out;
  }
  worldtest::WorldScope world;
  int serial = 0;
};

// Gives null when the document lacks the section. The node belongs to the document, so the DocPtr
// must outlive it.
ReloadNode* section(const DocPtr& doc, const char* name) { return ChildByName(DocumentRoot(doc.get()), name); }

// ---------------------------------------------------------------------------
// Round trip

// Everything the document's own sections carry, set to values a reset game
// does not have.
void fill_state(Slice*& sprite, std::int32_t& handle) {
  // Each value differs from its neighbours so that swapped or shifted fields show up. Rank 2, for
  // example, gets x 43, y -42 and direction 1. The sprite and its handle go back to the caller,
  // which checks that the handle is found again after a load.
  current_map() = 1;
  for (std::int32_t rank = 0; rank < 4; ++rank) {
    TrailPoint& p = hero_trail_pos(rank);
    p.x = 20 * rank + 3;
    p.y = -40 - rank;
    p.dir = 3 - rank;
  }
  PlayState& play = play_state();
  play.random_battle_countdown = 77;
  play.camera_pos = XYPair{-5, 1234};
  play.money = 987654;
  // Words 45 to 49 become 3 to 7.
  for (std::int32_t i = 0; i < 5; ++i) gen()[45 + i] = 3 + i;
  gen()[51] = 2;
  gen()[52] = 23;
  gen()[53] = 59;
  gen()[54] = 58;
  gen()[58] = 9;
  gen()[63] = 12345;
  gen()[87] = 50;
  // Twelve words from 65 on. Word 69 alone is 0, which shows that a cap of zero survives as a zero
  // and is not taken for a missing one.
  for (std::int32_t i = 0; i < 12; ++i) gen()[65 + i] = i == 4 ? 0 : 100 + i;
  set_script_global(0, -1);
  set_script_global(7, 5);
  // The two ends of the 32-bit range show that no bits or sign are lost on the way through the
  // file, and id 50000 is the upper end of the range the tests write and read.
  set_script_global(100, INT32_MIN);
  set_script_global(49999, INT32_MAX);
  set_script_global(50000, 50000);
  PlotString& s = plotstring(0);
  s.text = "SAVED";
  s.x = 10;
  s.y = -20;
  s.colour = 15;
  s.background = 3;
  s.bits = 3;
  plotstring(50).colour = 4;  // not blank by its colour alone
  plotstring(99).bits = 2;
  gen()[42] = 11;
  gen()[57] = 12;
  // Bits 0, 5 and 9 are the first, a middle and the last of the ten suspend bits the document
  // carries.
  gen()[44] = (1 << 0) | (1 << 5) | (1 << 9);
  gen()[50] = 6;
  // Tag 2 is the lowest one a load may change. Tags 999 and 1000 lie on either side of the smaller
  // game's limit of 1000 tags, and 15999 is the last of 16000.
  for (std::int32_t t : {2, 999, 1000, 15999}) setbit(tags(), 0, t, 1);
  for (std::int32_t t : {2, 3, 15999}) setbit(onetime(), 0, t, 1);
  // Only some of the flags are set. The others stay false, so a reader that turned on every flag
  // would be caught.
  VehicleState& v = vehicle_state();
  v.id = 0;
  v.active = true;
  v.npc = 3;
  v.old_speed = 4;
  v.mounting = true;
  v.ahead = true;
  sprite = NewSliceByType(slContainer, game_slices().ScriptSprite, 0);
  sprite->Pos = XYPair{7, 8};
  handle = create_plotslice_handle(sprite);
}

// The party, inventory and shop sections' hard cases: spent level MP, a
// 0/0/0 stat, a forgotten spell, equipment, a locked hero, hand points set
// by a script, gaps in the inventory, stock past the shop's last entry
// with its origins.
void fill_party_and_stock() {
  // The first argument is the hero's id and the second the party slot, so heroes 1, 2 and 3 land
  // in slots 0, 1 and 5.
  addhero(1, 0, 3, false, false);
  addhero(2, 1, -1, false, false);
  addhero(3, 5, 2, false, false);  // in reserve
  HeroState& h = party()[0];
  // The level MP must start above zero, otherwise setting it to zero would change nothing and
  // prove nothing. The spell check below does the same job.
  ASSERT_GT(h.level_mp[0], 0);
  h.level_mp[0] = 0;
  h.stats.cur[5] = h.stats.max[5] = h.stats.base[5] = 0;
  ASSERT_NE(h.spell_lists[0][0], 0);
  h.spell_lists[0][0] = 0;
  // A spell list entry holds the attack number plus one, since 0 means an empty entry. That makes
  // 1 the smallest real spell and the easiest one to lose.
  h.spell_lists[1][7] = 1;  // attack 0
  h.equipment[0] = 1;  // not the default weapon (an empty weapon slot loads as that)
  h.equipment[2] = 1;
  party()[1].locked = -1;
  h.hand_set_by_script = -1;
  h.hand = {XYPair{3, -4}, XYPair{-50, 60}};
  inventory()[0] = InventorySlot{true, 1, 7, {}};
  inventory()[3] = InventorySlot{true, 0, 1, {}};
  // The last slot catches a loop that stops one short, and the unused slots between 0, 3 and the
  // last one must load as unused, not close up.
  inventory()[kLastInventorySlot] = InventorySlot{true, 1, 99, {}};
  dim_shop_stock_for_game();
  // Entry 45 exists only once the stock has been sized for the game, so the pointer is checked
  // before it is written through.
  ASSERT_NE(shop_stock_entry(0, 45), nullptr);
  *shop_stock_entry(0, 0) = ShopStockEntry{1, 0, 1, 5};
  *shop_stock_entry(0, 45) = ShopStockEntry{-1, 1, 2, 3};
}

// Builds a fresh document from the live game state in memory, without a file or a slot. The tests
// use it both to look at what the writer produces and to compare with a document read from disk.
DocPtr written_document() {
  DocPtr doc(CreateDocument());
  ReloadNode* root = CREATENODE(doc.get(), "rsav");
  SETROOTNODE(doc.get(), root);
  gamestate_to_reload(root);
  return doc;
}

// Saved into a slot's file, the game reset, the slot loaded: every value
// as it was, and the game written again is the same document.
TEST_F(SaveDocument, EverySectionSurvivesASlotFileAResetAndALoad) {
  open_game({"--bitset", "32"});  // 16000 tags
  program_paths().game_path = world.file("game.rpg");
  program_paths().settings_dir = world.tmp->file("settings");
  init_save_dir();
  // open_game turned both off, so they go back on here. Without this the strings and the sprite
  // layer would not be written, and the checks on them after the load would fail.
  save_in_general("strings", true);
  save_in_general("sprite_layer", true);
  Slice* sprite = nullptr;
  std::int32_t handle = 0;
  fill_state(sprite, handle);
  ASSERT_GT(handle, 0);
  fill_party_and_stock();
  // Copies are taken before the save because the reset below wipes the party they are compared
  // with.
  std::vector<HeroState> heroes;
  for (std::int32_t slot = 0; slot <= kLastPartySlot; ++slot) heroes.push_back(party()[slot]);
  ASSERT_TRUE(savegame(3, ""));
  const std::string file = save_slot_file(3, "");
  DocPtr first(LOADDOCUMENT(file, LOAD_WHOLE_TREE));
  ASSERT_NE(first, nullptr);

  // The independent reader sees the sections in the writer's order.
  testkit::ToolResult dump =
      testkit::run_tool({"python3", testkit::test_source_dir() + "/storage/reld.py", "dump", file});
  ASSERT_EQ(dump.status, 0);
  std::vector<std::string> top;
  // A dump line starts with the node's depth, then its name in hex, then the rest. Only lines of
  // depth 1, the root's direct children, are kept. The name is decoded two digits at a time, so 72
  // 73 61 76 becomes "rsav".
  for (std::size_t at = 0; at < dump.out.size();) {
    std::size_t end = dump.out.find('\n', at);
    const std::string line = dump.out.substr(at, end - at);
    at = end + 1;
    if (line.rfind("1 ", 0) != 0) continue;
    const std::string hex = line.substr(2, line.find(' ', 2) - 2);
    std::string name;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) name += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    top.push_back(name);
  }
  // Comparing whole lists fixes the order of the sections as well as their presence. A section
  // that is added or moved in the writer has to be changed here too.
  EXPECT_EQ(top, (std::vector<std::string>{"ver", "game_client", "state", "script", "slices", "maps", "tags",
                                           "onetime", "party", "inventory", "shops", "vehicle"}));
  EXPECT_NE(dump.out.find("0 72736176 null"), std::string::npos);  // root "rsav"

  // A freshly reset game, the same game's data.
  reset_floors();
  // The reset leaves the general data without the game's values, so they are read again from the
  // lump on disk. What fill_state set in memory is gone, and the checks below show that the save
  // brings it back.
  bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  game_slice_tree_setup();
  // Clears messages from the setup, so the check after loadgame sees only what the load itself
  // reported. A line with "Save slot" in it would be a reader's complaint about a save that has
  // nothing wrong with it.
  world.sink.clear();
  ASSERT_EQ(loadgame(3, ""), "");
  for (const std::string& t : texts()) EXPECT_EQ(t.find("Save slot"), std::string::npos) << t;

  EXPECT_EQ(current_map(), 1);
  for (std::int32_t rank = 0; rank < 4; ++rank) {
    EXPECT_EQ(hero_trail_pos(rank).x, 20 * rank + 3) << rank;
    EXPECT_EQ(hero_trail_pos(rank).y, -40 - rank) << rank;
    EXPECT_EQ(hero_trail_pos(rank).dir, 3 - rank) << rank;
  }
  const PlayState& play = play_state();
  EXPECT_EQ(play.random_battle_countdown, 77);
  EXPECT_EQ(play.camera_pos, (XYPair{-5, 1234}));
  EXPECT_EQ(play.money, 987654);
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(gen()[45 + i], 3 + i);
  EXPECT_EQ(gen()[51], 2);
  EXPECT_EQ(gen()[52], 23);
  EXPECT_EQ(gen()[53], 59);
  EXPECT_EQ(gen()[54], 58);
  EXPECT_EQ(gen()[58], 9);
  EXPECT_EQ(gen()[63], 12345);
  EXPECT_EQ(gen()[87], 50);
  for (std::int32_t i = 0; i < 12; ++i) EXPECT_EQ(gen()[65 + i], i == 4 ? 0 : 100 + i) << i;
  EXPECT_EQ(script_global(0), -1);
  // A global that was zero when saved must still read as zero among its non-zero neighbours.
  EXPECT_EQ(script_global(1), 0);
  EXPECT_EQ(script_global(7), 5);
  EXPECT_EQ(script_global(100), INT32_MIN);
  EXPECT_EQ(script_global(49999), INT32_MAX);
  EXPECT_EQ(script_global(50000), 50000);
  const PlotString& s = plotstring(0);
  EXPECT_EQ(s.text, "SAVED");
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, -20);
  EXPECT_EQ(s.colour, 15);
  EXPECT_EQ(s.background, 3);
  EXPECT_EQ(s.bits, 3);
  EXPECT_EQ(plotstring(50).colour, 4);
  EXPECT_EQ(plotstring(99).bits, 2);
  // String 98 was never touched. A blank string has colour -1, which is why a colour alone was
  // enough to have string 50 saved.
  EXPECT_EQ(plotstring(98).colour, -1);
  EXPECT_EQ(gen()[42], 11);
  EXPECT_EQ(gen()[57], 12);
  // The mask keeps bits 0 to 9, the ones the document carries. Higher bits of this word are not
  // restored from the save.
  EXPECT_EQ(gen()[44] & 0x3FF, (1 << 0) | (1 << 5) | (1 << 9));
  EXPECT_EQ(gen()[50], 6);
  // Every tag is checked, not just the ones that were set, so a shift by a bit or a word is found.
  // ASSERT stops at the first wrong one instead of printing thousands of failures.
  for (std::int32_t t = 0; t < 16000; ++t) {
    const bool on = t == 2 || t == 999 || t == 1000 || t == 15999;
    ASSERT_EQ(readbit(tags(), 0, t) != 0, on) << "tag " << t;
    const bool once = t == 2 || t == 3 || t == 15999;
    ASSERT_EQ(readbit(onetime(), 0, t) != 0, once) << "one-time bit " << t;
  }
  const VehicleState& v = vehicle_state();
  EXPECT_EQ(v.id, 0);
  EXPECT_TRUE(v.active);
  EXPECT_EQ(v.npc, 3);
  EXPECT_EQ(v.old_speed, 4);
  EXPECT_TRUE(v.mounting);
  EXPECT_TRUE(v.ahead);
  EXPECT_FALSE(v.rising || v.falling || v.init_dismount || v.trigger_cleanup);
  EXPECT_EQ(v.name, "Boat");  // the definition loaded from the game
  // The sprite layer: a new slice in the old one's place, its child back at
  // its handle.
  Slice* layer = game_slices().ScriptSprite;
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->Lookup, lookup::script_layer);
  EXPECT_EQ(layer->NextSibling, game_slices().TextBox);
  // Exactly one child means the saved slice was neither lost nor added twice.
  ASSERT_EQ(layer->NumChildren, 1);
  EXPECT_EQ(layer->FirstChild->Pos, (XYPair{7, 8}));
  EXPECT_EQ(plotslice_at(handle), layer->FirstChild);

  // Compares the whole party, empty slots included. The lines after it name the hard cases one by
  // one, so a failure there points straight at its cause.
  for (std::size_t slot = 0; slot < heroes.size(); ++slot)
    partytest::expect_same_hero(party()[std::int32_t(slot)], heroes[slot], int(slot));
  EXPECT_EQ(party()[0].level_mp[0], 0);
  EXPECT_EQ(party()[0].stats.max[5], 0);
  EXPECT_EQ(party()[0].spell_lists[0][0], 0);
  EXPECT_EQ(party()[0].equipment[0], 1);
  EXPECT_EQ(party()[0].equipment[2], 1);
  EXPECT_EQ(party()[1].locked, -1);
  for (std::int32_t j = 0; j <= kLastInventorySlot; ++j) {
    const InventorySlot& slot = inventory()[j];
    const bool used = j == 0 || j == 3 || j == kLastInventorySlot;
    ASSERT_EQ(slot.used, used) << "inventory slot " << j;
    if (!used) continue;
    EXPECT_EQ(slot.id, j == 3 ? 0 : 1) << j;
    EXPECT_EQ(slot.num, j == 0 ? 7 : j == 3 ? 1 : 99) << j;
  }
  EXPECT_EQ(*shop_stock_entry(0, 0), (ShopStockEntry{1, 0, 1, 5}));
  EXPECT_EQ(*shop_stock_entry(0, 45), (ShopStockEntry{-1, 1, 2, 3}));

  // Written again, the same document.
  DocPtr second = written_document();
  EXPECT_TRUE(EXT::CompareNodes(DocumentRoot(first.get()), DocumentRoot(second.get()), true, true));
}

TEST_F(SaveDocument, WriterLeavesOutWhatTheGameDoesNotSaveOrDoesNotHave) {
  open_game();
  // The string and the slice do exist in the game, so their absence from the document shows that
  // the game's settings decided it, not a lack of data.
  plotstring(3).text = "x";
  Slice* sprite = NewSliceByType(slContainer, game_slices().ScriptSprite, 0);
  ASSERT_NE(sprite, nullptr);
  set_script_global(5, 0);
  DocPtr doc = written_document();
  ReloadNode* root = DocumentRoot(doc.get());
  EXPECT_EQ(ChildInteger(root, "ver"), 6);
  EXPECT_EQ(ChildString(root, "game_client"), "MAVERLIN");
  ReloadNode* script = ChildByName(root, "script");
  EXPECT_EQ(ChildByName(script, "strings"), nullptr);
  EXPECT_EQ(ChildNodeCount(ChildByName(script, "globals")), 0);  // all globals 0
  EXPECT_EQ(ChildNodeCount(ChildByName(script, "suspend")), 0);
  ReloadNode* slices = ChildByName(root, "slices");
  ASSERT_NE(slices, nullptr);
  // The section itself is still written, only empty. The vehicle section below behaves the same
  // way when the party has no vehicle.
  EXPECT_EQ(ChildNodeCount(slices), 0);
  ReloadNode* vehicle = ChildByName(root, "vehicle");
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(ChildNodeCount(vehicle), 0);
  // 1000 tags in 63 words, 16000 one-time bits in 1001.
  EXPECT_EQ(ChildInteger(ChildByName(root, "tags"), "count"), 1000);
  // Both sizes match count / 16 + 1 words, rounding the division down: 1000 gives 62 + 1 = 63
  // words or 126 bytes, and 16000 gives 1000 + 1 = 1001 words or 2002 bytes. The extra word is
  // there even when the count divides evenly.
  EXPECT_EQ(NodeZStringSize(EXT::NodeByPath(root, "/tags/data", false)), 126);
  EXPECT_EQ(ChildInteger(ChildByName(root, "onetime"), "count"), 16000);
  EXPECT_EQ(NodeZStringSize(EXT::NodeByPath(root, "/onetime/data", false)), 2002);

  // A globals range replaced inside an existing document keeps the others.
  set_script_global(5, 55);
  set_script_global(9, 99);
  // The first write stores 5 = 55 and 9 = 99. The second covers only id 9, so it replaces 99 with
  // 90 and leaves the stored 55 alone, although global 5 is by then 0 in the game.
  gamestate_globals_to_reload(script, 0, 50000);
  set_script_global(5, 0);
  set_script_global(9, 90);
  gamestate_globals_to_reload(script, 9, 9);
  // Both globals are cleared so that the values checked after the read can only have come from the
  // document.
  set_script_global(5, 0);
  set_script_global(9, 0);
  gamestate_globals_from_reload(script, 0, 50000);
  EXPECT_EQ(script_global(5), 55);
  EXPECT_EQ(script_global(9), 90);
  // Two nodes, not three: the old entry for id 9 was removed before the new one was written.
  EXPECT_EQ(ChildNodeCount(ChildByName(script, "globals")), 2);
}

// The stored caps are compared with the working copy's .gen lump; without a
// readable one both are written and the save goes on.
TEST_F(SaveDocument, CapsAreWrittenWhenTheyDifferFromTheStoredGeneralDataOrItIsUnreadable) {
  open_game();
  // The change runs after the loop has put the caps and the lump back, so each case starts from
  // the same state. The two flags say whether the damage cap and the level cap are expected in the
  // document.
  struct Case {
    const char* what;
    std::function<void()> change;
    bool damage, level;
  };
  const std::int32_t damage = gen()[63], level = gen()[87];
  const std::vector<Case> cases = {
      {"as stored", [] {}, false, false},
      {"damage cap changed", [] { gen()[63] += 1; }, true, false},
      {"level cap changed", [] { gen()[87] += 1; }, false, true},
      {"lump missing", [] { delete_file(game_lump("gen")); }, true, true},
      {"lump without its header", [] { testkit::write_file(game_lump("gen"), "junk!!!!"); }, true, true},
  };
  // The good lump is kept in memory because two of the cases delete or overwrite the file.
  const testkit::Bytes lump = testkit::read_file(game_lump("gen"));
  for (const Case& c : cases) {
    gen()[63] = damage;
    gen()[87] = level;
    ASSERT_TRUE(testkit::write_file(game_lump("gen"), lump));
    c.change();
    world.sink.clear();
    DocPtr doc = written_document();
    ReloadNode* state = section(doc, "state");
    EXPECT_EQ(HasChild(state, "damage_cap"), c.damage) << c.what;
    EXPECT_EQ(HasChild(state, "level_cap"), c.level) << c.what;
    // An unreadable lump may be reported, but nothing as severe as an error screen may come up,
    // since the save has to go on.
    for (const testkit::Message& m : world.sink.messages()) EXPECT_LT(int(m.level), int(ErrorLevel::ErrorScreen)) << c.what;
    // Both caps are expected together only in the two cases with an unreadable lump, so the pair
    // of flags also stands for "unreadable". A new case that changes both caps with a good lump
    // would need a flag of its own.
    EXPECT_EQ(world.sink.has(ErrorLevel::DebugLine, ".gen unreadable"), c.damage && c.level) << c.what;
  }
}

// A map's save offset moved by one tile between saving and loading moves
// the party 20 pixels.
TEST_F(SaveDocument, PositionsAreKeptRelativeToTheMapsSaveOffset) {
  // Words 20 and 21 of the first map record hold the save offset in tiles, here (2, 1). At 20
  // pixels a tile, the position (100, 60) is written as (100 - 40, 60 - 20) = (60, 40).
  open_game({"--set-word", ".map:20=2", "--set-word", ".map:21=1"});
  current_map() = 0;
  hero_trail_pos(0).x = 100;
  hero_trail_pos(0).y = 60;
  DocPtr doc = written_document();
  ReloadNode* hero = EXT::NodeByPath(DocumentRoot(doc.get()), "/state/caterpillar/hero[0]", false);
  EXPECT_EQ(ChildInteger(hero, "x"), 60);
  EXPECT_EQ(ChildInteger(hero, "y"), 40);
  // The map's offset becomes (3, 1).
  testkit::Bytes map = testkit::read_file(game_lump("map"));
  ASSERT_GT(map.size(), 44u);
  // Word 20 starts at byte 40, and its low byte comes first. Only the file is changed, so the
  // result below depends on the reader taking the offset from the lump as it is at load time.
  map[40] = 3;
  ASSERT_TRUE(testkit::write_file(game_lump("map"), map));
  gamestate_state_from_reload(section(doc, "state"));
  // The stored 60 plus 3 tiles of 20 pixels gives 120. The y offset did not change, so y returns
  // to 60.
  EXPECT_EQ(hero_trail_pos(0).x, 120);
  EXPECT_EQ(hero_trail_pos(0).y, 60);
}

// ---------------------------------------------------------------------------
// The readers' rules, one document each

struct ReaderCase {
  const char* what;
  const char* tree;  // below the root "rsav"
  // Gets the whole document and picks its own section. It is a plain function pointer, so a lambda
  // used here cannot capture anything.
  void (*read)(const DocPtr& doc);
  // Compared as a whole list, so order matters and an extra message fails the case. The
  // "savegame:" numbers are part of the text and must match the ones the readers report.
  std::vector<std::string> lines;  // every message, save slot lines with their prefix
  std::function<void()> before;
  std::function<void()> check;
};

// GoogleTest finds this by its name and prints the case's title in failures, instead of the raw
// bytes of the struct.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.what; }

// Each of these runs one section's reader by itself, so the sections a small document leaves out
// are not reported as missing.
void read_state(const DocPtr& d) { gamestate_state_from_reload(section(d, "state")); }
void read_script(const DocPtr& d) { gamestate_script_from_reload(section(d, "script")); }
void read_tags(const DocPtr& d) { gamestate_tags_from_reload(section(d, "tags")); }
void read_onetime(const DocPtr& d) { gamestate_onetime_from_reload(section(d, "onetime")); }
void read_vehicle(const DocPtr& d) { gamestate_vehicle_from_reload(section(d, "vehicle")); }
void read_slices(const DocPtr& d) { gamestate_slices_from_reload(section(d, "slices")); }

// Nothing here is left at a default, so a check can tell a value the reader kept from one it
// cleared or read. Each word holds 1000 plus its index, for instance 1067 in word 67, and the
// level cap of 500 is above the highest level on purpose.
void preset_state() {
  current_map() = 1;
  hero_trail_pos(1) = TrailPoint{11, 12, 0, 2};
  play_state().money = 5;
  play_state().random_battle_countdown = 9;
  play_state().camera_pos = XYPair{8, 8};
  for (std::int32_t w = 45; w <= 76; ++w) gen()[w] = 1000 + w;
  gen()[87] = 500;
}

// What a script section's reader replaces: a global, the trigger scripts,
// the suspend bits and the backdrop.
void preset_script(std::int32_t suspend_bits) {
  set_script_global(9, 3);
  gen()[42] = 11;
  gen()[57] = 12;
  gen()[44] = suspend_bits;
  gen()[50] = 2;
}
// Holds for documents that give no value for global 9 and no usable script id for either trigger:
// the reader clears what was there instead of keeping it.
void expect_script_cleared() {
  EXPECT_EQ(script_global(9), 0);
  EXPECT_EQ(gen()[42], 0);
  EXPECT_EQ(gen()[57], 0);
}

const std::vector<ReaderCase>& reader_cases() {
  // A static inside the function is built on first use, so the cases are complete whenever the
  // test registration asks for them. The lambdas only run later, inside a test with a game open.
  static const std::vector<ReaderCase> cases = {
      {"state: bad indices and unknown children",
       R"(
  state
    current_map 1
    caterpillar
      hero 0
        x 5
        y 6
        d 2
        z 9
      hero 5
        x 1
      rank 1
    random_battle_countdown 30
    camera
      x 1
      zoom 2
    playtime
      days 1
      weeks 2
    stats
      stat 12
        cap 5
      stat 3
        cap 44
      max 1
    bogus 1
)",
       read_state,
       {slot_line("savegame:335, in gamestate_state_from_reload: unexpected node n:/z"),
        slot_line("invalid caterpillar hero index 5"),
        slot_line("savegame:340, in gamestate_state_from_reload: unexpected node _ch1://rank"),
        slot_line("savegame:352, in gamestate_state_from_reload: unexpected node _ch1://zoom"),
        slot_line("savegame:361, in gamestate_state_from_reload: unexpected node _ch1://weeks"),
        slot_line("invalid stat cap index 12"),
        slot_line("savegame:381, in gamestate_state_from_reload: unexpected node _ch1://max"),
        slot_line("savegame:383, in gamestate_state_from_reload: unexpected node node:/bogus")},
       preset_state,
       [] {
         EXPECT_EQ(hero_trail_pos(0).x, 5);
         EXPECT_EQ(hero_trail_pos(0).y, 6);
         EXPECT_EQ(hero_trail_pos(0).dir, 2);
         EXPECT_EQ(hero_trail_pos(1).x, 11);  // no hero 1 saved
         EXPECT_EQ(play_state().random_battle_countdown, 30);
         // The camera node is there but has no y, so y becomes 0 rather than keeping the preset 8.
         EXPECT_EQ(play_state().camera_pos, (XYPair{1, 0}));
         for (std::int32_t w = 45; w <= 49; ++w) EXPECT_EQ(gen()[w], 0) << w;
         EXPECT_EQ(gen()[51], 1);
         EXPECT_EQ(gen()[52], 0);
         // The document has no gold, and a missing amount counts as zero, not as "leave as it is".
         EXPECT_EQ(play_state().money, 0);
         EXPECT_EQ(gen()[58], 0);
         EXPECT_EQ(gen()[65 + 3], 44);
         // Only stat 3 has a cap in the document. The others keep what they had, unlike the play
         // time and the money, which are cleared.
         EXPECT_EQ(gen()[65 + 2], 1067);
         EXPECT_EQ(gen()[87], 99);  // held at the highest level
       }},
      {"state: missing children keep the trail and the caps",
       R"(
  state
    current_map 0
    damage_cap 7
)",
       read_state,
       {slot_line("savegame:326, in gamestate_state_from_reload: Did not see expected node node:/caterpillar"),
        slot_line("savegame:344, in gamestate_state_from_reload: Did not see expected node node:/camera"),
        slot_line("savegame:356, in gamestate_state_from_reload: Did not see expected node node:/playtime"),
        slot_line("savegame:371, in gamestate_state_from_reload: Did not see expected node node:/stats")},
       preset_state,
       [] {
         EXPECT_EQ(current_map(), 0);
         EXPECT_EQ(hero_trail_pos(1).x, 11);
         EXPECT_EQ(play_state().camera_pos, (XYPair{0, 0}));
         // Word 50 sits in the middle of the cleared range but belongs to the script section as
         // its backdrop, so the state reader must leave its 1050 alone.
         for (std::int32_t w = 45; w <= 54; ++w) EXPECT_EQ(gen()[w], w <= 49 || w >= 51 ? 0 : 1050) << w;
         EXPECT_EQ(gen()[63], 7);
         EXPECT_EQ(gen()[65], 1065);
         // Even with no level cap in the document, the 500 already in the game is brought down to
         // the highest level.
         EXPECT_EQ(gen()[87], 99);
         EXPECT_EQ(play_state().money, 0);
         EXPECT_EQ(play_state().random_battle_countdown, 0);
       }},
      {"state: no current map",
       R"(
  state
    caterpillar
    camera
    playtime
    stats
)",
       read_state,
       {slot_line("savegame:314, in gamestate_state_from_reload: Expected node node:/current_map missing")},
       preset_state, [] { EXPECT_EQ(current_map(), 0); }},
      {"state: a map past the last one",
       R"(
  state
    current_map 57
    caterpillar
    camera
    playtime
    stats
    level_cap 60
)",
       read_state, {"This save file is corrupt: it is saved on nonexistent map 57"}, preset_state,
       [] {
         EXPECT_EQ(current_map(), 0);
         // A bad map does not end the reading: the level cap after it is still taken, and 60 is
         // below 99, so it is not changed.
         EXPECT_EQ(gen()[87], 60);
       }},
      {"state: a negative map",
       R"(
  state
    current_map -1
    caterpillar
    camera
    playtime
    stats
)",
       read_state, {"This save file is corrupt: it is saved on nonexistent map -1"}, preset_state,
       [] { EXPECT_EQ(current_map(), 0); }},
      {"script: bad ids, trigger by name, unknown children",
       R"(
  script
    globals
      global 5
        int 17
      global 60000
        int 1
      global -3
        int 1
      local 2
      global 40000
        int 4294967296
    gameover_script
      name "boss"
    loadgame_script
      other 1
    suspend
      npcs
      dance
    backdrop 4
    extra 1
)",
       read_script,
       {slot_line("invalid global id 60000"), slot_line("invalid global id -3"),
        slot_line("savegame:507, in gamestate_globals_from_reload: unexpected node parent:/globals/local"),
        slot_line("still don't have code to lookup a script id by string!"),
        slot_line("neither 'id' nor 'name' found in script trigger node"),
        slot_line("savegame:412, in gamestate_script_from_reload: unexpected node _ch1://dance"),
        slot_line("savegame:415, in gamestate_script_from_reload: unexpected node node:/extra")},
       [] { preset_script(0x7FE); },  // bits 1-10
       [] {
         expect_script_cleared();
         EXPECT_EQ(script_global(5), 17);
         // The document holds 4294967296, which is 2 to the power 32. Cutting it to 32 bits would
         // give 0; the reader holds it at the largest value instead.
         EXPECT_EQ(script_global(40000), INT32_MAX);
         // Only npcs of the ten; bit 10 is not the document's.
         EXPECT_EQ(gen()[44], 0x401);
         EXPECT_EQ(gen()[50], 4);
       }},
      {"script: nothing in it",
       R"(
  script
)",
       read_script,
       {slot_line("savegame:497, in gamestate_globals_from_reload: Expected node parent:/globals missing"),
        slot_line("savegame:401, in gamestate_script_from_reload: Did not see expected node node:/suspend")},
       [] { preset_script(0x3FF); },
       [] {
         // A missing globals node is reported, but the globals are cleared all the same, and so
         // are the trigger scripts, the suspend bits and the backdrop.
         expect_script_cleared();
         EXPECT_EQ(gen()[44], 0);
         EXPECT_EQ(gen()[50], 0);
       }},
      {"script: the game keeps its own trigger scripts",
       R"(
  script
    globals
    gameover_script
      id 3
    suspend
)",
       read_script, {},
       [] {
         preset_script(0);
         // With this bit set, the id 3 in the document is ignored and both of the game's triggers
         // stay as they were, even the one the document does not mention.
         scripttest::set_general_bitset(18, true);
       },
       [] {
         EXPECT_EQ(gen()[42], 11);
         EXPECT_EQ(gen()[57], 12);
       }},
      {"script: a range of globals",
       R"(
  script
    globals
      global 30
        int 3
      global 70
        int 7
      global 60000
        int 6
)",
       [](const DocPtr& d) { gamestate_globals_from_reload(section(d, "script"), 0, 50); },
       {slot_line("invalid global id 60000")}, [] { set_script_global(70, 8); },
       [] {
         // Only ids 0 to 50 are taken. Global 70 keeps its 8 although the document says 7, while
         // the bad id 60000 is reported even though it lies outside the range asked for.
         EXPECT_EQ(script_global(30), 3);
         EXPECT_EQ(script_global(70), 8);
       }},
      {"tags: more than the game has",
       R"(
  tags
    count 16000
    data "\xff\xff\x00\x00\x01\x00"
)",
       read_tags, {slot_line("too many saved tags 1000 < 16000")},
       [] {
         // Tag 0 is set and tag 1 left clear, while the data has both bits on, so the check shows
         // that neither is taken from the document.
         for (std::int32_t t : {0, 999, 1000}) setbit(tags(), 0, t, 1);
       },
       [] {
         EXPECT_EQ(readbit(tags(), 0, 0), 1);  // tags 0 and 1 never change
         EXPECT_EQ(readbit(tags(), 0, 1), 0);
         for (std::int32_t t = 2; t < 16; ++t) EXPECT_EQ(readbit(tags(), 0, t), 1) << t;
         // The fifth byte is 1, and its lowest bit is number 4 * 8 = 32.
         EXPECT_EQ(readbit(tags(), 0, 32), 1);
         // The saved data ends after six bytes, or 48 tags. Tags past its end but within the
         // game's 1000 are cleared, not kept.
         EXPECT_EQ(readbit(tags(), 0, 999), 0);
         EXPECT_EQ(readbit(tags(), 0, 1000), 1);  // past the game's tags
       }},
      {"tags: a negative count changes nothing",
       R"(
  tags
    count -5
    data "\xff\xff"
)",
       read_tags, {}, [] { setbit(tags(), 0, 3, 1); },
       [] {
         // The data would turn tag 2 on, and a cleared range would turn tag 3 off. Neither
         // happens, so the data is not used at all.
         EXPECT_EQ(readbit(tags(), 0, 2), 0);
         EXPECT_EQ(readbit(tags(), 0, 3), 1);
       }},
      {"onetime: more than 16000",
       R"(
  onetime
    count 20000
    data "\xff\xff"
)",
       read_onetime, {slot_line("too many saved onetime tags 20000 > 16000")}, [] {},
       [] {
         // The bits numbered 0 and 1 are left alone here too, although the data has them on. Bits
         // 2 to 15 are taken and bit 16, past the two bytes of data, stays off.
         EXPECT_EQ(readbit(onetime(), 0, 1), 0);
         EXPECT_EQ(readbit(onetime(), 0, 2), 1);
         EXPECT_EQ(readbit(onetime(), 0, 15), 1);
         EXPECT_EQ(readbit(onetime(), 0, 16), 0);
       }},
      {"vehicle without state",
       R"(
  vehicle
    id 0
)",
       read_vehicle, {}, [] { vehicle_state().npc = 7; },
       [] {
         const VehicleState& v = vehicle_state();
         EXPECT_EQ(v.id, 0);
         EXPECT_EQ(v.name, "Boat");
         EXPECT_FALSE(v.active);
         // The 7 set before the read is gone: without a state node the vehicle's state starts from
         // its defaults, but the vehicle itself is still loaded by its id.
         EXPECT_EQ(v.npc, 0);
         EXPECT_EQ(v.old_speed, 0);
       }},
      {"vehicle with unknown children",
       R"(
  vehicle
    id 0
    state
      active -1
      npc 3
      old_speed 4
      ahead
      wings
    colour 3
)",
       read_vehicle,
       {slot_line("savegame:836, in gamestate_vehicle_from_reload: unexpected node _ch1://wings"),
        slot_line("savegame:838, in gamestate_vehicle_from_reload: unexpected node node:/colour")},
       [] {},
       [] {
         const VehicleState& v = vehicle_state();
         EXPECT_TRUE(v.active);
         EXPECT_EQ(v.npc, 3);
         EXPECT_EQ(v.old_speed, 4);
         // An "ahead" node with no value counts as true, because its presence is what is read.
         // "mounting" is absent and so is false.
         EXPECT_TRUE(v.ahead);
         EXPECT_FALSE(v.mounting);
       }},
      {"vehicle past the game's last",
       R"(
  vehicle
    id 99
    state
      active -1
)",
       read_vehicle, {slot_line("invalid vehicle id 99")}, [] {},
       [] {
         // A refused id leaves no vehicle at all, so the state stored under it is not applied
         // either.
         EXPECT_EQ(vehicle_state().id, -1);
         EXPECT_FALSE(vehicle_state().active);
       }},
      {"vehicle of a negative id",
       R"(
  vehicle
    id -1
    state
      active -1
)",
       read_vehicle, {slot_line("invalid vehicle id -1")}, [] {},
       [] { EXPECT_FALSE(vehicle_state().active); }},
      {"sprite layer of a game that does not save it",
       R"(
  slices
    sprite_layer
      children
        ''
          x 3
)",
       read_slices, {"RSAV: Ignoring saved spritelayer"}, [] {},
       [] { EXPECT_EQ(game_slices().ScriptSprite->NumChildren, 0); }},
  };
  return cases;
}

// SaveDocument is already a test fixture, so only the parameter interface is added here. Deriving
// from TestWithParam as well would bring in a second ::testing::Test base.
class SaveReaders : public SaveDocument, public ::testing::WithParamInterface<ReaderCase> {};

TEST_P(SaveReaders, ReportAndDefaultAsTheDocumentRequires) {
  const ReaderCase& c = GetParam();
  open_game();
  c.before();
  // Each tree starts with a line break, so putting "rsav" in front makes it the root line with the
  // section indented below it.
  DocPtr doc = document(std::string("rsav") + c.tree);
  ASSERT_NE(doc, nullptr);
  // Cleared after the document is made, so that messages from opening the game or from the preset
  // do not count against the reader.
  world.sink.clear();
  c.read(doc);
  EXPECT_EQ(texts(), c.lines);
  c.check();
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveReaders, ::testing::ValuesIn(reader_cases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& param) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and wants each one to be unique, so two titles that differ only in
                           // punctuation would clash.
                           std::string name;
                           for (const char* p = param.param.what; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(SaveDocument, ScriptStringsAreReadOnlyWhenTheGameSavesThem) {
  open_game();
  DocPtr doc = document(R"(rsav
  script
    strings
      string 3
        str "hi"
        x 4
        y 5
        col 6
        bgcol 7
        visible 1
        style 1
        font 2
      string 100
      string 4
        style 2
      text 1
)");
  ReloadNode* strings = EXT::NodeByPath(DocumentRoot(doc.get()), "/script/strings", false);
  world.sink.clear();
  gamestate_strings_from_reload(strings);
  // The document holds two unknown nodes, a bad id and a bad style, so complete silence shows that
  // the strings were not looked at, and not merely that they were not stored.
  EXPECT_TRUE(world.sink.empty());
  EXPECT_EQ(plotstring(3).text, "");

  save_in_general("strings", true);
  gamestate_strings_from_reload(strings);
  // The same node is read a second time, now with the game's setting on. The reports follow the
  // order in the document, and id 100 is one past the last string, 99.
  EXPECT_EQ(texts(), (std::vector<std::string>{
                         slot_line("savegame:438, in gamestate_strings_from_reload: unexpected node n:/font"),
                         slot_line("invalid plotstring id 100"), slot_line("invalid plotstr style 2"),
                         slot_line("savegame:446, in gamestate_strings_from_reload: unexpected node stringsnode:/text")}));
  const PlotString& s = plotstring(3);
  EXPECT_EQ(s.text, "hi");
  EXPECT_EQ(s.x, 4);
  EXPECT_EQ(s.y, 5);
  EXPECT_EQ(s.colour, 6);
  EXPECT_EQ(s.background, 7);
  // "visible 1" and "style 1" each add one bit, which together make 3.
  EXPECT_EQ(s.bits, 3);
}

TEST_F(SaveDocument, WholeDocumentReportsItsRootAndMissingSectionsAndGoesOn) {
  open_game();
  DocPtr doc = document(R"(xsav
  ver 7
  game_client "X"
  state
    current_map 1
    caterpillar
    camera
    playtime
    stats
  secret 1
)");
  world.sink.clear();
  // Neither the wrong root name nor the newer version stops the load. The version the writer puts
  // in its own documents is 6, so 7 counts as newer and brings up the pop-up.
  gamestate_from_reload(DocumentRoot(doc.get()));
  const std::vector<std::string> all = texts();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], slot_line("root node is not rsav"));
  EXPECT_EQ(all[1], slot_line("new save file on old game player. Some data might get lost"));
  EXPECT_EQ(g_popups, (std::vector<std::string>{
                          "This save file was created with a more recent version of the MAVERLIN, and some things "
                          "will not load correctly. Download the latest version at "
                          "https://maverlin.example.org/download"}));
  // The unknown node is reported before any missing section. The missing ones then follow in the
  // order they are read, with numbers running from 300 for "script" to 307 for "vehicle". A
  // missing "slices" section is not reported here, so it is not in the list.
  std::vector<std::string> expected = {
      slot_line("savegame:310, in gamestate_from_reload: unexpected node node:/secret")};
  std::int32_t line = 300;
  for (const char* name : {"script", "maps", "tags", "onetime", "party", "inventory", "shops", "vehicle"})
    expected.push_back(slot_line("savegame:" + std::to_string(line++) +
                                 ", in gamestate_from_reload: Did not see expected node node:/" + name));
  EXPECT_EQ(lines_of("gamestate_from_reload"), expected);
  // What the document held was still read.
  EXPECT_EQ(current_map(), 1);
  // The script section's reader ran without its node.
  EXPECT_EQ(lines_of("gamestate_globals_from_reload").size(), 1u);

  // A document of this version shows no pop-up; a missing state is the
  // first section reported.
  g_popups.clear();
  world.sink.clear();
  DocPtr plain = document("rsav\n  ver 6\n");
  gamestate_from_reload(DocumentRoot(plain.get()));
  EXPECT_TRUE(g_popups.empty());
  const std::vector<std::string> lines = lines_of("gamestate_from_reload");
  // The missing state plus the eight sections of the list above.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], slot_line("savegame:299, in gamestate_from_reload: Did not see expected node node:/state"));
}

// Another reader's name codes on the document (the codes of its own names)
// are replaced by the save readers' before they dispatch.
TEST_F(SaveDocument, ReadersDispatchOnTheirOwnCodesWhateverWasRegisteredBefore) {
  open_game();
  DocPtr doc = document(R"(rsav
  state
    current_map 1
    caterpillar
    camera
    playtime
    stats
  tags
    count 16
    data "\x0c\x00"
)");
  // These codes stand for names the save readers also use, but they are not the readers' own
  // numbers. A reader that trusted codes already on the nodes would take the wrong branch.
  static const NameCodeEntry other[] = {{1, NameHash("tags"), "tags"}, {2, NameHash("state"), "state"},
                                        {3, NameHash("count"), "count"}};
  // Only its address is used, as a mark that tells this set of names from others.
  static const int other_group = 0;
  RegisterNameCodes(doc.get(), other, 0, 1, reinterpret_cast<std::intptr_t>(&other_group), 3);
  world.sink.clear();
  gamestate_from_reload(DocumentRoot(doc.get()));
  EXPECT_EQ(current_map(), 1);
  // The first data byte is 0x0c, which has bits 2 and 3 on, so tag 3 comes out set only if both
  // the "tags" section and its "count" were recognised.
  EXPECT_EQ(readbit(tags(), 0, 3), 1);
  for (const std::string& t : texts()) EXPECT_EQ(t.find("unexpected node"), std::string::npos) << t;
}

// A saved layer whose handles and lookup code are not the game's own.
TEST_F(SaveDocument, SavedSpriteLayerIsCheckedBeforeItTakesThePlaceOfTheOldOne) {
  open_game();
  save_in_general("sprite_layer", true);
  // Puts a child in the old layer, so the reader finds it is not empty and reports that before
  // replacing it.
  NewSliceByType(slContainer, game_slices().ScriptSprite, 0);
  DocPtr doc = document(R"(rsav
  slices
    sprite_layer
      lookup 7
      type "Special"
      children
        ''
          type "Container"
          x 3
          tableslot_handle 2000000000
)");
  ReloadNode* slices = section(doc, "slices");
  // The handle asks for slot 2000000000. If the handle table were grown to reach it, the memory
  // limit of this run would be hit and the failure reported through run.how.
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    world.sink.clear();
    gamestate_slices_from_reload(slices);
    std::vector<std::string> t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "RSAV: old sprite_layer meant to be empty");
    EXPECT_EQ(t[1].find("SliceLoadFromNode: slice handle 2000000000 is out of range"), 0u) << t[1];
    EXPECT_EQ(t[2], "Error: RSAV: sprite_layer has unexpected lookup code 7");
    Slice* layer = game_slices().ScriptSprite;
    ASSERT_NE(layer, nullptr);
    // The saved lookup code 7 is reported and the layer gets the game's own code, so later lookups
    // of the script layer still find it.
    EXPECT_EQ(layer->Lookup, lookup::script_layer);
    EXPECT_EQ(layer->NextSibling, game_slices().TextBox);
    // The child added above went away with the old layer, and only the saved one is left. Its
    // position is kept, but the handle that was out of range is dropped, leaving slot 0.
    ASSERT_EQ(layer->NumChildren, 1);
    EXPECT_EQ(layer->FirstChild->Pos.x, 3);
    EXPECT_EQ(layer->FirstChild->TableSlot, 0);
    EXPECT_LT(plotslices_size(), 100000);
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// Numbers no game holds: clamped, defaulted or refused, never a large
// allocation or a long loop.
TEST_F(SaveDocument, HostileNumbersAreClampedOrRefused) {
  // 1099511627776 is 2 to the power 40, whose low 32 bits are all zero. If it were cut to 32 bits
  // before the check, a hero index, global id or vehicle id of that size would pass as a valid 0,
  // so the tests show that the check or the clamp comes first.
  open_game();
  DocPtr doc = document(R"(rsav
  ver 6
  state
    current_map f:nan
    caterpillar
      hero 1099511627776
      hero 2
        x 1099511627776
        y -1099511627776
    random_battle_countdown f:nan
    camera
      x -1099511627776
      y f:1e300
    gold 1099511627776
    playtime
    stats
      stat -1
  script
    globals
      global 1099511627776
        int 1
      global 8
        int -1099511627776
    suspend
  tags
    count 1099511627776
    data "\xff"
  onetime
    count -5
    data "\xff\xff"
  inventory
    size 1000000000
  vehicle
    id 1099511627776
)");
  ReloadNode* root = DocumentRoot(doc.get());
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    world.sink.clear();
    gamestate_from_reload(root);
    // NaN has no integer value and is read as 0, for the map here and for the battle countdown
    // below.
    EXPECT_EQ(current_map(), 0);
    EXPECT_EQ(hero_trail_pos(2).x, INT32_MAX);
    EXPECT_EQ(hero_trail_pos(2).y, INT32_MIN);
    EXPECT_EQ(play_state().random_battle_countdown, 0);
    EXPECT_EQ(play_state().camera_pos, (XYPair{INT32_MIN, INT32_MAX}));
    EXPECT_EQ(play_state().money, INT32_MAX);
    EXPECT_EQ(script_global(8), INT32_MIN);
    // The count is cut down to the game's 1000 tags and the single byte of data is still used,
    // which sets tag 5. The one-time bits have a negative count, so theirs are ignored.
    EXPECT_EQ(readbit(tags(), 0, 5), 1);
    EXPECT_EQ(readbit(onetime(), 0, 5), 0);
    EXPECT_EQ(vehicle_state().id, -1);
    // Most ids are reported with the full number from the file. The vehicle's is held to the
    // 32-bit range first, so its message shows 2147483647, and that is still too large to accept.
    for (const char* line : {"invalid caterpillar hero index 1099511627776", "invalid stat cap index -1",
                             "invalid global id 1099511627776", "too many saved tags 1000 < 1099511627776",
                             "invalid vehicle id 2147483647"})
      EXPECT_TRUE(world.sink.has(ErrorLevel::DebugLine, slot_line(line))) << line;
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// A save of a larger game (6 maps, 8 heroes, 8 items and shops) loaded
// into this one (5 heroes, 7 items, 2 shops): every index this game lacks
// is reported and left out.
TEST_F(SaveDocument, ASaveOfAnotherGameTakesOnlyWhatThisGameHas) {
  ASSERT_EQ(gdtest::build_and_open_game(world.file("other"), {"--maps", "6", "--heroes", "8", "--records", "8"}), "");
  game_slice_tree_setup();
  // Every index chosen here is valid in the larger game. Map 5, heroes 6 and 7, item 7 and shop 5
  // do not exist in the smaller one, while hero 1, item 1 and shop 0 exist in both and have to
  // come through.
  current_map() = 5;
  addhero(7, 0, -1, false, false);
  addhero(1, 1, -1, false, false);
  addhero(6, 5, -1, false, false);
  party()[1].equipment[1] = 7;
  inventory()[0] = InventorySlot{true, 1, 2, {}};
  inventory()[2] = InventorySlot{true, 7, 3, {}};
  dim_shop_stock_for_game();
  ASSERT_NE(shop_stock_entry(5, 0), nullptr);
  *shop_stock_entry(5, 0) = ShopStockEntry{4, 0, 5, 4};
  *shop_stock_entry(0, 1) = ShopStockEntry{3, 0, 1, 3};
  vehicle_state().id = 0;
  vehicle_state().active = true;
  vehicle_state().npc = 250;
  npc_instances()[250].id = 6;
  const std::string file = world.tmp->file("other.rsav");
  ASSERT_TRUE(SerializeBin(file, written_document().get()));

  // The larger game's state is reset before the smaller one opens, so what the checks find can
  // only come from the file.
  reset_floors();
  open_game();
  // Last map 1 and last hero 4 confirm that the smaller game is now the open one, since the rest
  // of the test depends on that.
  ASSERT_EQ(gen()[0], 1);
  ASSERT_EQ(gen()[35], 4);
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    world.sink.clear();
    DocPtr doc(LOADDOCUMENT(file, 0));
    ASSERT_NE(doc, nullptr);
    gamestate_from_reload(DocumentRoot(doc.get()));
    std::vector<std::string> lines;
    // Messages about loading pictures have nothing to do with the save document, so they are left
    // out of the comparison.
    for (const std::string& t : texts())
      if (t.find("load_sprite_and_pal") == std::string::npos) lines.push_back(t);
    // The list follows the reading order: state, slices, maps, party, inventory, shops. The bad
    // equipment falls between heroes 7 and 6 because it belongs to slot 1. Shops 2 to 7 are all
    // reported, although only shop 5 of them had its stock changed, since every shop of the larger
    // game is in the file.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "This save file is corrupt: it is saved on nonexistent map 5",
                         "RSAV: Ignoring saved spritelayer",
                         slot_line("couldn't find saved data for current map 0"), slot_line("invalid hero id 7"),
                         slot_line("invalid equip item 7"), slot_line("invalid hero id 6"),
                         slot_line("invalid inventory item 7"), slot_line("invalid shop id 2"),
                         slot_line("invalid shop id 3"), slot_line("invalid shop id 4"),
                         slot_line("invalid shop id 5"), slot_line("invalid shop id 6"),
                         slot_line("invalid shop id 7")}));
    EXPECT_EQ(current_map(), 0);
    EXPECT_EQ(party()[0].id, -1);
    EXPECT_EQ(party()[1].id, 1);
    // Hero 1 is kept and only the piece of equipment this game lacks is taken off, leaving -1 for
    // an empty place.
    EXPECT_EQ(party()[1].equipment[1], -1);
    EXPECT_EQ(party()[5].id, -1);
    EXPECT_EQ(inventory()[0].id, 1);
    EXPECT_FALSE(inventory()[2].used);
    EXPECT_EQ(*shop_stock_entry(0, 1), (ShopStockEntry{3, 0, 1, 3}));
  });
  EXPECT_TRUE(run.passed()) << run.how;
}

// Every prefix of a written save, loaded delayed as the slots load it: the
// readers meet nodes whose children are cut off in the file.
TEST_F(SaveDocument, EveryPrefixOfASaveLoadsOrIsRefusedWithoutHarm) {
  open_game();
  save_in_general("strings", true);
  Slice* sprite = nullptr;
  std::int32_t handle = 0;
  fill_state(sprite, handle);
  const std::string file = world.tmp->file("whole.rsav");
  DocPtr doc = written_document();
  ASSERT_TRUE(SerializeBin(file, doc.get()));
  const testkit::Bytes whole = testkit::read_file(file);
  // Guards the loop below: a save that came out nearly empty would let it pass after hardly any
  // loads.
  ASSERT_GT(whole.size(), 1000u);
  const std::string cut = world.tmp->file("cut.rsav");
  testkit::LimitedRun run = testkit::run_limited_checks([&] {
    // The length goes up by three bytes at a time, beginning with an empty file, to keep the
    // number of loads down. The game is not reset in between, so each load starts from whatever
    // the one before it left behind.
    for (std::size_t n = 0; n < whole.size(); n += 3) {
      ASSERT_TRUE(testkit::write_file(cut, testkit::Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))));
      DocPtr part(LOADDOCUMENT(cut, LOAD_MISSING_OK));
      // Many cuts give no document at all, which is an accepted outcome. There are no checks on
      // the loaded values; the test is that every call returns within the limits on memory and
      // time.
      if (part) gamestate_from_reload(DocumentRoot(part.get()));
      // Emptied on each pass so that thousands of reports do not pile up under the memory limit.
      world.sink.clear();
    }
  }, testkit::kHostileAddressSpace, 120);  // a few thousand loads: the limit is for a hang, not a busy machine
  EXPECT_TRUE(run.passed()) << run.how;
}

}  // namespace
