// The old fixed-size hero records of <archinym>.dt0, which games of older
// editors keep instead of heroes.reld.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HeroDefinition;

// Record hero_id (0 to gen word 35) into a fresh definition; the defaults
// when the lump is missing or the id out of range (reported).
void load_hero_from_old_dt0(const std::string& filename, HeroDefinition& definition, std::int32_t hero_id);
// Writes the definition over record hero_id; the rest of the lump is kept.
void save_hero_to_old_dt0(const std::string& filename, const HeroDefinition& definition, std::int32_t hero_id);
// The same bytes placed into a whole image of the lump, grown with zeros as
// the file would be, for a caller that replaces the lump only whole.
// elementals_fixed stands for fix bit 15 as the caller will leave it.
void put_hero_to_old_dt0(std::vector<std::uint8_t>& lump, const HeroDefinition& definition, std::int32_t hero_id,
                         bool elementals_fixed);
// A length word and n character words at the file's position; the
// position always moves past all n + 1 words.
std::string read_word_string(int fnum, std::int32_t n);
// Makes the hero definitions fall back on these records.
void install_old_hero_records();
