// RELOAD documents: creation and release, the name table with its hash,
// and the name codes loaders dispatch on.
#include <atomic>
#include <cstring>
#include <new>

#include "core/messages.h"
#include "storage/reload_internal.h"

namespace RELOAD {

// Keeps each distinct name of a document once and turns it into a small index. CreateDocument
// seeds index 0 with the empty name. ADDSTRINGTOTABLE then looks a name up through the
// open-addressed slots and, when it is absent, copies it to the arena, appends it and has
// hash_name enter it. RegisterNameCodes resolves rows to those same indexes and fills an array of
// codes, so NodeNameCode is one bounds check and one read. Names must be hashed in index order,
// and the name array can move when it grows, whereas the texts stay put.
void bug(const std::string& text) {
  debug_at_errlvl_from(reinterpret_cast<CallSite>(__builtin_return_address(0)), ErrorLevel::BugScreen, text);
}

namespace {

// Names are a few bytes, looked up for every node made: a plain loop costs
// less than the call of memchr.
std::string_view until_zero(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\0') return text.substr(0, i);
  return text;
}

// NameHash of a name without a zero byte.
std::int32_t hash_of(std::string_view text) {
  std::uint32_t hash = 0;
  // "abc" gives the units 0x6261 (25185) and 0x0063 (99), a missing last byte counting as 0: 25185
  // * 32769 + 99 = 825287364. A high byte of 0x80 or more makes the unit negative, and the sign
  // extension is part of the hash, so the casts must stay.
  for (std::size_t i = 0; i < text.size(); i += 2) {
    std::uint8_t low = static_cast<std::uint8_t>(text[i]);
    std::uint8_t high = i + 1 < text.size() ? static_cast<std::uint8_t>(text[i + 1]) : 0;
    auto unit = static_cast<std::int16_t>(low | (high << 8));
    hash = hash * 32769u + static_cast<std::uint32_t>(static_cast<std::int32_t>(unit));
  }
  return static_cast<std::int32_t>(hash);
}

// NameHash's low bits follow little more than the sum of a name's bytes:
// the slot is taken from the high bits of a multiplied copy.
std::uint32_t first_slot(std::uint32_t hash, std::uint32_t slot_count) {
  // The 32-bit product, scaled by slot_count, always lands in 0..slot_count-1. With 64 slots this
  // is its top six bits: hash 1 gives slot 39.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(hash * 0x9E3779B1u) * slot_count) >> 32);
}

// The index of the name whose NameHash is `hash`, -1 when absent.
int find_hashed(const ReloadDocument* doc, std::int32_t hash, std::string_view name) {
  if (doc->name_slot_count == 0) return -1;
  auto h = static_cast<std::uint32_t>(hash);
  std::uint32_t mask = doc->name_slot_count - 1;
  // Ends because hash_name keeps at least half of the slots empty. The wrap by mask needs a
  // power-of-two slot count.
  for (std::uint32_t i = first_slot(h, doc->name_slot_count);; i = (i + 1) & mask) {
    const NameSlot& slot = doc->name_slots[i];
    if (slot.index_plus_one == 0) return -1;
    if (slot.hash != h) continue;
    const NameEntry& e = doc->names[slot.index_plus_one - 1];
    // Different names can share a hash, so the bytes decide.
    if (e.length == name.size() && std::memcmp(e.text, name.data(), name.size()) == 0) return slot.index_plus_one - 1;
  }
}

void place_name(NameSlot* slots, std::uint32_t slot_count, std::uint32_t hash, int index) {
  // Does not look for an equal name, and needs a free slot or the probing would not end.
  std::uint32_t i = first_slot(hash, slot_count);
  while (slots[i].index_plus_one != 0) i = (i + 1) & (slot_count - 1);
  slots[i] = {hash, index + 1};
}

// Grows the code map to length entries, the new ones 0.
bool grow_code_map(ReloadDocument* doc, int length) {
  if (length <= doc->code_map_length) return true;
  // On failure the old map and its length stay valid.
  void* map = doc->arena.resize(doc->code_map, sizeof(std::int16_t) * doc->code_map_length,
                                sizeof(std::int16_t) * length);
  if (!map) return false;
  doc->code_map = static_cast<std::int16_t*>(map);
  doc->code_map_length = length;
  return true;
}

void drop_name_codes(ReloadDocument* doc) {
  doc->arena.release(doc->code_map, sizeof(std::int16_t) * doc->code_map_length);
  doc->arena.release(doc->code_bits, doc->code_bits_length);
  // With both lengths at 0, NodeNameCode answers 999999 and no table number is accepted until a
  // new group is set up.
  doc->code_map = nullptr;
  doc->code_map_length = 0;
  doc->code_bits = nullptr;
  doc->code_bits_length = 0;
}

}  // namespace

std::int32_t NameHash(std::string_view text) { return hash_of(until_zero(text)); }

// Expects a name already cut at its first zero byte; the public functions do that first.
int lookup_name(const ReloadDocument* doc, std::string_view name) { return find_hashed(doc, hash_of(name), name); }

// Enters names[index], which must already be filled in. index has to equal names_hashed: a rebuild
// covers only the entries below names_hashed, so a skipped name would be lost from the slots. On
// false the old slots are still in use.
bool hash_name(ReloadDocument* doc, int index) {
  // At most half full: 64 slots take 32 names, and the 33rd doubles them to 128.
  if (static_cast<std::uint32_t>(doc->names_hashed + 1) * 2 > doc->name_slot_count) {
    // Rebuilt in index order, which keeps the lower of two equal names first.
    std::uint32_t count = doc->name_slot_count ? doc->name_slot_count * 2 : 64;
    if (count > (1u << 26)) return false;
    // Relies on the arena handing out zeroed memory, as index_plus_one 0 marks an empty slot.
    auto* slots = static_cast<NameSlot*>(doc->arena.alloc(sizeof(NameSlot) * count));
    if (!slots) return false;
    for (int i = 0; i < doc->names_hashed; ++i) {
      const NameEntry& e = doc->names[i];
      place_name(slots, count, static_cast<std::uint32_t>(hash_of({e.text, e.length})), i);
    }
    doc->arena.release(doc->name_slots, sizeof(NameSlot) * doc->name_slot_count);
    doc->name_slots = slots;
    doc->name_slot_count = count;
  }
  const NameEntry& e = doc->names[index];
  place_name(doc->name_slots, doc->name_slot_count, static_cast<std::uint32_t>(hash_of({e.text, e.length})), index);
  doc->names_hashed = index + 1;
  return true;
}

namespace {

// The empty name as index 0 of the table and of the hash.
bool init_name_table(ReloadDocument* doc) {
  if (!doc->arena.init()) return false;
  doc->names = static_cast<NameEntry*>(doc->arena.alloc(sizeof(NameEntry)));
  auto* empty = static_cast<char*>(doc->arena.alloc(1));
  if (!doc->names || !empty) return false;
  doc->names[0] = {empty, 0};
  doc->name_count = 1;
  // Room for the empty name only, so the first real name already doubles the array.
  doc->name_capacity = 1;
  return hash_name(doc, 0);
}

}  // namespace

ReloadDocument* CreateDocument() {
  // The owning pointer frees a half-built document on the failure path.
  DocPtr doc(new (std::nothrow) ReloadDocument);
  if (!doc || !init_name_table(doc.get())) {
    bug("RELOAD.RHEAPINIT: HeapCreate failed");
    return nullptr;
  }
  static std::atomic<std::uint64_t> last_serial{0};
  // Serials start at 1, so the stamp of a null document, serial 0, matches no real one. Relaxed
  // order is enough because only uniqueness counts.
  doc->serial = last_serial.fetch_add(1, std::memory_order_relaxed) + 1;
  return doc.release();
}

void FreeDocument(ReloadDocument* doc) {
  // The arena goes with it, every node and name included, and a delayed
  // document's file.
  delete doc;
}

ReloadNode* DocumentRoot(const ReloadDocument* doc) { return doc ? doc->root : nullptr; }

DocumentStamp StampOf(const ReloadDocument* doc) { return doc ? DocumentStamp{doc->serial, doc->changes} : DocumentStamp{}; }

void SETROOTNODE(ReloadDocument* doc, ReloadNode* node) {
  if (!doc) return bug("RELOAD.SETROOTNODE: null doc");
  if (!node) return bug("RELOAD.SETROOTNODE: null node");
  // A parentless node also can't lie inside the old root's subtree, which is freed below.
  if (node->parent) return bug("RELOAD.SETROOTNODE: has parent");
  if (node->doc != doc) return bug("RELOAD.SETROOTNODE: node was created in the context of another RELOAD doc");
  // Must come before FREENODE, which would otherwise free the very node being set.
  if (doc->root == node) return;
  if (doc->root) FREENODE(doc->root);
  doc->root = node;
  note_change(doc);
}

// Returns the index of an equal name or appends a copy. A null document or failed growth gives -1,
// but an unallocated table gives 0, the index of the empty name.
int ADDSTRINGTOTABLE(std::string_view name, ReloadDocument* doc) {
  if (!doc) return -1;
  if (doc->name_capacity == 0) {
    bug("RELOAD.ADDSTRINGTOTABLE: Unallocated string table!");
    return 0;
  }
  name = until_zero(name);
  if (name.empty()) return 0;
  int index = lookup_name(doc, name);
  if (index >= 0) return index;
  if (doc->name_count >= kMaxNames) {
    bug("Error resizing string table");
    return -1;
  }
  if (doc->name_count == doc->name_capacity) {
    int capacity = doc->name_capacity * 2;
    void* grown = capacity > 0 ? doc->arena.resize(doc->names, sizeof(NameEntry) * doc->name_capacity,
                                                   sizeof(NameEntry) * capacity)
                               : nullptr;
    if (!grown) {
      bug("Error resizing string table");
      return -1;
    }
    // The array may have moved: a NameEntry reference taken before this call is no longer valid.
    doc->names = static_cast<NameEntry*>(grown);
    doc->name_capacity = capacity;
  }
  auto* text = static_cast<char*>(doc->arena.alloc(name.size() + 1));
  if (!text) {
    bug("Error resizing string table");
    return -1;
  }
  // The byte after the copy is already 0 from the arena and ends the text.
  std::memcpy(text, name.data(), name.size());
  index = doc->name_count;
  doc->names[index] = {text, static_cast<std::uint32_t>(name.size())};
  if (!hash_name(doc, index)) {
    doc->arena.release(text, name.size() + 1);
    doc->names[index] = {};
    bug("Error resizing string table");
    return -1;
  }
  // Raised only once the name is hashed, so a failure above leaves the table's contents as they
  // were.
  doc->name_count = index + 1;
  return index;
}

int FindStringInTable(std::string_view name, const ReloadDocument* doc) {
  if (!doc) return -1;
  name = until_zero(name);
  if (name.empty()) return 0;
  return lookup_name(doc, name);
}

void RegisterNameCodes(ReloadDocument* doc, std::span<const NameCodeEntry> table, int table_number,
                       int bitset_bytes, std::intptr_t group_key, int extra) {
  // Works in two stages: a changed group_key resets the bit set and map, then the table's rows are
  // written by name index. Where two tables of a group name the same child, the later code wins.
  if (!doc) return bug("RELOAD.RegisterNameCodes: null doc");
  if (extra < 0) extra = 0;
  bool made = false;
  if (!doc->has_group || doc->group_key != group_key) {
    drop_name_codes(doc);
    doc->has_group = true;
    doc->group_key = group_key;
    if (bitset_bytes > 0) {
      doc->code_bits = static_cast<std::uint8_t*>(doc->arena.alloc(bitset_bytes));
      if (doc->code_bits) doc->code_bits_length = bitset_bytes;
    }
    // With 5 names and an extra of 10 the map gets 15 entries, all 0 until a row sets them.
    if (!grow_code_map(doc, extra + doc->name_count)) return bug("RELOAD.RegisterNameCodes: out of memory");
    made = true;
  }
  // Also catches an empty bit set: its length is 0, so even table 0 is refused.
  if (table_number < 0 || table_number / 8 >= doc->code_bits_length) {
    return bug("RELOAD.RegisterNameCodes: table number " + std::to_string(table_number) + " is not in the " +
               std::to_string(doc->code_bits_length) + "-byte bit set");
  }
  // Table 10 is bit 2 of byte 1, mask 4.
  std::uint8_t mask = static_cast<std::uint8_t>(1u << (table_number % 8));
  if (doc->code_bits[table_number / 8] & mask) return;
  doc->code_bits[table_number / 8] |= mask;
  if (!made && !grow_code_map(doc, extra + doc->name_count)) return bug("RELOAD.RegisterNameCodes: out of memory");
  for (const NameCodeEntry& row : table) {
    std::string_view name = until_zero(row.name ? row.name : "");
    // Uses the precomputed hash to save work. If it does not fit the name, ADDSTRINGTOTABLE hashes
    // the text itself and still finds an existing entry.
    int index = find_hashed(doc, row.hash, name);
    if (index < 0) index = ADDSTRINGTOTABLE(name, doc);
    if (index < 0) continue;
    // extra too small for the names added: make room rather than write past the map.
    if (index >= doc->code_map_length && !grow_code_map(doc, index + 1)) continue;
    doc->code_map[index] = static_cast<std::int16_t>(row.code);
  }
}

int NodeNameCode(const ReloadNode* node) {
  if (!node) return 999999;
  const ReloadDocument* doc = node->doc;
  // The map's length decides: with 15 entries, index 14 without a code gives 0 and index 15 gives
  // 999999. A length of 0 also covers a map that was never made.
  if (node->name_index < 0 || node->name_index >= doc->code_map_length) return 999999;
  return doc->code_map[node->name_index];
}

}  // namespace RELOAD
