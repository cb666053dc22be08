/*
 * Converts a hero definition to and from a fixed-size binary record, with words running from the
 * record's start and element floats from byte 602. Loading walks the words through WordReader.
 * Saving builds the same sequence in old_record_bytes, then either writes it into the lump file or
 * places it into an image held in memory. Apart from the elements no field has an offset of its
 * own, so the reader and the writer must name the fields in the same order.
 * install_old_hero_records hands the load and save pair to the hero definition code.
 */
#include "gamedata/heroes_old.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "core/filelayer.h"
#include "core/messages.h"
#include "gamedata/heroes.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

constexpr std::int32_t kFixHeroElementals = 15;
constexpr std::int64_t kElementsOffset = 602;

// Reads successive words of a record held in memory.
struct WordReader {
  const std::vector<std::int16_t>& words;
  std::size_t at = 0;
  // Past the end it yields 0 but still advances, so a short record reads as if padded with zeros.
  std::int32_t next() { return at < words.size() ? words[at++] : (at++, 0); }
  // Consumes n character words whatever the length word says, which keeps the next field aligned;
  // a length above n gives just n characters.
  std::string text(std::int32_t n) {
    std::int32_t length = next();
    std::string s;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t w = next();
      if (i < length) s += char(w & 0xFF);
    }
    return s;
  }
};

// Writes n + 1 words for a text of any length: "Bob" with n = 16 becomes 3, three characters and
// 13 zeros. Longer text is cut at n. The cast to an unsigned byte keeps characters above 127 from
// turning into negative words.
void put_text(std::vector<std::uint8_t>& out, const std::string& text, std::int32_t n) {
  std::int32_t length = std::min<std::int32_t>(std::int32_t(text.size()), n);
  append_word(out, length);
  for (std::int32_t i = 0; i < n; ++i) append_word(out, i < length ? std::uint8_t(text[std::size_t(i)]) : 0);
}

void load_old(HeroDefinition& d, std::int32_t hero_id) { load_hero_from_old_dt0(game_lump("dt0"), d, hero_id); }
void save_old(const HeroDefinition& d, std::int32_t hero_id) { save_hero_to_old_dt0(game_lump("dt0"), d, hero_id); }

// Word 89 is clamped because it sizes a buffer and bounds the index into the elements array.
std::int32_t element_count() { return std::clamp(gen()[89], 0, kMaxElements); }

}  // namespace

std::string read_word_string(int fnum, std::int32_t n) {
  // A negative n counts as 0: the length word is still read and passed, and the text is empty.
  std::vector<std::int16_t> words = read_words_at(fnum, file_tell(fnum), std::size_t(std::max(n, 0)) + 1);
  file_seek(fnum, file_tell(fnum) + 2 * (std::int64_t(std::max(n, 0)) + 1));
  return WordReader{words}.text(n);
}

void load_hero_from_old_dt0(const std::string& filename, HeroDefinition& d, std::int32_t hero_id) {
  // Rebuilding the object in place drops whatever the caller had in it, so the early returns below
  // leave plain defaults and not a mix of two heroes.
  d.~HeroDefinition();
  new (&d) HeroDefinition(hero_id);
  if (hero_id < 0 || hero_id > gen()[35]) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "load_hero_from_old_dt0: out of bounds record " + std::to_string(hero_id));
    return;
  }
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  const std::int64_t base = std::int64_t(hero_id) * GETBINSIZE(binDT0);
  // 301 words are 602 bytes, which ends exactly where the elements begin.
  std::vector<std::int16_t> words = read_words_at(fnum, base, 301);
  WordReader r{words};
  d.name = r.text(16);
  d.battle_pic = r.next(), d.battle_pal = r.next();
  d.walkabout_pic = r.next(), d.walkabout_pal = r.next();
  d.default_level = r.next();
  d.default_weapon = r.next();
  for (std::int32_t s = 0; s < kHeroStats; ++s) {
    d.stats_at_zero[std::size_t(s)] = r.next();
    d.stats_at_max[std::size_t(s)] = r.next();
  }
  for (auto& list : d.spell_lists)
    for (SpellSlot& slot : list) slot.attack = r.next(), slot.learn = r.next();
  d.portrait_pic = r.next();
  for (std::int32_t& b : d.bits) b = r.next();
  for (std::string& name : d.list_names) name = r.text(10);
  d.portrait_pal = r.next();
  for (std::int32_t& t : d.list_types) t = r.next();
  d.have_hero_tag = r.next(), d.is_alive_tag = r.next(), d.is_leader_tag = r.next(), d.is_active_tag = r.next();
  d.maxlen = r.next();
  // Braces evaluate their items left to right, so x is read before y; the arguments of an ordinary
  // call would have no such order.
  d.hand_a = {r.next(), r.next()};
  d.hand_b = {r.next(), r.next()};
  std::vector<std::uint8_t> bytes(std::size_t(element_count()) * 4, 0);
  std::size_t got = file_seek(fnum, base + kElementsOffset) ? file_read(fnum, bytes.data(), bytes.size()) : 0;
  // An element is taken when its four bytes were all read. With 10 bytes read, elements 0 and 1
  // are set and the others keep their defaults.
  for (std::size_t e = 0; e < std::size_t(element_count()) && 4 * e + 4 <= got; ++e) {
    std::uint32_t v = std::uint32_t(bytes[4 * e]) | std::uint32_t(bytes[4 * e + 1]) << 8 |
                      std::uint32_t(bytes[4 * e + 2]) << 16 | std::uint32_t(bytes[4 * e + 3]) << 24;
    d.elements[e] = std::bit_cast<float>(v);
  }
}

namespace {

// The record as save_hero_to_old_dt0 writes it: the words from the record's
// start and the elements from byte 602.
struct OldRecordBytes {
  std::vector<std::uint8_t> words, elements;
};

// Must mirror the reading order of load_hero_from_old_dt0 word for word; a field added to one side
// alone shifts everything after it.
OldRecordBytes old_record_bytes(const HeroDefinition& d, bool elementals_fixed) {
  OldRecordBytes r;
  std::vector<std::uint8_t>& out = r.words;
  put_text(out, d.name, 16);
  for (std::int32_t v : {d.battle_pic, d.battle_pal, d.walkabout_pic, d.walkabout_pal, d.default_level, d.default_weapon})
    append_word(out, v);
  for (std::int32_t s = 0; s < kHeroStats; ++s) {
    append_word(out, d.stats_at_zero[std::size_t(s)]);
    append_word(out, d.stats_at_max[std::size_t(s)]);
  }
  for (const auto& list : d.spell_lists)
    for (const SpellSlot& slot : list) append_word(out, slot.attack), append_word(out, slot.learn);
  append_word(out, d.portrait_pic);
  for (std::int32_t b : d.bits) append_word(out, b);
  for (const std::string& name : d.list_names) put_text(out, name, 10);
  append_word(out, d.portrait_pal);
  for (std::int32_t t : d.list_types) append_word(out, t);
  for (std::int32_t v : {d.have_hero_tag, d.is_alive_tag, d.is_leader_tag, d.is_active_tag, d.maxlen, d.hand_a.x,
                         d.hand_a.y, d.hand_b.x, d.hand_b.y})
    append_word(out, v);
  // This reports and carries on: the bytes are still built and the caller still writes them.
  if (!elementals_fixed) report_engine_bug("possible corruption: tried to save hero data with fixHeroElementals=0");
  // Writes the full kMaxElements floats, with 1.0 beyond the game's element count, so no stale
  // bytes remain in that part of the record.
  for (std::int32_t e = 0; e < kMaxElements; ++e) {
    std::uint32_t v = std::bit_cast<std::uint32_t>(e < element_count() ? d.elements[std::size_t(e)] : 1.0f);
    for (int k = 0; k < 4; ++k) r.elements.push_back(std::uint8_t(v >> (8 * k)));
  }
  return r;
}

// Overwrites in place and grows the image just when the bytes reach past its end; bytes outside
// the range stay as they were.
void place(std::vector<std::uint8_t>& lump, std::size_t at, const std::vector<std::uint8_t>& bytes) {
  if (lump.size() < at + bytes.size()) lump.resize(at + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), lump.begin() + std::ptrdiff_t(at));
}

}  // namespace

void save_hero_to_old_dt0(const std::string& filename, const HeroDefinition& d, std::int32_t hero_id) {
  if (hero_id < 0) return;
  OldRecordBytes r = old_record_bytes(d, GETFIXBIT(kFixHeroElementals));
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) return;
  const std::int64_t base = std::int64_t(hero_id) * GETBINSIZE(binDT0);
  if (file_seek(fnum, base)) file_write(fnum, r.words.data(), r.words.size());
  if (file_seek(fnum, base + kElementsOffset)) file_write(fnum, r.elements.data(), r.elements.size());
  file_close(fnum);
}

void put_hero_to_old_dt0(std::vector<std::uint8_t>& lump, const HeroDefinition& d, std::int32_t hero_id,
                         bool elementals_fixed) {
  if (hero_id < 0) return;
  OldRecordBytes r = old_record_bytes(d, elementals_fixed);
  // A negative record size would wrap to a huge offset once unsigned, so it is raised to 0 first.
  const std::size_t base = std::size_t(hero_id) * std::size_t(std::max(0, GETBINSIZE(binDT0)));
  place(lump, base, r.words);
  place(lump, base + std::size_t(kElementsOffset), r.elements);
}

void install_old_hero_records() {
  set_hero_record_hooks(HeroRecordHooks{.load_old_hero = load_old, .save_old_hero = save_old});
}
