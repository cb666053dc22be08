// What is read of a slot without loading it: the menus' preview, the
// scripts' quick readers and the insert codes of a save.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "savegame/save_slots_fixture.h"
#include "script/insertcodes.h"

namespace {

using namespace RELOAD;
using slotstest::SlotsScope;

// Builds save documents node by node, writes them as numbered .rsav files in a temporary save
// folder and checks what comes back without a load. Each test starts with the folder set up and an
// emptied message sink, so the messages it checks come from its own calls. The preview tests write
// their own slots. The derived fixture puts one shared document in slot 1, and its tests query
// that through a node root, by slot number or through text codes.
class SlotReaders : public ::testing::Test, protected SlotsScope {
 protected:
  void SetUp() override {
    // The order matters: the save folder is named after the save name, so general.reld has to be
    // gone before init_save_dir picks the folder. That call logs the folder it chose, hence the
    // clearing last.
    set_save_name(nullptr);
    init_save_dir();
    sink.clear();
  }
  // The node is created when the path doesn't exist yet, so merely asking for a party slot adds it
  // to the document.
  static ReloadNode* party_slot(ReloadDocument* doc, int n) {
    return at(doc, "/party/slot[" + std::to_string(n) + "]");
  }
  static ReloadNode* stat(ReloadNode* slot, int s) {
    return EXT::NodeByPath(slot, "/stats/stat[" + std::to_string(s) + "]", true);
  }
  // Needs the folder chosen by init_save_dir. The assertion inside write ends only that helper, so
  // a failed write is reported but the test body carries on.
  void write_slot(int slot, ReloadDocument* doc) { write(savedir() + "/" + std::to_string(slot) + ".rsav", doc); }
};

TEST_F(SlotReaders, ThePreviewShowsTheActivePartyFromTheFirstHeroOn) {
  DocPtr doc = save_document();
  SetChildInteger(at(doc.get(), "/state"), "current_map", 7);
  ReloadNode* time = at(doc.get(), "/state/playtime");
  SetChildInteger(time, "days", 0);
  SetChildInteger(time, "hours", 1);
  SetChildInteger(time, "minutes", 1);
  // Slot 0 is empty (no id); 1 is the leader; 3 holds an id past int32.
  SetChildString(party_slot(doc.get(), 0), "name", "nobody");
  ReloadNode* bob = party_slot(doc.get(), 1);
  SetChildInteger(bob, "id", 3);
  SetChildString(bob, "name", "Bob");
  SetChildInteger(bob, "lev", 5);
  SetChildInteger(stat(bob, 0), "cur", 10);
  SetChildInteger(stat(bob, 0), "max", 20);
  SetChildInteger(stat(bob, 11), "cur", 2);
  SetChildInteger(stat(bob, 11), "max", 3);
  SetChildInteger(stat(bob, 12), "cur", 99);  // no such stat
  SetChildInteger(bob, "def_wep", 4);
  SetChildInteger(at(doc.get(), "/party/slot[1]/in_battle"), "pic", 6);
  SetChildInteger(at(doc.get(), "/party/slot[1]/in_battle"), "pal", 7);
  SetChildInteger(at(doc.get(), "/party/slot[1]/walkabout"), "pic", 8);
  SetChildInteger(at(doc.get(), "/party/slot[1]/walkabout"), "pal", 9);
  ReloadNode* al = party_slot(doc.get(), 2);
  SetChildInteger(al, "id", 0);
  SetChildString(al, "name", "Al");
  SetChildInteger(al, "lev", 2);
  // The cast comes before the shift because shifting a 32-bit int by 40 is undefined.
  SetChildInteger(party_slot(doc.get(), 3), "id", std::int64_t{1} << 40);
  SetChildInteger(party_slot(doc.get(), 3), "lev", -(std::int64_t{1} << 40));
  write_slot(4, doc.get());

  SaveSlotPreview p;
  p.heroes[0].lev = 99;  // an empty slot's record is left alone
  get_save_slot_preview(4, p);
  EXPECT_TRUE(p.valid);
  EXPECT_EQ(p.map, 7);
  // Each entry is the saved id plus one, so that 0 can mean an empty slot: Bob's 3 gives 4 and
  // Al's 0 gives 1. The id of 2^40 is held at INT_MAX instead of being cut to its low 32 bits,
  // which are all zero and would look like a low id.
  EXPECT_EQ(p.hero_ids, (std::array<std::int32_t, 4>{0, 4, 1, INT_MAX}));
  EXPECT_EQ(p.leader_name, "Bob");
  EXPECT_EQ(p.leader_level, 5);
  // The zero days are left out, one of a unit is singular, and each part brings its own trailing
  // space.
  EXPECT_EQ(p.play_time, "1 hour 1 minute ");
  EXPECT_EQ(p.heroes[0].lev, 99);
  const HeroState& h = p.heroes[1];
  EXPECT_EQ(h.lev, 5);
  EXPECT_EQ(h.stats.cur[0], 10);
  EXPECT_EQ(h.stats.max[0], 20);
  EXPECT_EQ(h.stats.cur[11], 2);
  EXPECT_EQ(h.stats.max[11], 3);
  // Stat 5 has no node in the document and reads as 0.
  EXPECT_EQ(h.stats.cur[5], 0);
  EXPECT_EQ(h.def_wep, 4);
  EXPECT_EQ(h.in_battle.pic, 6);
  EXPECT_EQ(h.in_battle.pal, 7);
  EXPECT_EQ(h.walkabout.pic, 8);
  EXPECT_EQ(h.walkabout.pal, 9);
  EXPECT_EQ(p.heroes[2].lev, 2);
  EXPECT_EQ(p.heroes[3].lev, INT_MIN);
  // Previewing slot 4 must not make it the current slot.
  EXPECT_EQ(current_save_slot(), -1);
}

TEST_F(SlotReaders, APreviewOfNothingLoadableIsNotValid) {
  write_slot(1, save_document(false).get());
  ASSERT_TRUE(testkit::write_file(savedir() + "/2.rsav", std::string("RELD")));
  // A save without state still is one, on map 0.
  write_slot(3, save_document().get());
  // Slot 0 has no file, 1 lacks the version node, 2 holds only four bytes, and 3 is the one that
  // counts as a save.
  for (int slot : {0, 1, 2, 3}) {
    SCOPED_TRACE(slot);
    SaveSlotPreview p;
    // The record starts with stale values: a refused slot has to reset valid itself, while its map
    // stays 12. For slot 3 the missing map node turns 12 into 0.
    p.valid = true;
    p.map = 12;
    new_get_save_slot_preview(slot, p);
    EXPECT_EQ(p.valid, slot == 3);
    EXPECT_EQ(p.map, slot == 3 ? 0 : 12);
    EXPECT_EQ(p.play_time, "");
    // Comparing with slot == 3 also checks that the refused slots don't give this message, since
    // they are turned down before the state is read.
    EXPECT_EQ(sink.has(ErrorLevel::DebugLine, "Save slot 3: savegame:1436, in new_get_save_slot_preview: Expected "
                                              "node parent:/state/current_map missing"),
              slot == 3);
    sink.clear();
  }
}

class QuickReaders : public SlotReaders {
 protected:
  void SetUp() override {
    // The base set-up comes first because write_slot needs the save folder.
    SlotReaders::SetUp();
    DocPtr doc = save_document();
    SetChildInteger(party_slot(doc.get(), 0), "id", 5);
    SetChildString(party_slot(doc.get(), 0), "name", "Zed");
    // Slot 2 has an id without a name and slot 4 a name without an id, so the readers meet both
    // halves of an incomplete hero.
    SetChildInteger(party_slot(doc.get(), 2), "id", 7);
    SetChildString(party_slot(doc.get(), 4), "name", "no id");
    SetChildInteger(at(doc.get(), "/script/globals/global[3]"), "int", -50000);
    SetChildInteger(at(doc.get(), "/script/globals/global[50000]"), "int", 9);
    // This id and the -1 below lie just outside the globals, which run from 0 to 50000.
    SetChildInteger(at(doc.get(), "/script/globals/global[50001]"), "int", 8);
    SetChildInteger(at(doc.get(), "/script/globals/global[-1]"), "int", 8);
    SetChildString(at(doc.get(), "/script/strings/string[2]"), "str", "SAVED");
    SetChildString(at(doc.get(), "/script/strings/string[100]"), "str", "none");
    write_slot(1, doc.get());
  }
};

TEST_F(QuickReaders, SlotsOutsideTheRangeOrMissingGiveNoDocument) {
  for (int slot : {1000, -1, 2147483647}) {
    sink.clear();
    EXPECT_EQ(saveslot_quick_load_node(slot), nullptr);
    EXPECT_TRUE(sink.has(ErrorLevel::LogOnly,
                         "saveslot_quick_load_node: called on invalid save slot " + std::to_string(slot)));
  }
  sink.clear();
  // 999 is the last slot in range. It has no file, which gives null without a log line, unlike a
  // number out of range.
  EXPECT_EQ(saveslot_quick_load_node(999), nullptr);
  EXPECT_TRUE(sink.empty());
}

TEST_F(QuickReaders, SingleValuesComeOutOfTheDocument) {
  DocPtr doc = saveslot_quick_load_node(1);
  ASSERT_NE(doc, nullptr);
  // The root belongs to doc, so doc has to outlive every use of it.
  ReloadNode* root = DocumentRoot(doc.get());
  EXPECT_EQ(saveslot_quick_find_hero(root, 7), 2);
  EXPECT_EQ(saveslot_quick_find_hero(root, 5), 0);
  // Not found is -1, because 0 is a real party position, as the line before shows.
  EXPECT_EQ(saveslot_quick_find_hero(root, 6), -1);
  EXPECT_EQ(saveslot_quick_global(root, 3), -50000);
  EXPECT_EQ(saveslot_quick_global(root, 50000), 9);
  EXPECT_EQ(saveslot_quick_global(root, 4), 0);
  EXPECT_EQ(saveslot_quick_hero_id(root, 0), 5);
  EXPECT_EQ(saveslot_quick_hero_id(root, 1), -1);
  EXPECT_EQ(saveslot_quick_hero_name(root, 0), "Zed");
  EXPECT_EQ(saveslot_quick_hero_name(root, 2), "");
  // The saved name "no id" is not returned: a party slot without an id counts as empty.
  EXPECT_EQ(saveslot_quick_hero_name(root, 4), "");
  EXPECT_EQ(saveslot_quick_plotstring(root, 2), "SAVED");
  EXPECT_EQ(saveslot_quick_plotstring(root, 3), "");
  // Given no document, every reader answers its neutral value.
  EXPECT_EQ(saveslot_quick_find_hero(nullptr, 5), -1);
  EXPECT_EQ(saveslot_quick_global(nullptr, 3), 0);
  EXPECT_EQ(saveslot_quick_hero_name(nullptr, 0), "");
}

TEST_F(QuickReaders, InsertCodesOfASaveReadTheSlot) {
  install_savegame_hooks();
  EXPECT_EQ(insert_code_value_from_save(1, 'V', 3), "-50000");
  EXPECT_EQ(insert_code_value_from_save(1, 'V', 50000), "9");
  EXPECT_EQ(insert_code_value_from_save(1, 'V', 4), "0");
  EXPECT_EQ(insert_code_value_from_save(1, 'S', 2), "SAVED");
  EXPECT_EQ(expand_insert_codes("${V3}/${S2}", 1), "-50000/SAVED");
  // An empty slot leaves the codes as they are.
  EXPECT_EQ(expand_insert_codes("${V3}", 2), "${V3}");

  SavedCodeValues values;
  ASSERT_TRUE(read_save_for_insert_codes(1, values));
  // The list covers the whole party, 41 places, although the document holds just three slots. Ids
  // are kept as saved here, so the 7 stays 7 and is not raised by one as in the preview.
  EXPECT_EQ(values.hero_ids.size(), 41u);
  EXPECT_EQ(values.hero_ids[2], 7);
  EXPECT_EQ(values.hero_names[0], "Zed");
  // Ids 0 to 50000 make 50001 entries, so the globals saved as 50001 and -1 were dropped.
  EXPECT_EQ(values.globals.size(), 50001u);
  // The list ends at the highest string kept, 2, which makes three entries. String 100 did not
  // stretch it.
  EXPECT_EQ(values.strings.size(), 3u);
}

}  // namespace
