/*
 * Turns hero nodes of heroes.reld into HeroDefinition records and back, falling back on hooks for
 * heroes the file does not have. Loading rebuilds the record from its defaults, decodes the node's
 * children and then clones the whole node under the shared holding document. Saving writes the
 * decoded fields and copies battle_menus and stat_options back out of that clone. Numbers for
 * attacks and levels are held one above their file value, so that 0 can mean none. The parsed file
 * can be shared between loads through g_held, and a save drops it.
 */
#include "gamedata/heroes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/held_reads.h"
#include "gamedata/session.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;
using RELOAD::EXT::NodePath;

namespace {

// Definitions point into this document through their node field, so it has to outlive them.
ReloadDocument* g_holding = nullptr;

// The heroes.reld tree HeroesReldHeld keeps; a null tree means there was
// no readable file.
HeldRead<DocPtr> g_held;

DocPtr read_heroes_reld(const std::string& path) {
  return DocPtr(LOADDOCUMENT(path, LOAD_WHOLE_TREE | LOAD_MISSING_OK));
}

// A plain byte copy is enough because the record is four integers and owns nothing. The result is
// null for a null element or when malloc fails.
void* check_heap_copy(const void* elem) {
  if (!elem) return nullptr;
  void* p = std::malloc(sizeof(TagRangeCheck));
  if (p) std::memcpy(p, elem, sizeof(TagRangeCheck));
  return p;
}
void check_heap_free(void* p) { std::free(p); }
// Reduces memcmp to -1, 0 or 1. Zero means equal records; the sign follows byte order in memory,
// which need not be the numeric order of the fields.
int check_compare(const void* a, const void* b) {
  int c = std::memcmp(a, b, sizeof(TagRangeCheck));
  return (c > 0) - (c < 0);
}

// Doing nothing by default lets the load and save paths call the hooks without testing for null.
void no_old_load(HeroDefinition&, std::int32_t) {}
void no_old_save(const HeroDefinition&, std::int32_t) {}
constexpr HeroRecordHooks kDefaultRecordHooks{.load_old_hero = no_old_load, .save_old_hero = no_old_save};
HeroRecordHooks g_record_hooks = kDefaultRecordHooks;

// Bit numbers for hero_bit and set_hero_bit. All three fall in word 1 of the bits array: 24 / 16
// is 1 with remainder 8, so they are its bits 8 to 10.
constexpr std::int32_t kBitRenameOnAdd = 24, kBitRenameOnStatus = 25, kBitHideEmptyLists = 26;

void error_line(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }

// Logs a child the reader does not know, with its path in the tree; the readers then carry on with
// the next sibling, so one odd node does not lose the hero.
void unexpected(int line, const char* routine, const char* label, ReloadNode* child) {
  error_line("loading:" + std::to_string(line) + ", in " + routine + ": unexpected node " + label + ":" +
             NodePath(child));
}

std::int32_t int_of(ReloadNode* node) { return std::int32_t(NodeInteger(node)); }
std::int32_t child_int(ReloadNode* node, const char* name, std::int32_t dflt = 0) {
  return std::int32_t(ChildInteger(node, name, dflt));
}
bool named(ReloadNode* node, const char* name) { return NodeName(node) == name; }

// Puts back an unnamed root if the document has none, so that definition nodes have a parent to
// hang from.
ReloadNode* holding_root() {
  ReloadDocument* doc = hero_holding_document();
  if (!DocumentRoot(doc)) SETROOTNODE(doc, CREATENODE(doc, ""));
  return DocumentRoot(doc);
}

// Clearing the pointer makes a second call harmless, which matters because both a rebuild and the
// destructor come through here.
void free_definition_node(HeroDefinition& d) {
  if (d.node) FREENODE(d.node);
  d.node = nullptr;
}

// Without has_value the kind's node is left valueless, as for weapon and items; a spells menu
// carries the number of its list, 0 included.
void add_menu(ReloadNode* menus, const char* kind, std::int32_t value, bool has_value) {
  ReloadNode* menu = AppendChildNode(menus, "menu");
  ReloadNode* k = AppendChildNode(menu, "kind");
  if (ReloadNode* v = AppendChildNode(k, kind); v && has_value) SetNodeInteger(v, value);
  if (!HasChild(menu, "caption")) SetChildString(menu, "caption", "");
  for (const char* name : {"color", "enable_tag1", "enable_tag2", "hide_disabled"})
    if (!HasChild(menu, name)) SetChildInteger(menu, name, 0);
}

void read_appearance(HeroDefinition& d, ReloadNode* node) {
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    // The palette falls back to -1, which the writer leaves out of the file, so an absent palette
    // survives a load and a save.
    std::int32_t pic = child_int(ch, "pic", 0), pal = child_int(ch, "pal", -1);
    if (named(ch, "walkabout")) {
      d.walkabout_pic = pic, d.walkabout_pal = pal;
    } else if (named(ch, "portrait")) {
      d.portrait_pic = pic, d.portrait_pal = pal;
    } else if (named(ch, "battle")) {
      d.battle_pic = pic, d.battle_pal = pal;
      ReloadNode* a = ChildByName(ch, "hand_a");
      ReloadNode* b = ChildByName(ch, "hand_b");
      d.hand_a = {child_int(a, "x"), child_int(a, "y")};
      d.hand_b = {child_int(b, "x"), child_int(b, "y")};
    } else {
      unexpected(__LINE__, "load_hero_from_reload", "appearance", ch);
    }
  }
}

void read_spell_lists(HeroDefinition& d, ReloadNode* node) {
  for (ReloadNode* list = FirstChildNode(node); list; list = NextSiblingNode(list)) {
    if (!named(list, "list")) {
      unexpected(__LINE__, "load_hero_from_reload", "spell_lists", list);
      continue;
    }
    // The number is checked at 64 bits before it is narrowed to an index. Cut to 32 bits first,
    // 4294967296 would become 0 and pass for the first list.
    std::int64_t k = NodeInteger(list);
    if (k < 0 || k >= kHeroSpellLists) {
      error_line("out-of-bounds spell list " + std::to_string(k) + " for hero " + d.name);
      continue;
    }
    d.list_names[std::size_t(k)] = ChildString(list, "name");
    if (HasChild(list, "use_lmp")) d.list_types[std::size_t(k)] = 1;
    // Tested after use_lmp, so a list that carries both markers ends up as type 2.
    if (HasChild(list, "random")) d.list_types[std::size_t(k)] = 2;
    ReloadNode* spells = ChildByName(list, "spells");
    for (ReloadNode* sp = spells ? FirstChildNode(spells) : nullptr; sp; sp = NextSiblingNode(sp)) {
      if (!named(sp, "spell")) {
        unexpected(__LINE__, "load_hero_from_reload", "spells", sp);
        continue;
      }
      std::int64_t s = NodeInteger(sp);
      if (s < 0 || s >= kHeroSpellSlots) {
        error_line("out-of-bounds spell slot " + std::to_string(s));
        continue;
      }
      SpellSlot& slot = d.spell_lists[std::size_t(k)][std::size_t(s)];
      // Attack 5 in the file is held as 6, and the writer takes the one off again. Slots the file
      // does not mention keep 0 and stay empty.
      slot.attack = one_above(ChildInteger(sp, "attack"));
      // An itemlearn child wins over any learnlev. Level 0 is held as 1, which keeps it apart from
      // the 0 of a spell learned from an item.
      slot.learn = HasChild(sp, "itemlearn") ? 0 : one_above(ChildInteger(sp, "learnlev"));
    }
  }
}

void read_tags(HeroDefinition& d, ReloadNode* node) {
  d.have_hero_tag = child_int(node, "have_hero");
  d.is_alive_tag = child_int(node, "is_alive");
  d.is_leader_tag = child_int(node, "is_leader");
  d.is_active_tag = child_int(node, "is_active");
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    // These four were fetched by name above; they are skipped here so that they are not reported
    // as unexpected.
    if (named(ch, "have_hero") || named(ch, "is_alive") || named(ch, "is_leader") || named(ch, "is_active")) continue;
    if (!named(ch, "checks")) {
      unexpected(__LINE__, "load_hero_from_reload", "tags", ch);
      continue;
    }
    for (ReloadNode* r = FirstChildNode(ch); r; r = NextSiblingNode(r)) {
      if (!named(r, "range")) {
        unexpected(__LINE__, "load_hero_from_reload", "checks", r);
        continue;
      }
      std::string kind = ChildString(r, "kind");
      if (kind != "level") {
        error_line("load_hero_from_reload: Unsupported hero tag check range kind \"" + kind + "\" for " + d.name);
        continue;
      }
      // The file's kind "level" becomes number 1, the one kind that the writer can turn back into
      // text.
      TagRangeCheck check{1, child_int(r, "tag"), child_int(r, "min"), child_int(r, "max")};
      if (d.checks) array_append(d.checks, &check);
    }
  }
}

// Fills the three kinds of counterattack, each held as attack + 1. Entries are placed by their
// number alone, the names of the child nodes being ignored, and one without an attack child leaves
// its counter as it was.
void read_counters(HeroDefinition& d, ReloadNode* node) {
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    if (named(ch, "nonelemental")) {
      if (HasChild(ch, "attack")) d.nonelemental_counter = one_above(ChildInteger(ch, "attack"));
    } else if (named(ch, "elemental") || named(ch, "statdamage")) {
      bool elemental = named(ch, "elemental");
      for (ReloadNode* e = FirstChildNode(ch); e; e = NextSiblingNode(e)) {
        std::int64_t n = NodeInteger(e);
        // Elemental entries run from 0 to 63 and stat entries from 0 to 11, matching the arrays
        // they index.
        std::int64_t limit = elemental ? kMaxElements : kHeroStats;
        if (n < 0 || n >= limit) {
          error_line(std::string(elemental ? "out-of-bounds elemental " : "out-of-bounds stat ") + std::to_string(n) +
                     " for hero " + d.name + " counter attacks");
          continue;
        }
        if (!HasChild(e, "attack")) continue;
        (elemental ? d.elemental_counters[std::size_t(n)] : d.stat_counters[std::size_t(n)]) =
            one_above(ChildInteger(e, "attack"));
      }
    } else {
      unexpected(__LINE__, "load_hero_from_reload", "counterattacks", ch);
    }
  }
}

// The clone is made in the target's own document, since the source usually lives in the holding
// document. Nothing is added when the source node or the named child is absent.
void copy_children_named(ReloadNode* from, ReloadNode* to, const char* name) {
  ReloadNode* src = from ? ChildByName(from, name) : nullptr;
  if (src) ADDCHILD(to, CLONENODETREE(src, NodeDocument(to)));
}

}  // namespace

constinit const TypeTable type_table_TagRangeCheck = {
    .element_len = sizeof(TagRangeCheck),
    .heap_copy = check_heap_copy,
    .heap_free = check_heap_free,
    .compare = check_compare,
    .name = "TagRangeCheck",
};

// Damage factors start at 1, the value the writer leaves out, so an element missing from the file
// reads back unchanged. The menus come last and give the record its first node in the holding
// document.
HeroDefinition::HeroDefinition(std::int32_t hero_id) {
  elements.fill(1.0f);
  array_new(checks, 0, 0, &type_table_TagRangeCheck);
  default_hero_battle_menus(*this, hero_id);
}

// Frees the node in the holding document too; a definition that is never destroyed leaves it there
// for report_leaked_global_nodes to find.
HeroDefinition::~HeroDefinition() {
  array_free(checks);
  free_definition_node(*this);
}

// Bits outside 0 to 47 read as false. Bit 25, for example, is bit 9 of word 1.
bool hero_bit(const HeroDefinition& d, std::int32_t bit) {
  if (bit < 0 || bit >= 48) return false;
  return (d.bits[std::size_t(bit / 16)] >> (bit % 16)) & 1;
}

void copy_hero_tag_numbers(std::array<std::int32_t, 4>& tags, const HeroDefinition& d) {
  tags = {d.have_hero_tag, d.is_alive_tag, d.is_leader_tag, d.is_active_tag};
}

void set_hero_bit(HeroDefinition& d, std::int32_t bit, bool value) {
  if (bit < 0 || bit >= 48) return;
  std::int32_t& word = d.bits[std::size_t(bit / 16)];
  // Just the one bit changes; the other fifteen flags sharing the word are kept.
  word = value ? (word | (1 << (bit % 16))) : (word & ~(1 << (bit % 16)));
}

// Replaces the record's node with a fresh one holding six menus: weapon, one for each of the four
// spell lists, and items. An empty stat_options node is added as well. Any node the record had
// before is freed, so pointers into it must not be kept.
void default_hero_battle_menus(HeroDefinition& d, std::int32_t hero_id) {
  free_definition_node(d);
  ReloadNode* root = holding_root();
  d.node = CREATENODE(hero_holding_document(), "hero");
  if (!d.node) return;
  SetNodeInteger(d.node, hero_id);
  ADDCHILD(root, d.node);
  ReloadNode* menus = AppendChildNode(d.node, "battle_menus");
  add_menu(menus, "weapon", 0, false);
  for (std::int32_t list = 0; list < kHeroSpellLists; ++list) add_menu(menus, "spells", list, true);
  add_menu(menus, "items", 0, false);
  AppendChildNode(d.node, "stat_options");
}

// Overwrites just the stats the node lists and leaves the others as they were. A null node changes
// nothing, and a stat number outside 0 to 11 is logged and skipped.
void ReadStatsNode(ReloadNode* node, std::array<std::int32_t, kHeroStats>& stats) {
  if (!node) return;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    if (!named(ch, "stat")) {
      unexpected(__LINE__, "ReadStatsNode", "stats", ch);
      continue;
    }
    std::int64_t s = NodeInteger(ch);
    if (s < 0 || s >= kHeroStats) {
      debug_at_errlvl(ErrorLevel::LogOnly, "ReadStatsNode: unknown stat id " + std::to_string(s));
      continue;
    }
    stats[std::size_t(s)] = child_int(ch, "value");
  }
}

// Zeros are written too, so the file states all twelve stats and a reader does not depend on
// defaults.
void WriteStatsNode(ReloadNode* parent, const std::string& name, const std::array<std::int32_t, kHeroStats>& stats) {
  ReloadNode* node = AppendChildNode(parent, name);
  for (std::int32_t s = 0; s < kHeroStats; ++s) SetChildInteger(AppendChildInteger(node, "stat", s), "value", stats[std::size_t(s)]);
}

void WriteXYNode(ReloadNode* parent, const std::string& name, XYPair point) {
  ReloadNode* node = AppendChildNode(parent, name);
  SetChildInteger(node, "x", point.x);
  SetChildInteger(node, "y", point.y);
}

void load_hero_from_reload(HeroDefinition& d, ReloadNode* node, std::int32_t hero_id) {
  // Destroying and rebuilding in place clears whatever an earlier hero left, such as tag checks
  // and spell slots. It also frees d.node, so the node argument must not be d.node or lie inside
  // it.
  d.~HeroDefinition();
  new (&d) HeroDefinition(hero_id);
  // A fresh definition has level 0; -1 records that the file gave no default level, and the writer
  // then omits it again.
  d.default_level = -1;
  for (ReloadNode* ch = FirstChildNode(node); ch; ch = NextSiblingNode(ch)) {
    std::string key = NodeName(ch);
    if (key == "name") {
      // Later error lines quote this name, so it is blank in them if a faulty node comes before
      // the name. The writer puts the name first.
      d.name = NodeValueString(ch);
      d.maxlen = child_int(ch, "maxlen");
    } else if (key == "appearance") {
      read_appearance(d, ch);
    } else if (key == "default_level") {
      d.default_level = int_of(ch);
    } else if (key == "default_weapon") {
      d.default_weapon = int_of(ch);
    } else if (key == "exp_mult") {
      d.exp_mult = NodeFloat(ch);
    } else if (key == "stats_at_zero") {
      ReadStatsNode(ch, d.stats_at_zero);
    } else if (key == "stats_at_max") {
      ReadStatsNode(ch, d.stats_at_max);
    } else if (key == "spell_lists") {
      read_spell_lists(d, ch);
    } else if (key == "elements") {
      for (ReloadNode* e = FirstChildNode(ch, "element"); e; e = NextSiblingNode(e, "element")) {
        std::int64_t n = NodeInteger(e);
        if (n < 0 || n >= kMaxElements)
          error_line("out-of-bounds elemental " + std::to_string(n) + " for hero " + d.name);
        else
          d.elements[std::size_t(n)] = float(ChildFloat(e, "damage", 1.0));
      }
    } else if (key == "rename_on_add") {
      set_hero_bit(d, kBitRenameOnAdd, true);
    } else if (key == "rename_on_status") {
      set_hero_bit(d, kBitRenameOnStatus, true);
    } else if (key == "hide_empty_lists") {
      set_hero_bit(d, kBitHideEmptyLists, true);
    } else if (key == "tags") {
      read_tags(d, ch);
    } else if (key == "counterattacks") {
      read_counters(d, ch);
    } else if (key != "battle_menus" && key != "stat_options") {
      // The two names let through above are not decoded; they live on in the clone made below.
      unexpected(__LINE__, "load_hero_from_reload", "hero", ch);
    }
  }
  // The constructor hung a default node in the holding document, which has to go before the
  // pointer is replaced. The clone covers the whole hero node and belongs to the holding document,
  // so the caller may free the source document after this.
  free_definition_node(d);
  d.node = CLONENODETREE(node, hero_holding_document());
  if (d.node) ADDCHILD(holding_root(), d.node);
}

// Rebuilds the node from nothing, so children this writer does not produce are dropped. The node
// must not be d.node: its children are freed first, and two of them are still to be copied from
// there.
void save_hero_as_reload(const HeroDefinition& d, ReloadNode* node) {
  FREECHILDREN(node);
  ReloadNode* name = SetChildString(node, "name", d.name);
  // The length is a child of the name node, not of the hero, and that is where the reader looks
  // for it.
  if (d.maxlen > 0) SetChildInteger(name, "maxlen", d.maxlen);
  ReloadNode* app = AppendChildNode(node, "appearance");
  auto picture = [app](const char* which, std::int32_t pic, std::int32_t pal) {
    ReloadNode* n = AppendChildNode(app, which);
    SetChildInteger(n, "pic", pic);
    if (pal >= 0) SetChildInteger(n, "pal", pal);
    return n;
  };
  picture("walkabout", d.walkabout_pic, d.walkabout_pal);
  picture("portrait", d.portrait_pic, d.portrait_pal);
  ReloadNode* battle = picture("battle", d.battle_pic, d.battle_pal);
  WriteXYNode(battle, "hand_a", d.hand_a);
  WriteXYNode(battle, "hand_b", d.hand_b);
  if (d.default_level >= 0) SetChildInteger(node, "default_level", d.default_level);
  SetChildInteger(node, "default_weapon", d.default_weapon);
  SetChildFloat(node, "exp_mult", d.exp_mult);
  WriteStatsNode(node, "stats_at_zero", d.stats_at_zero);
  WriteStatsNode(node, "stats_at_max", d.stats_at_max);
  // Taken from the definition's own node, as the record has no fields for the menus. Without that
  // node, no battle_menus are written.
  copy_children_named(d.node, node, "battle_menus");
  ReloadNode* lists = AppendChildNode(node, "spell_lists");
  for (std::int32_t k = 0; k < kHeroSpellLists; ++k) {
    ReloadNode* list = AppendChildInteger(lists, "list", k);
    SetChildString(list, "name", d.list_names[std::size_t(k)]);
    ReloadNode* spells = AppendChildNode(list, "spells");
    for (std::int32_t s = 0; s < kHeroSpellSlots; ++s) {
      const SpellSlot& slot = d.spell_lists[std::size_t(k)][std::size_t(s)];
      if (slot.attack <= 0) continue;
      ReloadNode* sp = AppendChildInteger(spells, "spell", s);
      SetChildInteger(sp, "attack", slot.attack - 1);
      // Undoes the reader's shift: learn 8 is written as level 7, and 0 becomes the itemlearn
      // marker.
      if (slot.learn > 0)
        SetChildInteger(sp, "learnlev", slot.learn - 1);
      else
        SetChildNull(sp, "itemlearn");
    }
    // A list of type 0 gets neither marker, which the reader takes as the default.
    if (d.list_types[std::size_t(k)] == 1) SetChildNull(list, "use_lmp");
    if (d.list_types[std::size_t(k)] == 2) SetChildNull(list, "random");
  }
  ReloadNode* elements = AppendChildNode(node, "elements");
  // Elements are written up to the count in gen 89, held to 0 to 64. With a count of 10, elements
  // 0 to 9 are considered, and a changed factor at 10 or above reads back as 1.
  std::int32_t element_count = std::clamp(gen()[89], 0, kMaxElements);
  for (std::int32_t e = 0; e < element_count; ++e) {
    // Compares to four decimals, so float noise does not count as a change: 1.00004 scales to
    // 10000.4 and is skipped, while 1.0001 scales to 10001 and is written.
    if (std::nearbyint(double(d.elements[std::size_t(e)]) * 10000) == 10000) continue;
    SetChildFloat(AppendChildInteger(elements, "element", e), "damage", d.elements[std::size_t(e)]);
  }
  if (hero_bit(d, kBitRenameOnAdd)) SetChildNull(node, "rename_on_add");
  if (hero_bit(d, kBitRenameOnStatus)) SetChildNull(node, "rename_on_status");
  if (hero_bit(d, kBitHideEmptyLists)) SetChildNull(node, "hide_empty_lists");
  ReloadNode* tags = AppendChildNode(node, "tags");
  // A tag of 0 or less is left out, and a missing tag reads back as 0.
  for (auto [tag_name, value] : {std::pair{"have_hero", d.have_hero_tag}, {"is_alive", d.is_alive_tag},
                                 {"is_leader", d.is_leader_tag}, {"is_active", d.is_active_tag}})
    if (value > 0) SetChildInteger(tags, tag_name, value);
  ReloadNode* checks = AppendChildNode(tags, "checks");
  for (std::int32_t i = 0; i < array_length(d.checks); ++i) {
    const TagRangeCheck& c = d.checks[i];
    // A kind with no text form is logged and left out, and the remaining checks are still written.
    if (c.kind != 1) {
      error_line("save_hero_as_reload: Unsupported hero tag check range kind \"" + std::to_string(c.kind) +
                 "\" for " + d.name);
      continue;
    }
    ReloadNode* r = AppendChildNode(checks, "range");
    SetChildString(r, "kind", "level");
    SetChildInteger(r, "tag", c.tag);
    SetChildInteger(r, "min", c.min);
    SetChildInteger(r, "max", c.max);
  }
  // The node is present in the output either way, empty when the definition has none to copy.
  if (d.node && HasChild(d.node, "stat_options"))
    copy_children_named(d.node, node, "stat_options");
  else
    AppendChildNode(node, "stat_options");
  ReloadNode* counters = AppendChildNode(node, "counterattacks");
  ReloadNode* nonelemental = AppendChildNode(counters, "nonelemental");
  if (d.nonelemental_counter > 0) SetChildInteger(nonelemental, "attack", d.nonelemental_counter - 1);
  ReloadNode* elemental = AppendChildNode(counters, "elemental");
  // Unlike the damage factors, counters are written for all 64 elements whatever gen 89 says,
  // leaving out those that are 0.
  for (std::int32_t e = 0; e < kMaxElements; ++e)
    if (d.elemental_counters[std::size_t(e)] > 0)
      SetChildInteger(AppendChildInteger(elemental, "element", e), "attack", d.elemental_counters[std::size_t(e)] - 1);
  ReloadNode* statdamage = AppendChildNode(counters, "statdamage");
  for (std::int32_t s = 0; s < kHeroStats; ++s)
    if (d.stat_counters[std::size_t(s)] > 0)
      SetChildInteger(AppendChildInteger(statdamage, "stat", s), "attack", d.stat_counters[std::size_t(s)] - 1);
}

HeroesReldHeld::HeroesReldHeld() { g_held.enter(); }
HeroesReldHeld::~HeroesReldHeld() { g_held.leave(); }

// Finds the hero by number in heroes.reld, using the held tree inside a HeroesReldHeld scope and a
// private parse outside one.
void load_hero_definition(HeroDefinition& d, std::int32_t hero_id) {
  const std::string path = workingdir_file("heroes.reld");
  // Owns the private parse until the function returns; freeing it then is fine because the
  // definition keeps a clone, not a pointer into this tree.
  DocPtr own;
  ReloadDocument* doc = nullptr;
  if (g_held.held()) {
    // The lambda runs on the first load of the scope or after the path changes. A missing file is
    // remembered too, as a null tree, so it is not looked for again until the tree is let go.
    doc = g_held.of(path, [&path] { return read_heroes_reld(path); }).get();
  } else {
    own = read_heroes_reld(path);
    doc = own.get();
  }
  ReloadNode* root = doc ? DocumentRoot(doc) : nullptr;
  if (ReloadNode* hero = root ? FindChildByInteger(root, hero_id, "hero") : nullptr) {
    load_hero_from_reload(d, hero, hero_id);
    return;
  }
  // Reached when there is no file, no root or no such hero. The definition has not been reset on
  // this path; the hook gets it as the caller passed it.
  g_record_hooks.load_old_hero(d, hero_id);
}

// A document made here is handed back through doc, so the caller has to free it even when the
// result is false. An existing node for the hero is rewritten in place, and otherwise a new one is
// appended with the hero's number.
bool save_hero_into_document(const HeroDefinition& d, std::int32_t hero_id, ReloadDocument*& doc) {
  if (!doc) {
    debug_at_errlvl(ErrorLevel::LogOnly, "heroes doc not found, create it");
    doc = CreateDocument();
    if (!doc) return false;
  }
  if (!DocumentRoot(doc)) SETROOTNODE(doc, CREATENODE(doc, "heroes"));
  ReloadNode* root = DocumentRoot(doc);
  ReloadNode* hero = root ? FindChildByInteger(root, hero_id, "hero") : nullptr;
  if (root && !hero) hero = AppendChildInteger(root, "hero", hero_id);
  if (!hero) return false;
  save_hero_as_reload(d, hero);
  return true;
}

void save_hero_definition(const HeroDefinition& d, std::int32_t hero_id) {
  // Dropped even while a scope is open; the next load in that scope parses the file again.
  g_held.let_go();
  g_record_hooks.save_old_hero(d, hero_id);
  std::string path = workingdir_file("heroes.reld");
  // The whole file is read so that the other heroes are written back along with this one.
  ReloadDocument* doc = LOADDOCUMENT(path, LOAD_WHOLE_TREE | LOAD_MISSING_OK);
  if (save_hero_into_document(d, hero_id, doc)) SerializeBin(path, doc);
  FreeDocument(doc);
}

ReloadDocument* hero_holding_document() {
  if (!g_holding) create_hero_holding_document();
  return g_holding;
}

// Calling it again keeps the existing document, which matters because live definitions have nodes
// in it.
void create_hero_holding_document() {
  if (g_holding) return;
  g_holding = CreateDocument();
  if (g_holding) SETROOTNODE(g_holding, CREATENODE(g_holding, ""));
}

// Belongs after the last definition has been destroyed. It frees the nodes under the root, so a
// definition still alive would be left with a node pointer to freed memory.
void report_leaked_global_nodes() {
  ReloadNode* root = g_holding ? DocumentRoot(g_holding) : nullptr;
  if (!root || ChildNodeCount(root) == 0) return;
  debug_at_errlvl(ErrorLevel::DebugLine,
                  "===WARNING: Leaked " + std::to_string(ChildNodeCount(root)) + " global reload nodes===");
  for (ReloadNode* ch = FirstChildNode(root); ch; ch = NextSiblingNode(ch))
    debug_at_errlvl(ErrorLevel::DebugLine, "node: \"" + NodeName(ch) + "\" " + NodeValueString(ch));
  FREECHILDREN(root);
}

void set_hero_record_hooks(const HeroRecordHooks& hooks) {
  HeroRecordHooks h = hooks;
  // A table that sets one hook gets the default for the other, so g_record_hooks has no null entry
  // to call.
  hooks::fill_defaults(h, kDefaultRecordHooks, &HeroRecordHooks::load_old_hero, &HeroRecordHooks::save_old_hero);
  g_record_hooks = h;
}

void reset_heroes_state() {
  g_record_hooks = kDefaultRecordHooks;
  // Open scopes stay counted, so a load inside one parses the file anew. The holding document is
  // kept, as definitions may still have nodes there.
  g_held.let_go();
}
