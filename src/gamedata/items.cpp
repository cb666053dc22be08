/*
 * Reads and writes item records as word arrays and derives names, summaries and resistances from
 * them. loaditemdata brings the equipment slots into bit form on the way in, and saveitemdata
 * rebuilds the older single slot number on the way out, so the code in between can rely on the
 * bits of word 239. Names may be held in memory while an ItemNamesHeld lives, and saving an item
 * drops them. The inventory functions work apart from the records, on a save's word buffer and on
 * general word 85.
 */
#include "gamedata/items.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "core/messages.h"
#include "core/records.h"
#include "gamedata/held_reads.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

constexpr int kSlotsWord = 239;
// Set once bits 0-4 of word 239 hold the slots; without it, word 49 is still the one to go by.
constexpr int kSlotsConverted = 0x8000;

// The names ItemNamesHeld keeps, by item id, read one at a time.
HeldRead<std::unordered_map<std::int32_t, std::string>> g_held_names;

void log_item(std::int32_t id, const char* what) {
  debug_at_errlvl(ErrorLevel::DebugLine, "loaditemdata:" + std::to_string(id) + what);
}

}  // namespace

// The masks strip the sign extension, which would otherwise flood the upper half. 1.0 is
// 0x3F800000, kept as the words 0 and 16256.
float float_from_words(std::span<const int> words, std::int32_t index) {
  std::uint32_t bits = (static_cast<std::uint32_t>(words[index]) & 0xFFFF) |
                       (static_cast<std::uint32_t>(words[index + 1]) & 0xFFFF) << 16;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void float_to_words(float value, std::span<int> words, std::int32_t index) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  words[index] = static_cast<std::int16_t>(bits & 0xFFFF);
  words[index + 1] = static_cast<std::int16_t>(bits >> 16);
}

std::int32_t item_array_size() { return record_last_word(binITM) + 1; }

void loaditemdata(std::span<int> buffer, std::int32_t id) {
  std::fill(buffer.begin(), buffer.begin() + std::min<std::size_t>(buffer.size(), item_array_size()), 0);
  // A negative id would become a negative file offset below.
  if (id < 0 || id > gen()[82]) {
    log_item(id, " out of range");
    return;
  }
  if (!loadrecord_from_file(buffer, game_lump("itm"), GETBINSIZE(binITM) / 2, id, true, false)) {
    log_item(id, " loadrecord failed");
    return;
  }
  if (!(buffer[kSlotsWord] & kSlotsConverted)) {
    // Slot numbers count from 1: 3 in word 49 sets bit 2. A value outside 1-5 sets no bit.
    if (buffer[49] >= 1 && buffer[49] <= 5) buffer[kSlotsWord] |= 1 << (buffer[49] - 1);
    // The cast gives the word the sign-extended form it would have when read from the file: 0x8004
    // becomes -32764.
    buffer[kSlotsWord] = static_cast<std::int16_t>(buffer[kSlotsWord] | kSlotsConverted);
  }
}

void saveitemdata(std::span<int> buffer, std::int32_t id) {
  // Dropped before the write, so that a name held from the old record is not given out afterwards.
  g_held_names.let_go();
  // The lowest set bit wins: bits 1 and 3 give slot 2 in word 49, and no bits give 0. Without the
  // converted mark, word 49 is stored as it is. The caller's buffer is changed too.
  if (buffer[kSlotsWord] & kSlotsConverted) {
    buffer[49] = 0;
    for (int k = 0; k < 5; k++) {
      if (buffer[kSlotsWord] >> k & 1) {
        buffer[49] = k + 1;
        break;
      }
    }
  }
  storerecord_to_file(buffer, game_lump("itm"), GETBINSIZE(binITM) / 2, id);
}

void load_item_summary(ItemSummary& summary, std::int32_t id) {
  std::vector<int> w(item_array_size(), 0);
  loaditemdata(w, id);
  summary.name = int_array_string(w, 0, 8);
  summary.description = int_array_string(w, 9, 36);
  summary.stack_limit = w[210];
  summary.weapon_point_b[0] = w[80], summary.weapon_point_b[1] = w[81];
  summary.weapon_point_a[0] = w[78], summary.weapon_point_a[1] = w[79];
  summary.weapon_picture = w[52];
  summary.weapon_palette = w[53];
  for (int k = 0; k < 4; k++) summary.extra_words[k] = w[74 + k];
  for (int k = 0; k < 5; k++) summary.equip_slots[k] = w[kSlotsWord] >> k & 1;
}

std::string read_item_name(std::int32_t id) {
  const std::string path = game_lump("itm");
  if (!g_held_names.held()) return read_record_string(id, path, GETBINSIZE(binITM), 0, 8, 0, true);
  auto& names = g_held_names.of(path, [] { return std::unordered_map<std::int32_t, std::string>(); });
  auto found = names.find(id);
  // A failed read is kept as well, so its empty name is not read again while the names are held.
  if (found == names.end())
    found = names.emplace(id, read_record_string(id, path, GETBINSIZE(binITM), 0, 8, 0, true)).first;
  return found->second;
}

ItemNamesHeld::ItemNamesHeld() { g_held_names.enter(); }
ItemNamesHeld::~ItemNamesHeld() { g_held_names.leave(); }

std::string read_item_description(std::int32_t id) {
  return read_record_string(id, game_lump("itm"), GETBINSIZE(binITM), 9, 36, 0, true);
}

void load_item_elementals(std::int32_t id, std::vector<float>& resistances) {
  std::vector<int> w(item_array_size(), 0);
  loaditemdata(w, id);
  // General word 89 may hold anything a script wrote; a hero has 64.
  const std::int32_t count = std::clamp(gen()[89], 0, kMaxElements);
  resistances.assign(count, 1.0f);
  // With the bit set, each element is a float in two words from 82 on, so element 3 is in words 88
  // and 89. Otherwise the first eight elements come from bits in words 70 and 71, and later ones
  // stay at 1.0.
  const bool floats = GETFIXBIT(19);
  for (int k = 0; k < count; k++) {
    if (floats) {
      // Elements past the record's words read 0, as a short record would.
      resistances[k] = 83 + 2 * k < static_cast<int>(w.size()) ? float_from_words(w, 82 + 2 * k) : 0.0f;
    } else if (k < 8) {
      // The effects combine: with bits 0 and 8 of word 70 set, element 0 gets 2.0 * 0.12 = 0.24,
      // and bit 0 of word 71 makes it -0.24.
      float r = (w[70] >> k & 1) ? 2.0f : 1.0f;
      if (w[70] >> (k + 8) & 1) r *= 0.12f;
      if (w[71] >> k & 1) r = -r;
      resistances[k] = r;
    }
  }
}

void unpack_old_inventory(std::span<InventorySlot> slots, std::int32_t& cursor, std::span<const int> buffer) {
  auto word = [&](std::int64_t at) { return at >= 0 && at < std::int64_t(buffer.size()) ? buffer[at] : 0; };
  std::int64_t at = cursor + 3;
  for (int s = 0; s < kOldInventorySlots; s++, at++) {
    int w = word(at);
    if (s >= static_cast<int>(slots.size())) continue;
    // The low byte is the id plus one and the high byte a signed count: 0x0305 is three of item 4,
    // while 0 gives id -1, an unused slot.
    slots[s].id = (w & 0xFF) - 1;
    slots[s].num = static_cast<std::int8_t>((w >> 8) & 0xFF);
    slots[s].used = slots[s].id >= 0;
  }
  cursor += 3 + kOldInventorySlots + 38 + kOldInventorySlots * 12 + 24;
}

std::int32_t last_inventory_slot() {
  const std::int32_t v = gen()[85];
  if (v == 0) return 599;
  // In 64 bits: the word may come from a save file at either 32-bit end.
  const std::int64_t rounded = ((std::int64_t{v} + 3) / 3) * 3 - 1;
  const std::int32_t r = rounded < 0 || rounded > 599 ? 599 : std::int32_t(rounded);
  if (r != v) {
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "Invalid max inventory slot " + std::to_string(v) + ", changing to " + std::to_string(r));
    // Stored back so that the next call finds a valid value and does not report it again.
    gen()[85] = r;
  }
  return r;
}
