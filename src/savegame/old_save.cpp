/*
 * Reads the old save file, a row of fixed-size slots, each made of a record A and a record B of
 * 15000 words. old_loadgame puts one slot into the running game's state, old_get_save_slot_preview
 * fills a preview struct instead, and old_load_globals brings back a range of script globals
 * without the rest. The first word of record A is the version: 2 or 3 marks a used slot, and
 * erasing sets it to 0. Loading applies A before B, since B's positions need the offset of the map
 * named in A.
 */
#include "savegame/old_save.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/bitarray.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/records.h"
#include "core/strings.h"
#include "core/xypair.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/maplumps.h"
#include "gamedata/session.h"
#include "game/game_state.h"
#include "game/map/map_data.h"
#include "game/npcs/npc_table.h"
#include "game/party/party.h"
#include "game/party/trail.h"
#include "game/state/inventory.h"
#include "game/state/play_time.h"
#include "game/state/shop_stock.h"
#include "savegame/save_sections.h"
#include "savegame/save_slots.h"
#include "script/interpreter.h"

namespace {

constexpr int kRecordWords = 15000;
// A word is two bytes, so a record is 30000 bytes and a slot 60000: slot 3 begins at byte 180000
// and its record B at 210000.
constexpr std::int64_t kRecordBytes = 2 * kRecordWords;
constexpr std::int64_t kSlotBytes = 2 * kRecordBytes;
constexpr std::int32_t kSlots = kLastPartySlot + 1;
// Far past any file a game keeps, and low enough that no record number
// overflows.
constexpr std::int32_t kLastReadSlot = 100000;
// Stands at kPicPal in record B when the heroes' picture and palette words after it are filled in;
// without it they come from the hero definitions.
constexpr std::int32_t kPicPalMagic = 4444;
constexpr std::int32_t kLastOldGlobal = 4095;
constexpr std::int32_t kLastLowGlobal = 1024;

// Record A.
constexpr int kGold = 9;
constexpr int kGen = 34;
constexpr int kNpcs = 535;
constexpr int kTags = 2636;
constexpr int kHeroes = 2763;
constexpr int kStats = 3305;
constexpr int kSpells = 4699;
constexpr int kLevelMP = 8799;
constexpr int kExperience = 9127;
constexpr int kNames = 11259;
constexpr int kInventoryMode = 11956;
constexpr int kEquipment = 14595;
constexpr int kInventory16 = 14800;
// Record B.
constexpr std::int32_t kStockShops = 100;
constexpr int kLockBits = 5000;
constexpr int kCatHeroes = 5004;
// Globals 0 to 1024 are split, low halves here and high halves at kGlobalsHigh; from 1025 on the
// two halves lie side by side at kGlobalsExt.
constexpr int kGlobalsLow = 5013;
constexpr int kVehicle = 6038;
constexpr int kPicPal = 6060;
constexpr int kGlobalsHigh = 6513;
constexpr int kGlobalsExt = 7538;
constexpr int kInventory16Ext = 13680;

constexpr int kLastHeroWord = 35;
constexpr int kElementsWord = 89;
constexpr int kVersionWord = 95;
constexpr int kLastShopWord = 97;
constexpr int kRenameOnStatusBit = 25;
constexpr int kKeepScriptsBit = 18;
constexpr int kTagBits = 1000;
constexpr int kOnetimeBits = 1032;

using Record = std::vector<int>;

// A missing file or slot, or one cut short, reads as zeros.
Record read_record(const std::string& file, std::int32_t slot, int which) {
  // Two records a slot: record B of slot 3 is record 7. A slot out of range skips the read, and
  // its zeros then look like version 0, an empty slot.
  Record r(kRecordWords, 0);
  if (slot >= 0 && slot <= kLastReadSlot) loadrecord_from_file(r, file, kRecordWords, 2 * slot + which, false, true);
  return r;
}

// Reading past either end gives 0, so callers need not check an offset against the record's
// length.
int at(std::span<const int> record, std::int64_t i) {
  return i >= 0 && i < std::int64_t(record.size()) ? record[std::size_t(i)] : 0;
}

// One code a word; codes outside 1-255 are skipped.
std::string old_text(std::span<const int> record, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int c = at(record, first + i);
    if (c > 0 && c <= 255) text += char(c);
  }
  return text;
}

// Words can arrive sign-extended, so each half is masked first: low -1 with high 0 gives 65535,
// and -1 with -1 gives -1.
std::int32_t combine(int low, int high) {
  return std::int32_t(std::uint32_t(low & 0xFFFF) | (std::uint32_t(high & 0xFFFF) << 16));
}

void read_hero_stats(std::span<const int> a, std::int32_t slot, HeroState& hero) {
  // 28 words a slot: current stats from 0, the level at 12, maximum stats from 14 and the level
  // gain, read in read_party_a, at 26. Slot 2 starts at 3305 + 56 = 3361.
  const int base = kStats + slot * 28;
  for (int s = 0; s < kStatCount; ++s) {
    hero.stats.cur[s] = at(a, base + s);
    hero.stats.max[s] = at(a, base + 14 + s);
  }
  hero.lev = at(a, base + 12);
}

void read_picpal(std::span<const int> b, std::int32_t slot, HeroState& hero) {
  // The magic word comes first, then six words a slot, of which five are read: slot 1 starts at
  // 6060 + 1 + 6 = 6067.
  const int w = kPicPal + 1 + slot * 6;
  hero.in_battle = {at(b, w), at(b, w + 1)};
  hero.def_wep = at(b, w + 2);
  hero.walkabout = {at(b, w + 3), at(b, w + 4)};
}

void picpal_from_definition(const HeroDefinition& d, HeroState& hero) {
  hero.in_battle = {d.battle_pic, d.battle_pal};
  hero.walkabout = {d.walkabout_pic, d.walkabout_pal};
  hero.def_wep = d.default_weapon + 1;
}

// The map the save names, or 0 after the pop-up when the game has no such
// map.
std::int32_t checked_map(std::int32_t map) {
  if (map >= 0 && map <= gen()[0]) return map;
  debug_and_notify("This save file is corrupt: it is saved on nonexistent map " + std::to_string(map));
  return 0;
}

void copy_gen_words(std::span<const int> a) {
  auto copy = [&](int first, int last) {
    // Both ends are included. General words outside the ranges below are left as they are.
    for (int i = first; i <= last; ++i) gen()[i] = at(a, kGen + i);
  };
  copy(44, 54);
  copy(58, 58);
  copy(60, 76);
  copy(85, 85);
  // With this bit set the game keeps its own words 42 and 57 instead of taking the save's.
  if (!read_general_bitset(kKeepScriptsBit)) {
    copy(42, 42);
    copy(57, 57);
  }
}

// Tags 0 and 1 keep their fixed meanings (0 the default, 1 never on), as a
// load of a save document leaves them.
void read_tag_bits(std::span<const int> a) {
  // Bits count from the lowest of each word: bit 1000, the first one-time bit, is bit 8 of word
  // 62.
  auto bit = [&](int n) { return (at(a, kTags + n / 16) >> (n % 16)) & 1; };
  for (int n = 2; n < kTagBits; ++n) setbit(tags(), 0, n, bit(n));
  for (int n = 0; n < kOnetimeBits; ++n) setbit(onetime(), 0, n, bit(kTagBits + n));
}

// Heroes are added to their slots before the saved values are written, so that what addhero sets
// up does not replace those values. Ids in the file are one higher, 0 being an empty slot.
void read_party_a(std::span<const int> a) {
  for (std::int32_t slot = 0; slot < kSlots; ++slot) {
    const int id = at(a, kHeroes + slot);
    if (id > 0) addhero(id - 1, slot, -1, false, true);
  }
  for (std::int32_t slot = 0; slot < kSlots; ++slot) {
    HeroState& hero = party()[slot];
    read_hero_stats(a, slot, hero);
    hero.lev_gain = at(a, kStats + slot * 28 + 26);
    // A list takes 25 words, of which 24 are read, and a slot 100: list 2 of slot 1 starts at 4699
    // + 100 + 50 = 4849.
    for (int list = 0; list < 4; ++list)
      for (int e = 0; e < 24; ++e) hero.spell_lists[list][e] = at(a, kSpells + slot * 100 + list * 25 + e);
    for (int lev = 0; lev < 8; ++lev) hero.level_mp[lev] = at(a, kLevelMP + slot * 8 + lev);
    hero.exp = parse_int_or_default(old_text(a, kExperience + slot * 52, 26), 0, false);
    hero.exp_next = parse_int_or_default(old_text(a, kExperience + slot * 52 + 26, 26), 0, false);
    hero.name = old_text(a, kNames + slot * 17, 17);
  }
}

void read_inventory_8bit(std::span<const int> a) {
  std::int32_t position = kInventoryMode;
  unpack_old_inventory(inventory().items(), position, a);
  // A negative count from the file would be a used stack of fewer than no
  // items: such a slot is empty.
  for (int s = 0; s < kOldInventorySlots && s < inventory().count(); ++s) {
    InventorySlot& slot = inventory().items()[std::size_t(s)];
    if (slot.used && slot.num < 0) {
      slot.used = false;
      slot.num = 0;
    }
  }
}

void read_vehicle(std::span<const int> b) {
  VehicleState& v = vehicle_state();
  v.active = at(b, kVehicle) != 0;
  v.npc = at(b, kVehicle + 5);
  // One bit a phase, from mounting at 1 to ahead at 32: 33 means mounting and ahead.
  const int bits = at(b, kVehicle + 6);
  v.mounting = bits & 1;
  v.rising = bits & 2;
  v.falling = bits & 4;
  v.init_dismount = bits & 8;
  v.trigger_cleanup = bits & 16;
  v.ahead = bits & 32;
  v.old_speed = at(b, kVehicle + 7);
  v.definition[8] = at(b, kVehicle + 8);
  v.definition[9] = at(b, kVehicle + 9) & 0x1FF;
  for (int w = 11; w <= 21; ++w) v.definition[std::size_t(w)] = at(b, kVehicle + w);
  // The id is found again from the NPC ridden when the game goes on.
  v.id = -1;
}

void read_globals_b(std::span<const int> b) {
  for (int n = 0; n <= kLastLowGlobal; ++n)
    set_script_global(n, combine(at(b, kGlobalsLow + n), at(b, kGlobalsHigh + n)));
  for (int n = kLastLowGlobal + 1; n <= kLastOldGlobal; ++n) {
    const int w = kGlobalsExt + 2 * (n - kLastLowGlobal - 1);
    set_script_global(n, combine(at(b, w), at(b, w + 1)));
  }
}

void read_record_b(std::span<const int> b, XYPair offset, bool& magic) {
  // Fifty words a shop whether or not the game has that shop.
  for (std::int32_t shop = 0; shop < kStockShops; ++shop) {
    if (shop > gen()[kLastShopWord]) continue;
    for (std::int32_t thing = 0; thing < kShopStockSlots; ++thing)
      if (ShopStockEntry* e = shop_stock_entry(shop, thing)) e->stock = at(b, shop * kShopStockSlots + thing);
  }
  for (std::int32_t slot = 0; slot < kSlots; ++slot)
    party()[slot].locked = (at(b, kLockBits + slot / 16) >> (slot % 16)) & 1 ? -1 : 0;
  // The leader, rank 0, comes from record A. The others take three words a rank, and the map's
  // offset in tiles is added at 20 pixels a tile, as for the leader.
  for (int rank = 1; rank <= 3; ++rank) {
    const int w = kCatHeroes + (rank - 1) * 3;
    TrailPoint& p = hero_trail_pos(rank);
    p.x = at(b, w) + 20 * offset.x;
    p.y = at(b, w + 1) + 20 * offset.y;
    p.dir = at(b, w + 2);
  }
  read_vehicle(b);
  magic = at(b, kPicPal) == kPicPalMagic;
  if (magic)
    for (std::int32_t slot = 0; slot < kSlots; ++slot) read_picpal(b, slot, party()[slot]);
  read_globals_b(b);
}

// Fills in from the definitions what is not taken from the save, so the party's ids must be in
// place; magic tells whether read_record_b already found pictures and palettes.
void finish_heroes(bool magic) {
  HeroDefinition definition;
  // The count comes from the general data; the clamp keeps the loop below within kMaxElements.
  const int elements = std::clamp(gen()[kElementsWord], 0, kMaxElements);
  for (std::int32_t slot = 0; slot < kSlots; ++slot) {
    HeroState& hero = party()[slot];
    if (hero.id < 0) continue;
    load_hero_definition(definition, hero.id);
    hero.rename_on_status = hero_bit(definition, kRenameOnStatusBit) ? -1 : 0;
    if (!magic) picpal_from_definition(definition, hero);
    for (int e = 0; e < elements; ++e) hero.elements[std::size_t(e)] = definition.elements[std::size_t(e)];
    hero.hand = {definition.hand_a, definition.hand_b};
    hero.hand_set_by_script = -1;
  }
  for (std::int32_t slot = 0; slot < kSlots; ++slot) compute_hero_base_stats(slot);
}

// n words from byte offset on, sign-extended; bytes past the end read 0.
std::vector<int> read_words_at(int fnum, std::int64_t offset, std::int32_t n) {
  // Filled with zeros first, so a failed seek or a short read leaves 0 for the missing words. A
  // word has its low byte first, and the bytes FF FF give -1.
  std::vector<std::uint8_t> bytes(std::size_t(std::max(n, 0)) * 2, 0);
  if (!bytes.empty() && file_seek(fnum, offset)) file_read(fnum, bytes.data(), bytes.size());
  std::vector<int> words(bytes.size() / 2);
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return words;
}

}  // namespace

// The list is stored by column: the x of every instance, then every y, and so on through seven
// columns. With a count of 300, the y of instance 5 is at position + 305. Instances past the
// table's size are dropped, but position still moves on by the full count, so the caller finds
// what follows the list.
void unpack_old_npc_list(NPCInstances& npcs, std::int32_t& position, std::span<const int> record, std::int32_t count,
                         std::int32_t offset_x, std::int32_t offset_y) {
  free_npc_instances();
  count = std::max(count, 0);
  const std::int32_t kept = std::min<std::int32_t>(count, std::int32_t(npcs.size()));
  for (std::int32_t i = 0; i < kept; ++i) {
    auto column = [&](int c) { return at(record, std::int64_t(position) + std::int64_t(c) * count + i); };
    NPCInstance& n = npcs[std::size_t(i)];
    n.x = column(0) + 20 * offset_x;
    n.y = column(1) + 20 * offset_y;
    n.id = column(2);
    n.d = column(3);
    n.fr = column(4);
    n.xgo = column(5);
    n.ygo = column(6);
  }
  position += 7 * count;
}

void unpack_old_inventory_16bit(std::span<InventorySlot> inventory, std::int32_t& position,
                                std::span<const int> record, std::int32_t first, std::int32_t last) {
  for (std::int32_t s = first; s <= last; ++s, position += 2) {
    // The loop's step still moves position, so a slot outside the inventory does not shift the
    // ones after it.
    if (s < 0 || s >= std::int32_t(inventory.size())) continue;
    const int item = at(record, position);
    const int count = at(record, std::int64_t(position) + 1);
    InventorySlot& slot = inventory[std::size_t(s)];
    slot.used = count > 0;
    slot.id = item;
    slot.num = std::max(count, 0);
  }
}

// Answers an empty text on success, else the reason. Both early returns come before the first
// change to the game's state, so a refused slot leaves it as it was.
std::string old_loadgame(const std::string& file, std::int32_t slot) {
  const Record a = read_record(file, slot, 0);
  const int version = a[0];
  if (version == 0) return "Save slot is empty";
  if (version < 2 || version > 3) return "Unsupported or corrupt (SAV version " + std::to_string(version) + ")";
  debug_at_errlvl(ErrorLevel::DebugLine, "loading from slot " + std::to_string(slot) + " of old " + file);

  // The map comes first: its offset moves the leader, the NPCs and the followers.
  current_map() = checked_map(a[1]);
  const XYPair offset = load_map_gmap_pair(current_map());
  TrailPoint& leader = hero_trail_pos(0);
  leader.x = a[2] + 20 * offset.x;
  leader.y = a[3] + 20 * offset.y;
  leader.dir = a[4];
  play_state().random_battle_countdown = a[5];
  play_state().camera_pos = {a[7], a[8]};
  play_state().money = parse_int_or_default(old_text(a, kGold, 25), 0, false);
  copy_gen_words(a);
  std::int32_t position = kNpcs;
  unpack_old_npc_list(npc_instances(), position, a, kMapNPCInstances, offset.x, offset.y);
  read_tag_bits(a);
  read_party_a(a);
  // 0 is the packed form, read from record A alone; 1 is the 16-bit form, split between A and B.
  // With another mode no inventory is read.
  const int mode = a[kInventoryMode];
  if (mode == 0) read_inventory_8bit(a);
  // Stored one higher than the item id, so 0 becomes -1, nothing worn.
  for (std::int32_t s = 0; s < kSlots; ++s)
    for (int e = 0; e < 5; ++e) party()[s].equipment[std::size_t(e)] = a[std::size_t(kEquipment + s * 5 + e)] - 1;
  position = kInventory16;
  if (mode == 1) unpack_old_inventory_16bit(inventory().items(), position, a, 0, 99);

  const Record b = read_record(file, slot, 1);
  bool magic = false;
  read_record_b(b, offset, magic);
  position = kInventory16Ext;
  if (mode == 1) unpack_old_inventory_16bit(inventory().items(), position, b, 100, kLastInventorySlot);
  for (std::int32_t s = 0; s <= kLastInventorySlot; ++s) update_inventory_caption(s);
  if (version == 2) gen()[kVersionWord] = 3;
  finish_heroes(magic);
  return "";
}

// Takes the active slots' stats, ids and pictures, with the name and level of the first filled
// slot among them. A slot of another version returns with the preview just reset.
void old_get_save_slot_preview(const std::string& file, std::int32_t slot, SaveSlotPreview& preview) {
  preview = SaveSlotPreview{};
  const Record a = read_record(file, slot, 0);
  if (a[0] != 2 && a[0] != 3) return;
  preview.valid = true;
  preview.map = a[1];
  bool leader = false;
  for (std::int32_t s = 0; s < kActivePartySlots; ++s) {
    read_hero_stats(a, s, preview.heroes[std::size_t(s)]);
    preview.hero_ids[std::size_t(s)] = a[std::size_t(kHeroes + s)];
    if (leader || preview.hero_ids[std::size_t(s)] <= 0) continue;
    leader = true;
    for (int i = 0; i < 16; ++i) {
      const int c = a[std::size_t(kNames + s * 17 + i)];
      if (c >= 1 && c <= 254) preview.leader_name += char(c);
    }
    preview.leader_level = preview.heroes[std::size_t(s)].lev;
  }
  preview.play_time = playtime_text(a[kGen + 51], a[kGen + 52], a[kGen + 53]);

  const Record b = read_record(file, slot, 1);
  if (b[kPicPal] == kPicPalMagic) {
    for (std::int32_t s = 0; s < kActivePartySlots; ++s) read_picpal(b, s, preview.heroes[std::size_t(s)]);
    return;
  }
  HeroDefinition definition;
  for (std::int32_t s = 0; s < kActivePartySlots; ++s) {
    const std::int32_t id = preview.hero_ids[std::size_t(s)] - 1;
    // Ids are one higher in the file; an empty slot, or a hero past the game's last one, has no
    // definition to load.
    if (id < 0 || id > gen()[kLastHeroWord]) continue;
    load_hero_definition(definition, id);
    picpal_from_definition(definition, preview.heroes[std::size_t(s)]);
  }
}

// Reads globals first to last, cut to 0 to 4095, straight from record B. For 1020 to 1030 the
// split part gives five, up to 1024, and the paired part six, from twelve words. When the file
// can't be opened the globals stay as they are.
void old_load_globals(const std::string& file, std::int32_t slot, std::int32_t first, std::int32_t last) {
  last = std::min(last, kLastOldGlobal);
  first = std::max(first, 0);
  if (slot < 0 || first > last || !is_file(file)) return;
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile held(fnum);
  const std::int64_t b = std::int64_t(slot) * kSlotBytes + kRecordBytes;
  if (first <= kLastLowGlobal) {
    const std::int32_t n = std::min(kLastLowGlobal, last) - first + 1;
    const std::vector<int> low = read_words_at(fnum, b + 2 * (kGlobalsLow + first), n);
    const std::vector<int> high = read_words_at(fnum, b + 2 * (kGlobalsHigh + first), n);
    for (std::int32_t i = 0; i < n; ++i)
      set_script_global(first + i, combine(low[std::size_t(i)], high[std::size_t(i)]));
  }
  if (last > kLastLowGlobal) {
    const std::int32_t lo = std::max(kLastLowGlobal + 1, first);
    const std::vector<int> w =
        read_words_at(fnum, b + 2 * (kGlobalsExt + 2 * (lo - kLastLowGlobal - 1)), (last - lo) * 2 + 2);
    for (std::int32_t n = lo; n <= last; ++n)
      set_script_global(n, combine(w[std::size_t(2 * (n - lo))], w[std::size_t(2 * (n - lo) + 1)]));
  }
}

bool old_save_slot_used(const std::string& file, std::int32_t slot) {
  if (slot < 0 || !is_file(file)) return false;
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  // Past the end of the file the word reads 0, so a slot the file does not reach counts as unused.
  const int version = read_words_at(fnum, std::int64_t(slot) * kSlotBytes, 1)[0];
  return version == 2 || version == 3;
}

// Clears the version word and leaves the rest of the slot in place, which is enough for it to
// count as empty.
void old_erase_save_slot(const std::string& file, std::int32_t slot) {
  if (slot < 0 || !is_file(file) || !fileisreadable(file)) return;
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) return;
  const std::int64_t where = std::int64_t(slot) * kSlotBytes;
  // Only a version word wholly inside the file is cleared: the file never
  // grows.
  if (where + 2 <= file_length(fnum) && file_seek(fnum, where)) {
    const std::uint8_t zero[2] = {0, 0};
    if (file_write(fnum, zero, 2) != 0)
      debug_at_errlvl(ErrorLevel::DebugLine, "old_erase_save_slot: couldn't write " + file);
  }
  // Closed by hand, not through OpenedFile, so that a failing close can be logged.
  if (file_close(fnum) != 0) debug_at_errlvl(ErrorLevel::DebugLine, "old_erase_save_slot: couldn't close " + file);
}

std::string old_loadgame(std::int32_t slot) { return old_loadgame(old_save_file(), slot); }
void old_get_save_slot_preview(std::int32_t slot, SaveSlotPreview& preview) {
  old_get_save_slot_preview(old_save_file(), slot, preview);
}
void old_load_globals(std::int32_t slot, std::int32_t first, std::int32_t last) {
  old_load_globals(old_save_file(), slot, first, last);
}
bool old_save_slot_used(std::int32_t slot) { return old_save_slot_used(old_save_file(), slot); }
void old_erase_save_slot(std::int32_t slot) { old_erase_save_slot(old_save_file(), slot); }

void reset_old_save_state() {}
