// Format-version steps: each turns the data of one old version into the
// next and raises genVersion. Each writes its lumps whole and commits them
// before its version reaches .gen, so a step cut short runs again.
#include <algorithm>
#include <vector>

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/textbox.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/text/default_font.h"

namespace upgrade_detail {
namespace {

// Carries a game through format versions 0 to 6 and then sets the version word to 21.
// upgrade_format_versions compares gen()[95] with each step in turn, and each step sets the number
// that the next one looks for. The steps load a lump as bytes, change it as 16-bit words through
// the record helpers, and store it whole with put_lump. Last record numbers come from general data
// words, so these must be sensible before the steps run. upgrade_from_1997 stands apart from that
// chain and builds the map lump from general data.
constexpr std::int32_t kMapNPCs = 300;
constexpr std::int64_t kNPCHeaderBytes = 7;
// Width and height are read at bytes 7 and 9 of this header, and the tiles follow from byte 11.
constexpr std::int64_t kTilemapHeader = 11;

// Record `record` of words_per_record words from a lump image, missing
// words 0.
std::vector<int> read_record(const Bytes& bytes, std::int32_t words_per_record, std::int64_t record,
                             std::size_t buffer_words = 0) {
  // binsize.bin may hold any word: a record of no words reads nothing.
  words_per_record = std::max(words_per_record, 0);
  // buffer_words lets a caller index fixed positions even when the stored record is shorter; the
  // extra words are 0.
  std::vector<int> words(std::max<std::size_t>(std::size_t(words_per_record), buffer_words), 0);
  for (std::int32_t w = 0; w < words_per_record; w++) words[std::size_t(w)] = word_at(bytes, record * words_per_record + w);
  return words;
}

// Always writes a full record: words the vector lacks become 0, and words beyond the record size
// are dropped.
void write_record(Bytes& bytes, std::int32_t words_per_record, std::int64_t record, const std::vector<int>& words) {
  if (words_per_record <= 0) return;
  for (std::int32_t w = 0; w < words_per_record; w++)
    set_word_at(bytes, record * words_per_record + w, std::size_t(w) < words.size() ? words[std::size_t(w)] : 0);
}

// Changes every record 0..last the lump holds through edit.
template <typename Edit>
void edit_records(const std::string& path, std::int32_t record_words, std::int32_t last, Edit edit) {
  Bytes bytes = lump_bytes(path);
  // The end is limited by what the lump holds, so a count word that is too high does not add
  // records.
  for (std::int32_t r = 0, end = std::int32_t(last_record_held(bytes, record_words, last)); r <= end; r++) {
    std::vector<int> record = read_record(bytes, record_words, r);
    edit(r, record);
    write_record(bytes, record_words, r, record);
  }
  put_lump(path, std::move(bytes));
}

// Bits run on across 16-bit words: with first 20, bit 60 is bit 12 of word 23.
bool bit_of(const std::vector<int>& words, std::int32_t first, std::int32_t bit) {
  return (words[std::size_t(first + bit / 16)] >> (bit % 16)) & 1;
}
void set_bit_of(std::vector<int>& words, std::int32_t first, std::int32_t bit, bool value) {
  int& w = words[std::size_t(first + bit / 16)];
  w = value ? (w | (1 << (bit % 16))) : (w & ~(1 << (bit % 16)));
}

// Changes only the word in memory; the version is committed with the step's lumps by commit_step.
void set_version(std::int32_t version) { gen()[95] = version; }

// Copies the fields to keep into a fresh TextBox and writes that back, so each field not named
// here returns to its default. A field added to TextBox is therefore reset too unless it is copied
// here.
void flush_text_boxes() {
  rpgfix("Flushing New Text Data...");
  std::int32_t words = GETBINSIZE(binSAY) / 2;
  Bytes bytes = lump_bytes(game_lump("say"));
  for (std::int32_t id = 0, last = std::int32_t(last_record_held(bytes, words, gen()[39])); id <= last; id++) {
    TextBox box;
    // The buffer is stretched to the full current record, because the stored size may be smaller
    // than what textbox_from_record reads.
    textbox_from_record(box, read_record(bytes, words, id, std::size_t(record_last_word(binSAY) + 1)));
    TextBox kept;
    kept.lines = box.lines;
    // The after-actions of conditionals 0 to 12, 19 and 20.
    kept.instead_condition = box.instead_condition;
    kept.instead_box = box.instead_box;
    kept.set_tags_condition = box.set_tags_condition;
    kept.set_tag_a = box.set_tag_a;
    kept.set_tag_b = box.set_tag_b;
    kept.battle_condition = box.battle_condition;
    kept.battle_formation = box.battle_formation;
    kept.shop_condition = box.shop_condition;
    kept.shop_or_inn = box.shop_or_inn;
    kept.party_condition = box.party_condition;
    kept.hero_join_leave = box.hero_join_leave;
    kept.hero_swap = box.hero_swap;
    kept.hero_lock = box.hero_lock;
    kept.next_condition = box.next_condition;
    kept.next_box = box.next_box;
    kept.portrait_kind = box.portrait_kind;
    kept.portrait_id = box.portrait_id;
    kept.portrait_palette = box.portrait_palette;
    kept.portrait_x = box.portrait_x;
    kept.portrait_y = box.portrait_y;
    kept.backdrop_transparent = box.backdrop_transparent;
    kept.portrait_boxed = box.portrait_boxed;
    kept.sound_effect = box.sound_effect;
    kept.stop_sound_after = box.stop_sound_after;
    kept.line_sound = box.line_sound;
    // Written with the stored record size, not the current one, so the records keep their
    // positions in the lump.
    write_record(bytes, words, id, textbox_record(kept));
  }
  put_lump(game_lump("say"), std::move(bytes));
}

// Copies 6000 words from the old .dor lump to the start of .dox. Without a .dor lump those words
// become zero, and anything in .dox beyond them is kept.
void convert_doors() {
  rpgfix("Updating Door Format...");
  std::vector<std::int32_t> doors(6001, 0);
  std::string dor = game_lump("dor");
  if (real_isfile(dor)) bload_into_array(dor, doors, "No doors");
  Bytes dox = lump_bytes(game_lump("dox"));
  for (std::int32_t w = 0; w < 6000; w++) set_word_at(dox, w, doors[std::size_t(w)]);
  put_lump(game_lump("dox"), std::move(dox));
}

void enforce_default_font() {
  rpgfix("Enforcing default font");
  // 1024 words of two bytes make up the 2048 bytes written below.
  std::vector<std::int32_t> font(1024, 0);
  get_default_font(font.data());
  put_lump(game_lump("fnt"), dump_form(font, 2048));
}

void default_tile_animations() {
  rpgfix("rpgfix: Upgrading to customisable tile animations");
  // One record of 40 words holds two identical halves of 20. In each half word 0 is 112, words 2
  // to 5 are 5, 3, 5, 4 and words 11 to 14 are 3, 1, 3, 1.
  std::vector<int> pattern(40, 0);
  for (int p = 0; p < 2; p++) {
    int* words = pattern.data() + 20 * p;
    words[0] = 112;
    const int ops[4] = {5, 3, 5, 4}, values[4] = {3, 1, 3, 1};
    for (int i = 0; i < 4; i++) {
      words[2 + i] = ops[i];
      words[11 + i] = values[i];
    }
  }
  // Replaces each record the lump holds, up to the last tileset, whatever it contained.
  edit_records(game_lump("tap"), 40, gen()[33], [&pattern](std::int32_t, std::vector<int>& record) {
    record = pattern;
  });
  for (std::int32_t map = 0; map <= gen()[0]; map++) {
    rpgfix(" map " + std::to_string(map));
    std::string path = maplumpname(map, "t");
    Bytes bytes = lump_bytes(path);
    // Reads a signed 16-bit value, low byte first, and gives 0 past the end of the lump, so a
    // truncated map is skipped by the size test below.
    auto le16 = [&bytes](std::size_t at) {
      return at + 1 < bytes.size() ? std::int16_t(bytes[at] | bytes[at + 1] << 8) : std::int16_t(0);
    };
    std::int64_t w = le16(7), h = le16(9);
    if (w <= 0 || h <= 0) continue;
    // Covers width times height bytes after the header, cut off at the end of the lump. A 20 by 10
    // map covers bytes 11 to 210.
    std::int64_t end = std::min<std::int64_t>(std::int64_t(bytes.size()), kTilemapHeader + w * h);
    bool changed = false;
    for (std::int64_t at = kTilemapHeader; at < end; at++)
      if (bytes[std::size_t(at)] == 158) {
        bytes[std::size_t(at)] = 206;
        changed = true;
      }
    if (changed) put_lump(path, std::move(bytes));
  }
}

void zero_out_pre_july_8_1999_general_map_data_garbage() {
  // Words 4 to 19 may hold real data in later versions, so the function refuses to run once the
  // version is above 2.
  if (gen()[95] > 2) {
    debug("Sanity test: zero_out_pre_july_8_1999_general_map_data_garbage() is unsafe on games newer than July 8 1999");
    return;
  }
  std::int32_t words = GETBINSIZE(binMAP) / 2;
  // The words to clear end at 19, so a shorter record cannot hold them all.
  if (words < 20) return;
  Bytes bytes = lump_bytes(game_lump("map"));
  bool any = false;
  for (std::int32_t map = 0; map <= gen()[0]; map++) {
    std::vector<int> record = read_record(bytes, words, map, 20);
    bool garbage = false;
    // Only words 4 to 19 are tested and cleared; words 0 to 3 keep their values.
    for (int w = 4; w <= 19; w++) garbage = garbage || record[std::size_t(w)] != 0;
    if (!garbage) continue;
    for (int w = 4; w <= 19; w++) record[std::size_t(w)] = 0;
    debug("general map data garbage found and cleared for map " + std::to_string(map));
    write_record(bytes, words, map, record);
    any = true;
  }
  // The lump is stored only if at least one map was changed.
  if (any) put_lump(game_lump("map"), std::move(bytes));
}

void clear_attack_bitsets() {
  rpgfix("Clearing New Attack Bitsets...");
  edit_records(game_lump("dt6"), 40, gen()[34], [](std::int32_t, std::vector<int>& a) {
    // Bit 60 has to be read into word 18 before the loop below clears it. The loop leaves bits 0,
    // 1, 3 to 20 and 59 as they were.
    a[18] = bit_of(a, 20, 60) ? 1 : 0;
    for (std::int32_t bit = 0; bit < 64; bit++)
      if (bit == 2 || (bit >= 21 && bit <= 58) || bit >= 60) set_bit_of(a, 20, bit, false);
  });
  gen()[101] &= ~((1 << 6) | (1 << 7));
}

// Drops unused palettes from the end and puts an eight-word header in front of the rest.
void upgrade_16_colour_palettes() {
  rpgfix("Upgrading 16-color Palette Format...");
  std::string path = game_lump("pal");
  // Limits the buffer to at most 32768 palettes of 8 words, however wild the stored word is.
  std::int32_t stored_last = std::clamp(gen()[38], 0, 32767);
  std::vector<std::int32_t> old(std::size_t(8) * std::size_t(stored_last + 1), 0);
  bload_into_array(path, old, "16-color palettes missing from " + game_session().game_source_path);
  std::int32_t last = gen()[38];
  // Searches downward for the last palette with any non-zero word. If all are empty, the stored
  // number is kept.
  for (std::int32_t p = stored_last; p >= 0; p--) {
    bool used = false;
    for (int w = 0; w < 8; w++) used = used || old[std::size_t(8 * p + w)] != 0;
    if (used) {
      last = p;
      break;
    }
  }
  rpgfix("Last used palette is " + std::to_string(last));
  gen()[38] = last;
  Bytes bytes;
  set_word_at(bytes, 0, 4444);
  set_word_at(bytes, 1, last);
  // Writing word 7 extends the header to its full 16 bytes before any palette is added.
  set_word_at(bytes, 7, 0);
  for (std::int32_t p = 0; p <= last; p++)
    for (int w = 0; w < 8; w++) {
      std::size_t from = std::size_t(8 * p + w);
      // Palette p lies one slot later than before because of the header. If palette 12 is the last
      // one used, the lump is 14 slots of 16 bytes, 224 in all, from which fix_record_count gets
      // 13 records and the word 12 again.
      set_word_at(bytes, 8 * (p + 1) + w, from < old.size() ? old[from] : 0);
    }
  put_lump(path, std::move(bytes));
  gen()[177] |= 1 << 12;
}

}  // namespace

// Moves one word per map from general data, starting at word 1, into word 0 of that map's new
// record, and clears the source word. The rest of the record starts at zero.
void upgrade_from_1997() {
  rpgfix("Wow! Upgrading .RPG file from 1997");
  std::int32_t words = GETBINSIZE(binMAP) / 2;
  Bytes maps;
  // The second test keeps map + 1 inside the general data words.
  for (std::int32_t map = 0; map <= gen()[0] && map + 1 < kGenWords; map++) {
    std::vector<int> record(std::size_t(std::max(words, 1)), 0);
    record[0] = gen()[map + 1];
    gen()[map + 1] = 0;
    write_record(maps, words, map, record);
    std::string npcs = maplumpname(map, "l");
    Bytes l = lump_bytes(npcs);
    // Pads to 3607 bytes, the 7-byte header plus 300 entries of 12 bytes, so the writes below stay
    // inside the lump.
    if (l.size() < std::size_t(kNPCHeaderBytes + 12 * kMapNPCs)) l.resize(std::size_t(kNPCHeaderBytes + 12 * kMapNPCs), 0);
    // The header has an odd length, so the words after it do not line up with the lump's start.
    // The body is copied out, edited by word index and copied back.
    Bytes body(l.begin() + kNPCHeaderBytes, l.end());
    // The lump is laid out by field, 300 words each, so this fills words 900 to 1199, the fourth
    // field, with 2.
    for (std::int32_t i = 0; i < kMapNPCs; i++) set_word_at(body, 3 * kMapNPCs + i, 2);
    std::copy(body.begin(), body.end(), l.begin() + kNPCHeaderBytes);
    put_lump(npcs, std::move(l));
  }
  put_lump(game_lump("map"), std::move(maps));
  gen()[101] |= 1 << 11;
}

void upgrade_format_versions() {
  struct FormatStep {
    std::int32_t from;
    const char* message;
    void (*run)();
  };
  // The order is essential: a game at version 3 runs the steps for 3, 4 and 5 in one pass, because
  // each leaves the number the next expects.
  static const FormatStep kSteps[] = {
      {0, "Ancient Pre-1999 format (1)", [] { set_version(1), flush_text_boxes(); }},
      {1, "June 18 1999 format (2)",
       [] {
         set_version(2);
         convert_doors();
         enforce_default_font();
         default_tile_animations();
       }},
      {2, "July 8 1999 format (3)",
       [] {
         rpgfix("Zero-out un-used data in .MAP records");
         // Must run before set_version(3), since it does nothing when the version is above 2.
         zero_out_pre_july_8_1999_general_map_data_garbage();
         set_version(3);
         store_password(read_old_password());
       }},
      {3, "Sept 15 2000 format (4)", [] { set_version(4), clear_attack_bitsets(); }},
      {4, "March 31 2001 format (5)", [] { set_version(5), upgrade_16_colour_palettes(); }},
      {5, "Quenbrook format (6)",
       [] {
         edit_records(game_lump("for"), 40, gen()[37], [](std::int32_t, std::vector<int>& f) { f[34] = f[35] = 0; });
         set_version(6);
       }},
  };
  for (const FormatStep& step : kSteps) {
    if (gen()[95] != step.from) continue;
    rpgfix(step.message);
    step.run();
    // Stops before the next step and before the jump to 21, so the version does not run ahead of
    // data that was not committed.
    if (!commit_step()) return;
  }
  // Versions 6 to 20 need no data change here, only the new number. This change is not committed
  // here.
  if (gen()[95] <= 20) {
    rpgfix("Bumping RPG format version number from " + std::to_string(gen()[95]) + " to 21");
    set_version(21);
  }
}

}  // namespace upgrade_detail
