// Insert codes in authors' texts, from the running game and from a save.
#include "script/insertcodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/heroes.h"
#include "script/interpreter.h"
#include "script/plotstrings.h"
#include "script/script_test_util.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// Party slot 0 hero 1 renamed, slot 1 empty, slots 2 and 3 heroes 4 and 7,
// slot 6 hero 9 whose name is itself a code.
std::vector<std::pair<int, std::string>> g_party;

// A slot beyond the seven set up below answers -1, the same id that marks an empty slot inside the
// list, so callers see one kind of "nobody here".
std::int32_t party_id(std::int32_t slot) {
  return slot >= 0 && slot < static_cast<int>(g_party.size()) ? g_party[static_cast<std::size_t>(slot)].first : -1;
}
std::string party_name(std::int32_t slot) {
  return slot >= 0 && slot < static_cast<int>(g_party.size()) ? g_party[static_cast<std::size_t>(slot)].second : "";
}
// Slot 2 is the one readable save. For other slots this returns false and leaves out untouched,
// which is what the slot 5 and slot 7 checks rely on.
bool read_save(std::int32_t slot, SavedCodeValues& out) {
  if (slot != 2) return false;
  // Ids and names run in parallel by party slot, with -1 and "" for the empty slot 1. Hero 1 sits
  // in slot 2 here but in slot 0 of the running party, so a mix-up of the two sources changes the
  // expected text.
  out.hero_ids = {2, -1, 1};
  out.hero_names = {"SavedTwo", "", "SavedOne"};
  out.globals = {99};
  out.strings = {"", "saved"};
  return true;
}

// g_party outlives a single test, so each construction fills it anew. The hooks read it when a
// code is looked up.
struct CodeScope : scripttest::ScriptScope {
  CodeScope() {
    g_party = {{1, "Renamed"}, {-1, ""}, {4, "Quad"}, {7, "Sev"}, {-1, ""}, {-1, ""}, {9, "${V0}"}};
    set_insert_code_hooks({party_id, party_name, read_save});
    HeroDefinition hero;
    // Hero 1 has both this name and the party's "Renamed", so ${H1} shows that the party name
    // wins. Hero 2 is in no party slot and falls back to "Def2".
    hero.name = "Orig";
    save_hero_definition(hero, 1);
    hero.name = "Def2";
    save_hero_definition(hero, 2);
    set_script_global(0, 11);
    plotstring(1).text = "one";
  }
};

struct CodeCase {
  const char* text;
  // -1 reads the running game; 0 and up names a save slot.
  int slot;
  const char* want;
};

TEST(InsertCodes, OneTable) {
  // Malformed or unknown codes stay as written, while well-formed ones without a value, such as
  // ${P5} or ${V50001}, become empty. C counts filled slots from 0: slot 1 is empty, so C1 is slot
  // 2's "Quad" and C2 slot 3's "Sev"; C3 is empty although slot 6 has a hero. After the malformed
  // ${V}, even the valid ${S1} stays as written.
  const CodeCase cases[] = {
      {"${V-1}", -1, "${V-1}"},
      {"x ${V}", -1, "x ${V}"},
      {"${V0}|${V00}", -1, "11|11"},
      {"${V} and ${S1}", -1, "${V} and ${S1}"},
      {"${H1}", -1, "Renamed"},
      {"${H2}", -1, "Def2"},
      {"${h1}", -1, "Renamed"},
      {"${P41}", -1, "${P41}"},
      {"[${P5}]", -1, "[]"},
      {"${P0}", -1, "Renamed"},
      {"${S100}|${S1}", -1, "|one"},
      {"${V50001}.", -1, "."},
      {"${C1} ${C2} [${C3}]", -1, "Quad Sev []"},
      {"${X1} ${V1x}", -1, "${X1} ${V1x}"},
      {"a ${V0", -1, "a ${V0"},
      {"${V0}${V0", -1, "11${V0"},
      // A replacement is never expanded again.
      {"${P6}", -1, "${V0}"},
      {"${V0} ${H2} ${H1} ${S1} ${P1}", 2, "99 SavedTwo SavedOne saved "},
      {"${V0} ${H2} ${P0}", 5, "${V0} ${H2} ${P0}"},
  };
  for (const CodeCase& c : cases) {
    CodeScope scope;
    EXPECT_EQ(expand_insert_codes(c.text, c.slot), c.want) << c.text << " slot " << c.slot;
  }
}

TEST(InsertCodes, ValuesOfOneCodeAndTheCut) {
  CodeScope scope;
  EXPECT_EQ(insert_code_value('V', 0), "11");
  EXPECT_EQ(insert_code_value('q', 3), "${q3}");
  EXPECT_EQ(insert_code_value('P', 41), "${P41}");
  EXPECT_EQ(insert_code_value_from_save(2, 'v', 0), "99");
  EXPECT_EQ(insert_code_value_from_save(7, 'V', 0), "${V0}");
  std::string line = "Hello ${H1}, this line runs on well past the box";
  // Codes expand before the cut: "Renamed" is two characters longer than ${H1}, and the 38 are
  // counted with it in place.
  expand_text_codes(line, 38, -1);
  EXPECT_EQ(line, "Hello Renamed, this line runs on well ");
  std::string whole = "${V0}";
  // A limit of 0 means no cut, not an empty line.
  expand_text_codes(whole, 0, -1);
  EXPECT_EQ(whole, "11");
}

TEST(InsertCodes, TheCallbackSeesEveryCodeAndMayReplaceIt) {
  CodeScope scope;
  std::vector<std::string> seen;
  // The replacement arrives already holding the built-in value, or the code's own text if there is
  // none. A callback that leaves it alone therefore keeps the normal result.
  auto callback = [](const std::string& code, std::string& replacement, void* args) {
    static_cast<std::vector<std::string>*>(args)->push_back(code + "=" + replacement);
    if (code == "T5") replacement = "five";
  };
  EXPECT_EQ(expand_insert_codes("${V0} ${T5} ${V-2}", -1, callback, &seen), "11 five ${V-2}");
  EXPECT_EQ(seen, (std::vector<std::string>{"V0=11", "T5=${T5}", "V-2=${V-2}"}));
}

TEST(InsertCodes, WithoutAPartyOrSavesEveryPartyCodeIsEmpty) {
  // The plain base scope is used because CodeScope would install the party and save hooks.
  scripttest::ScriptScope scope;
  EXPECT_EQ(expand_insert_codes("[${P0}][${C0}]", -1), "[][]");
  EXPECT_EQ(expand_insert_codes("${V0}", 1), "${V0}");
}

// The lookup code of a plank template (a "plank holder"), whose texts each
// plank expands on its own.
constexpr std::int32_t kPlankHolder = -102008;

TEST(InsertCodes, ASliceTreeFromItsRootDownLeavingPlankHoldersAlone) {
  CodeScope scope;
  auto text = [](Slice* parent, const char* s) {
    TextSliceData dat;
    dat.s = s;
    return NewTextSlice(parent, dat);
  };
  Slice* root = text(nullptr, "${V0}");
  Slice* box = NewSlice(root);
  Slice* first = text(box, "a ${S1}");
  Slice* wrapped = text(box, "${V0}${V0}");
  // The style is set before expansion, so the later checks show that only the string is replaced.
  ChangeTextSlice(wrapped, kTextSliceUnchanged, 5, -1, -1, 7);
  Slice* holder = NewSlice(box);
  holder->Lookup = kPlankHolder;
  // The text sits two levels below the holder, so the whole branch has to be skipped, not just the
  // holder's direct children.
  Slice* in_plank = text(NewSlice(holder), "${V0}");
  Slice* after = text(root, "${V1}");
  // Set after the slices are built: values are read at expansion, not at creation.
  set_script_global(1, -4);

  expand_codes_in_slice_tree(root, -1);
  EXPECT_EQ(GetTextSliceString(root), "11");
  EXPECT_EQ(GetTextSliceString(first), "a one");
  EXPECT_EQ(GetTextSliceString(wrapped), "1111");
  EXPECT_EQ(GetTextSliceString(after), "-4");
  EXPECT_EQ(GetTextSliceString(in_plank), "${V0}");
  const TextSliceData* dat = GetTextSliceData(wrapped);
  EXPECT_EQ(dat->col, 5);
  EXPECT_EQ(dat->bgcol, 7);
  EXPECT_NE(dat->outline, 0);
  EXPECT_NE(dat->wrap, 0);

  // From a save, and on a tree whose root is not a text.
  Slice* other = NewSlice(nullptr);
  Slice* saved = text(other, "${V0} ${S1}");
  expand_codes_in_slice_tree(other, 2);
  EXPECT_EQ(GetTextSliceString(saved), "99 saved");
  expand_codes_in_slice_tree(nullptr, -1);
  DeleteSlice(root);
  DeleteSlice(other);
}

}  // namespace

namespace {

TEST(InsertCodes, TheSlicesFloorsTreeExpansionGetsTheGamesCodesAndItsOwnCallback) {
  CodeScope scope;
  install_slice_insert_codes();
  TextSliceData dat;
  dat.s = "${V0} ${ITEM} ${V-1}";
  Slice* root = NewSlice(nullptr);
  Slice* line = NewTextSlice(root, dat);
  InsertCodeArgs args;
  // ITEM is no built-in code, so its text comes from here and arg0, giving "sword3"; V0 and V-1
  // pass through unchanged.
  args.callback = [](const std::string& code, std::string& text, const InsertCodeArgs& own) {
    if (code == "ITEM") text = "sword" + std::to_string(own.arg0);
  };
  args.arg0 = 3;
  EXPAND_SLICE_TEXT_INSERT_CODES(root, args);
  EXPECT_EQ(GetTextSliceString(line), "11 sword3 ${V-1}");
  // Expanded again from the kept original with a new value.
  set_script_global(0, 12);
  EXPAND_SLICE_TEXT_INSERT_CODES(root, args);
  EXPECT_EQ(GetTextSliceString(line), "12 sword3 ${V-1}");
  DeleteSlice(root);
  // The lookup state is shared beyond the deleted tree, so it is reset for the tests that follow.
  reset_slice_lookup_state();
}

}  // namespace
