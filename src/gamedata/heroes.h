// Hero definitions: the record built whenever the game needs what its data
// says about a hero, its defaults and default battle menus, and the
// "hero" node of heroes.reld with its reader and writer. Each definition
// keeps a copy of its hero's node in one document held for the whole run,
// so the parts this record does not decode outlive heroes.reld.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/array.h"
#include "core/xypair.h"

namespace RELOAD {
struct ReloadNode;
struct ReloadDocument;
}  // namespace RELOAD

constexpr std::int32_t kHeroStats = 12;
constexpr std::int32_t kHeroSpellLists = 4;
constexpr std::int32_t kHeroSpellSlots = 24;
constexpr std::int32_t kMaxElements = 64;

struct TagRangeCheck {
  std::int32_t kind = 0;  // 1: a check on the hero's level
  std::int32_t tag = 0;
  std::int32_t min = 0;
  std::int32_t max = 0;
};
// The element type "TagRangeCheck": records compared byte by byte.
extern const TypeTable type_table_TagRangeCheck;

struct SpellSlot {
  std::int32_t attack = 0;  // attack + 1; 0 empty
  std::int32_t learn = 0;   // level + 1; 0 learned from an item
};

struct HeroDefinition {
  explicit HeroDefinition(std::int32_t hero_id = -1);
  ~HeroDefinition();
  HeroDefinition(const HeroDefinition&) = delete;
  HeroDefinition& operator=(const HeroDefinition&) = delete;

  std::string name;
  std::int32_t battle_pic = 0, battle_pal = -1;
  std::int32_t walkabout_pic = 0, walkabout_pal = -1;
  std::int32_t portrait_pic = 0, portrait_pal = -1;
  std::int32_t default_level = 0;
  double exp_mult = 0.2;
  std::int32_t default_weapon = 0;
  std::array<std::int32_t, kHeroStats> stats_at_zero{};
  std::array<std::int32_t, kHeroStats> stats_at_max{};
  std::array<std::array<SpellSlot, kHeroSpellSlots>, kHeroSpellLists> spell_lists{};
  std::array<float, kMaxElements> elements{};
  std::array<std::int32_t, kMaxElements> elemental_counters{};
  std::int32_t nonelemental_counter = 0;
  std::array<std::int32_t, kHeroStats> stat_counters{};
  std::array<std::int32_t, 3> bits{};  // bit n in word n / 16
  std::array<std::string, kHeroSpellLists> list_names;
  std::array<std::int32_t, kHeroSpellLists> list_types{};  // 1 level-MP, 2 random
  std::int32_t have_hero_tag = 0, is_alive_tag = 0, is_leader_tag = 0, is_active_tag = 0;
  // A "TagRangeCheck" vector, empty when made.
  TagRangeCheck* checks = nullptr;
  std::int32_t maxlen = 0;
  XYPair hand_a{0, 0}, hand_b{0, 0};
  // This hero's node in the holding document.
  RELOAD::ReloadNode* node = nullptr;
};

bool hero_bit(const HeroDefinition& definition, std::int32_t bit);
// The four status tags in field order: have_hero, is_alive, is_leader,
// is_active (for the hero tag table).
void copy_hero_tag_numbers(std::array<std::int32_t, 4>& tags, const HeroDefinition& definition);
void set_hero_bit(HeroDefinition& definition, std::int32_t bit, bool value);

// From heroes.reld when it has the hero, else from the old record lump.
void load_hero_definition(HeroDefinition& definition, std::int32_t hero_id);
// While one lives, load_hero_definition parses heroes.reld once and takes
// every hero from that tree, where it would read the whole file again for
// each hero (a saved party of 41 heroes). save_hero_definition lets the
// tree go, so a hero written meanwhile is read as written.
class HeroesReldHeld {
 public:
  HeroesReldHeld();
  ~HeroesReldHeld();
  HeroesReldHeld(const HeroesReldHeld&) = delete;
  HeroesReldHeld& operator=(const HeroesReldHeld&) = delete;
};
void load_hero_from_reload(HeroDefinition& definition, RELOAD::ReloadNode* node, std::int32_t hero_id);
void save_hero_as_reload(const HeroDefinition& definition, RELOAD::ReloadNode* node);
void save_hero_definition(const HeroDefinition& definition, std::int32_t hero_id);
// save_hero_definition's heroes.reld half, on a document the caller holds
// and saves (made, with its log line, when null); false when no node could
// be written.
bool save_hero_into_document(const HeroDefinition& definition, std::int32_t hero_id, RELOAD::ReloadDocument*& doc);
void default_hero_battle_menus(HeroDefinition& definition, std::int32_t hero_id);

void ReadStatsNode(RELOAD::ReloadNode* node, std::array<std::int32_t, kHeroStats>& stats);
void WriteStatsNode(RELOAD::ReloadNode* parent, const std::string& name,
                    const std::array<std::int32_t, kHeroStats>& stats);
void WriteXYNode(RELOAD::ReloadNode* parent, const std::string& name, XYPair point);

// The document that holds every definition's node (an unnamed root);
// made on first use or by the core's start-up slot.
RELOAD::ReloadDocument* hero_holding_document();
void create_hero_holding_document();
// Logs the nodes still under the holding root (definitions never
// destroyed) and frees them; the document stays.
void report_leaked_global_nodes();

// The old hero records, read and written by the record lump's module.
struct HeroRecordHooks {
  // Record hero_id of the old lump into a definition. Default: leaves the
  // defaults.
  void (*load_old_hero)(HeroDefinition& definition, std::int32_t hero_id) = nullptr;
  // Default: writes nothing.
  void (*save_old_hero)(const HeroDefinition& definition, std::int32_t hero_id) = nullptr;
};
void set_hero_record_hooks(const HeroRecordHooks& hooks);
void reset_heroes_state();
