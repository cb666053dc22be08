// General data: the bit sets kept in gen words, values derived from gen,
// and general.reld in the working folder (root "general_data"), cached
// from first use until the game is closed.
#pragma once

#include <cstdint>
#include <string>

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD
struct SpriteTypeInfo;

// Bit 0-15 in word 101, 16-47 from word 177, 48 on from word 222.
bool read_general_bitset(std::int32_t bit);
// 15999 with general bit 32 set, else 999.
std::int32_t max_tag_number();
// gen 229 when positive, else 110 / the tick length (gen 198) rounded to
// even ties, at least 1.
std::int32_t gen_period_or_default();
std::int32_t gen_period_span();
// The highest valid set number of a sprite type: its limit word of gen
// (none for type -1) plus its offset.
std::int32_t gen_indexed_limit(const SpriteTypeInfo& entry);

// The root of general.reld, loaded or made on first use; never null.
RELOAD::ReloadNode* get_general_reld();
// The node at a path below the root (created as needed) set to 1 or 0.
void set_gen_bool(const std::string& path, bool value);
inline void get_gen_bool(const std::string& path, bool value) { set_gen_bool(path, value); }
void close_general_reld();
// Writes the cached document through ".tmp" and a rename; nothing when
// none was loaded.
void save_general_reld();
