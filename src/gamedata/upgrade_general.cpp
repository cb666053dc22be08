// General-data steps: defaults for settings older games lack, repairs of
// out-of-range settings, compatibility bits, and the document nodes the
// upgrade writes.
#include <algorithm>
#include <array>

#include "core/build_info.h"
#include "core/messages.h"
#include "gamedata/datapaths.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "storage/reload.h"

namespace upgrade_detail {
namespace {

// Sets defaults and repairs general data one numbered row at a time. run_general_row first runs
// the kSteps entries of that row in table order, then handles in a switch the work that the table
// cannot express. For a table entry, run_step checks and sets the fix bit and then hands each rule
// to apply, which changes the words in memory. add_elementals and write_upgrader_version instead
// add nodes to the general document and then report the change. Nothing here commits, so that is
// up to the caller.
enum class Op {
  Set,         // words first..last = value
  IfZero,      // = value when 0
  IfAtMost,    // = value when <= limit
  IfOutside,   // = value when outside limit..limit2
  Copy,        // = word value
  Bit177,      // bit `value` of the bitset at word 177
  ClampToWord  // kept within 0 .. word value
};

// What value means depends on the op: a plain number for most, a word number for Copy and
// ClampToWord, a bit number for Bit177. Bit177 ignores the word range, so first and last are equal
// there and the bit is set once.
struct WordRule {
  Op op;
  std::int32_t first, last, value;
  std::int32_t limit = 0, limit2 = 0;
};

// A step that runs when its fix bit is unset (fixbit -1: always), gives its
// message, sets the fix bit and applies its rules. old_editor_only: the
// fix bit is set for every game but the message and rules only apply to
// games last saved by an editor of branch revision 6472 or lower.
struct GeneralStep {
  std::int32_t row;
  std::int32_t fixbit;
  const char* message;
  std::array<WordRule, 4> rules;
  // Must match the number of rules filled in. An unused slot is all zeros, which reads as Set word
  // 0 to 0 and would wipe the last map number if it were applied.
  std::size_t rule_count;
  bool old_editor_only = false;
};

constexpr WordRule set(std::int32_t word, std::int32_t value) { return {Op::Set, word, word, value}; }

// Entries with the same row run from top to bottom, and each has its own fix bit. The entry for
// row 36 has no rules and only sets its bit.
const GeneralStep kSteps[] = {
    {8, 20, nullptr, {set(89, 16)}, 1},
    {12, 24, "Wiping gen(199...)", {WordRule{Op::Set, 199, 499, 0}}, 1},
    {20, -1, nullptr,
     {WordRule{Op::ClampToWord, 78, 78, 79}, WordRule{Op::IfZero, 188, 188, 20}, WordRule{Op::IfZero, 189, 189, 20}},
     3},
    {32, -1, nullptr, {WordRule{Op::IfZero, 226, 226, 1}}, 1},
    {33, 3, "Initializing default enemy fade...", {set(59, 0)}, 1},
    {35, 5, "Enabling 'Simulate pushable NPC bug' bitset...", {WordRule{Op::Bit177, 0, 0, 0}}, 1},
    {36, 6, nullptr, {}, 0},
    {38, 8, "Set default soundeffects...",
     {WordRule{Op::Copy, 179, 179, 173}, WordRule{Op::Copy, 180, 180, 174}, WordRule{Op::Copy, 181, 183, 173},
      WordRule{Op::Copy, 184, 185, 174}},
     4},
    {42, 13, "Initialize damage display time/distance data...", {set(186, 7), set(187, 14)}, 2},
    {42, 14, "Set level cap to 99...", {set(87, 99)}, 1},
    {42, 22, "Set max level to 99...", {set(191, 99)}, 1},
    {43, -1, nullptr,
     {WordRule{Op::IfAtMost, 194, 194, 320, 9}, WordRule{Op::IfAtMost, 195, 195, 200, 9},
      WordRule{Op::IfAtMost, 208, 208, 8, 0}, WordRule{Op::IfAtMost, 209, 209, 5, 0}},
     4},
    {45, 25, "Enabling 'Old attack positioning at bottom-left of target' bit", {WordRule{Op::Bit177, 0, 0, 20}}, 1},
    {45, 26, "Enabling 'Wrap map layers over edge of Crop maps' bit", {WordRule{Op::Bit177, 0, 0, 21}}, 1, true},
    {45, 16, "Enabling 'Simulate old fail vs. element resist bit' bitset", {WordRule{Op::Bit177, 0, 0, 9}}, 1},
    {46, -1, nullptr, {WordRule{Op::IfOutside, 193, 193, 99, 1, 99}, WordRule{Op::IfZero, 198, 198, 55}}, 2},
    {47, 28, "Initialising default volumes ...", {set(211, 50), set(212, 75)}, 2},
};

void apply(const WordRule& rule) {
  auto& g = gen();
  for (std::int32_t w = rule.first; w <= rule.last; w++) {
    std::int32_t v = g[w];
    switch (rule.op) {
      case Op::Set: g[w] = rule.value; break;
      case Op::IfZero: if (v == 0) g[w] = rule.value; break;
      case Op::IfAtMost: if (v <= rule.limit) g[w] = rule.value; break;
      case Op::IfOutside: if (v < rule.limit || v > rule.limit2) g[w] = rule.value; break;
      // Each word in the range gets the same source word, so 181 to 183 all receive word 173.
      case Op::Copy: g[w] = g[rule.value]; break;
      // Bit 20 lands in word 178 as bit 4, since the bitset continues over 16-bit words.
      case Op::Bit177: g[177 + rule.value / 16] |= 1 << (rule.value % 16); break;
      // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With
      // 5 in word 79, a 9 in word 78 becomes 5.
      case Op::ClampToWord: g[w] = std::clamp(v, 0, std::max(0, g[rule.value])); break;
    }
  }
}

void run_step(const GeneralStep& step) {
  if (step.fixbit >= 0) {
    if (GETFIXBIT(step.fixbit)) return;
    // Set before the editor revision is tested, so a game that skips the rules is not considered
    // again later.
    mark_fixbit(step.fixbit);
  }
  if (step.old_editor_only && editor_branch_revision() > 6472) return;
  if (step.message) rpgfix(step.message);
  for (std::size_t i = 0; i < step.rule_count; i++) apply(step.rules[i]);
}

// Resets a start record to 0 unless it lies between 0 and the last record number in last_word.
// That word must already be correct, or a valid choice could be lost.
void check_start_word(std::int32_t word, std::int32_t last_word, const char* what) {
  if (gen()[word] <= gen()[last_word] && gen()[word] >= 0) return;
  rpgfix(std::string(what) + " invalid: " + std::to_string(gen()[word]));
  gen()[word] = 0;
}

void add_elementals() {
  // This guard matters because the loop appends: a second run would add another 64 element nodes.
  if (!begin_fix_step(27, "Initializing elementals for non-elemental spawning...")) return;
  RELOAD::ReloadNode* elementals = RELOAD::GetOrCreateChild(get_general_reld(), "elementals");
  for (std::int32_t e = 0; e < 64; e++) {
    RELOAD::ReloadNode* element = RELOAD::AppendChildInteger(elementals, "element", e);
    // Uses the version the game had at the start, because gen()[95] is raised during the upgrade.
    // At version 14 or lower, elements 8 to 15 get 1 and the rest 0.
    bool non_elemental = version_at_start() <= 14 && e >= 8 && e <= 15;
    RELOAD::AppendChildInteger(element, "non_elemental", non_elemental ? 1 : 0);
  }
  general_reld_changed();
}

}  // namespace

void run_general_row(std::int32_t row) {
  for (const GeneralStep& step : kSteps)
    if (step.row == row) run_step(step);
  switch (row) {
    case 9:
      // Zero and negative counts are reset, and the message is built first so that it still shows
      // the bad value.
      if (gen()[89] < 1) {
        debug_and_notify("genNumElements was invalid: " + std::to_string(gen()[89]) + ". Resetting to 64");
        gen()[89] = 64;
      }
      break;
    case 13: {
      rpgfix("generate default archinym.lmp");
      std::string text = game_session().archinym + "\n" + long_version_string + "(previous)\n";
      put_lump(workingdir_file("archinym.lmp"), Bytes(text.begin(), text.end()));
      break;
    }
    case 28:
      // This is bit 23 of the bitset that starts at word 177, stored as bit 7 of word 178.
      if (version_at_start() <= 17) gen()[177 + 1] |= 1 << (23 - 16);
      break;
    case 44:
      // Word 192 is cleared only together with the fix bit, so a game without that bit keeps its
      // value.
      if (GETFIXBIT(23)) {
        rpgfix("Clear wasted fixbit 23");
        mark_fixbit(23, false);
        gen()[192] = 0;
      }
      break;
    case 49: add_elementals(); break;
    case 50:
      // Words 35 and 39 are last record numbers that fix_definition_counts corrects, so the counts
      // should be settled before this row runs.
      check_start_word(206, 35, "genStartHero");
      check_start_word(207, 39, "genStartTextbox");
      break;
    default: break;
  }
}

void write_upgrader_version() {
  RELOAD::ReloadNode* root = get_general_reld();
  write_version_info_node(root, "automatic_upgrader_version");
  // Default names are added only when the node is absent, so existing button names survive.
  if (!RELOAD::HasChild(root, "buttonnames")) add_default_buttonnames(root);
  general_reld_changed();
}

}  // namespace upgrade_detail
