// Record counts from lump lengths, and lumps rewritten with this engine's
// record sizes.
#include <algorithm>

#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/spritesets.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "storage/reload.h"

namespace upgrade_detail {
namespace {

// Derives record counts from lump lengths, stores them in general data words, and widens records
// that are shorter than the current size. Counting runs from the row or sprite type through
// fix_record_count, which pads a lump with a partial last record, to set_record_count, which
// writes the word. Sprite counts come from the .rgfx document when there is one and from the old
// lumps otherwise. Widening goes through updaterecordslength, which replaces the lump before
// marking its new size. The loops commit after each item and stop as soon as commit_step returns
// false.
std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void log_line(const std::string& text) { debug_at_errlvl(ErrorLevel::LogOnly, text); }

// The word holds records - 1 - base. With base 0 it is the index of the last record, so 10 records
// store 9; with base -1 it is the count itself, so 10 records store 10.
void set_record_count(std::int32_t word, std::int64_t records, const std::string& file,
                      const std::string& description, std::int32_t base) {
  // Widened to 64 bits before adding, so a very large word cannot overflow.
  std::int64_t stored = std::int64_t(gen()[word]) + base + 1;
  if (records <= 0) {
    log_line("fix*_record_count: " + base_name(file) + " (" + description + ") has no records/doesn't exist");
    // An empty lump counts as one record, which keeps a base 0 word at 0 instead of -1.
    records = 1;
  }
  if (records == stored) return;
  rpgfix("Adjusting record count for " + description + " lump, " + std::to_string(stored) + " -> " +
         std::to_string(records) + " (diff " + std::to_string(records - stored) + ")");
  gen()[word] = std::int32_t(records - 1 - base);
}

// Counts the records after the header and pads a partial last one. The level applies only to the
// messages about an uneven length; a missing lump is just logged, and a bad size goes to the error
// screen.
void fix_record_count(std::int32_t word, std::int32_t size, const std::string& file, const std::string& description,
                      std::int32_t header, std::int32_t base, ErrorLevel level) {
  std::int32_t stored = gen()[word];
  bool existed = false;
  Bytes bytes = lump_bytes(file, &existed);
  if (!existed) {
    log_line("fix_record_count: " + description + " lump " + base_name(file) + " does not exist.");
    // This is the value for one record: 0 with base 0, 1 with base -1.
    gen()[word] = -base;
    return;
  }
  // Must come before the modulo and division below, which would divide by zero. The word keeps its
  // old value.
  if (size <= 0) {
    debug_at_errlvl(ErrorLevel::ErrorScreen,
                    "Game seems to be corrupt, " + description + " lump has invalid/no binsize");
    return;
  }
  std::int64_t length = std::int64_t(bytes.size()) - header;
  // A lump with nothing after its header gets the count of one record, but the lump itself is not
  // extended here.
  if (length <= 0) {
    set_record_count(word, 0, file, description, base);
    return;
  }
  if (length % size != 0) {
    // The difference from the stored count only feeds the message; the padding depends on the size
    // alone. With size 80, length 250 and 3 stored records, the message reports 10 bytes too long,
    // and the lump grows to 320 bytes, or 4 records.
    std::int64_t diff = length - std::int64_t(size) * (std::int64_t(stored) + base + 1);
    debug_at_errlvl(level, "fix_record_count mismatch for " + description + " lump, " + std::to_string(length) +
                               " is not evenly divisible by " + std::to_string(size) + " (" +
                               (diff < 0 ? "file short by " : "file long by ") + std::to_string(diff) + " bytes)");
    length += size - length % size;
    // The header is added back because length excludes it. Zero padding keeps the bytes of the
    // partial record instead of cutting them off.
    bytes.resize(std::size_t(length + header), 0);
    debug_at_errlvl(level, "Expanded " + description + " lump to " + std::to_string(length) + " bytes");
    put_lump(file, std::move(bytes));
  }
  set_record_count(word, length / size, file, description, base);
}

// Gives a missing or empty lump its header and one record, all zero. A lump with even one byte
// after the header is left alone, since fix_record_count can pad it.
void fix_recordless_lump(const std::string& file, std::int32_t size, std::int32_t header) {
  Bytes bytes = lump_bytes(file);
  if (std::int64_t(bytes.size()) - header >= 1) return;
  log_line("fix_recordless_lump: " + file + " didn't exist or was length " + std::to_string(bytes.size()));
  bytes.resize(std::size_t(size + header), 0);
  put_lump(file, std::move(bytes));
}

struct PtType {
  const char* name;
  std::int32_t record_bytes;
  // Index of the general data word that holds the last record number of this type.
  std::int32_t count_word;
  const char* rgfx;
};
// The old 4-bit sprite lumps .pt0 to .pt8.
const PtType kPtTypes[9] = {
    {"Hero", 5120, 26, "heroes.rgfx"},         {"Small Enemy", 578, 27, "enemies.rgfx"},
    {"Medium Enemy", 1250, 28, "enemies.rgfx"}, {"Large Enemy", 3200, 29, "enemies.rgfx"},
    {"Walkabout", 1600, 30, "walkabouts.rgfx"}, {"Weapon", 576, 31, "weapons.rgfx"},
    {"Attack", 3750, 32, "attacks.rgfx"},       {"Box Border", 2048, 83, "boxborders.rgfx"},
    {"Portrait", 1250, 84, "portraits.rgfx"},
};

// The base has the meaning it has in set_record_count: Backdrop uses -1, so word 100 holds a
// count, while words 220 and 33 hold a last index.
struct SpriteCount {
  std::int32_t word, base;
  const char* name;
};
// Types 9 to 11 after the old 4-bit ones.
const SpriteCount kLaterCounts[3] = {{100, -1, "Backdrop"}, {220, 0, "Enemy"}, {33, 0, "Tileset"}};

// Accepts types 0 to 11 only: 0 to 8 index kPtTypes, and 9 to 11 index kLaterCounts after
// subtracting 9.
void fix_sprite_record_count(std::int32_t type, std::int64_t records) {
  const SpriteCount c = type <= 8 ? SpriteCount{kPtTypes[type].count_word, 0, kPtTypes[type].name}
                                  : kLaterCounts[type - 9];
  // The file name is used only in the log line for a type without records; nothing is opened here.
  const char* rgfx = type <= 8 ? kPtTypes[type].rgfx : type == 10 ? "enemies.rgfx" : type == 9 ? "backdrops.rgfx"
                                                                                                : "tilesets.rgfx";
  set_record_count(c.word, records, workingdir_file(rgfx), std::string(c.name) + " sprites", c.base);
}

void fix_sprite_type_records(std::int32_t type) {
  static const char* const kLaterRgfx[] = {"backdrops.rgfx", "enemies.rgfx", "tilesets.rgfx"};
  const char* rgfx = type <= 8 ? kPtTypes[type].rgfx : kLaterRgfx[type - 9];
  // An .rgfx document takes precedence, and the old lumps are then not looked at for this type.
  if (real_isfile(workingdir_file(rgfx))) {
    // The old enemy sizes are counted with their common type 10.
    if (type >= 1 && type <= 3) return;
    // One loaded document serves type 10 and the three old enemy sizes, because all four live in
    // enemies.rgfx.
    RELOAD::DocPtr doc(load_rgfx_document(workingdir_file(rgfx), false, 0));
    fix_sprite_record_count(type, rgfx_spriteset_count(doc.get(), type));
    if (type == 10)
      for (std::int32_t old = 1; old <= 3; old++) fix_sprite_record_count(old, rgfx_spriteset_count(doc.get(), old));
    return;
  }
  if (type <= 8) {
    const PtType& t = kPtTypes[type];
    std::string file = game_lump("pt" + std::to_string(type));
    // Runs before the count so that an absent or empty lump first receives one zero record.
    fix_recordless_lump(file, t.record_bytes, 0);
    fix_record_count(t.count_word, t.record_bytes, file, std::string(t.name) + " sprites", 0, 0,
                     ErrorLevel::ErrorLine);
  } else if (type == 9) {
    // Base -1 makes word 100 the number of backdrops: a lump of 320000 bytes gives 5, not 4.
    fix_record_count(100, 64000, game_lump("mxs"), "Backdrops", 0, -1, ErrorLevel::ErrorLine);
  } else if (type == 11) {
    fix_record_count(33, 64000, game_lump("til"), "Tilesets", 0, 0, ErrorLevel::ErrorLine);
  } else {
    // Type 10 has no old lump to measure, so without enemies.rgfx its count becomes the minimum of
    // one and word 220 ends at 0.
    fix_sprite_record_count(10, 0);
  }
}

struct CountRow {
  const char* description;
  std::int32_t word;
  std::int32_t kind;  // a binsize kind, or -size for a fixed size
  const char* file;   // ".ext" for a lump named by the archinym
  std::int32_t header;
};
// Each row is counted and committed separately by fix_definition_counts, which treats words 35, 38
// and 80 specially. The header is the number of bytes to skip before the first record.
const CountRow kCountRows[] = {
    {"Heroes", 35, binDT0, ".dt0", 0},
    {"Enemies", 36, binDT1, ".dt1", 0},
    {"Battle Formations", 37, -80, ".for", 0},
    {"16-color Palettes", 38, -16, ".pal", 16},
    {"Text Boxes", 39, binSAY, ".say", 0},
    {"Vehicles", 55, -80, ".veh", 0},
    {"Tag names", 56, -42, ".tmn", 0},
    {"Menus", 80, binMENUS, "menus.bin", 0},
    {"Menu Items", 81, binMENUITEM, "menuitem.bin", 0},
    {"Items", 82, binITM, ".itm", 0},
    {"Master Palettes", 79, -768, "palettes.bin", 4},
    {"Songs", 172, binSONGDATA, "songdata.bin", 0},
};

// A name with a leading dot loses the dot and goes to game_lump as an extension; any other name is
// a file in the working directory.
std::string lump_path(const char* file) {
  return file[0] == '.' ? game_lump(file + 1) : workingdir_file(file);
}

// Widens each record from the stored size to the current one and never shrinks. With keep_size the
// stored size stays as it was, for callers that resize several files sharing one size.
void updaterecordslength(const std::string& file, std::int32_t kind, std::int32_t header, bool keep_size) {
  std::int32_t old_size = GETBINSIZE(kind), new_size = curbinsize(kind);
  if (old_size >= new_size) return;
  rpgfix(base_name(file) + " record size = " + std::to_string(new_size));
  bool existed = false;
  const Bytes& old = lump_bytes(file, &existed);
  // Without an old size or a lump there is nothing to convert, but the new size is still marked
  // below unless keep_size is set.
  if (old_size >= 1 && existed) {
    std::int64_t body = std::max<std::int64_t>(0, std::int64_t(old.size()) - header);
    std::int64_t records = body / old_size;
    if (body % old_size) {
      log_line("updaterecordslength: last record of " + base_name(file) + " is " + std::to_string(body % old_size) +
               " bytes, expected " + std::to_string(old_size) + ". Extending.");
      // A partial last record counts as a whole one. With an old size of 40, a body of 100 bytes
      // gives 2 full records and 20 spare bytes, so 3 records.
      records++;
    }
    std::size_t head = std::min<std::size_t>(old.size(), std::size_t(header));
    Bytes resized(old.begin(), old.begin() + std::ptrdiff_t(head));
    // A lump shorter than its header gets the missing header bytes as zeros, so the records start
    // at the right offset.
    resized.resize(std::size_t(header), 0);
    std::int32_t old_words = old_size / 2, new_words = new_size / 2;
    for (std::int64_t r = 0; r < records; r++) {
      std::int64_t from = header + r * old_size;
      // Old words keep their position in the record and the added ones are 0. Going from 40 to 80
      // bytes, words 0 to 19 are copied and words 20 to 39 are zero. Bytes past the end of the old
      // lump also read as 0, which fills up a partial last record.
      for (std::int32_t w = 0; w < new_words; w++) {
        std::int32_t value = 0;
        if (w < old_words) {
          std::int64_t at = from + 2 * w;
          std::uint32_t lo = at < std::int64_t(old.size()) ? old[std::size_t(at)] : 0;
          std::uint32_t hi = at + 1 < std::int64_t(old.size()) ? old[std::size_t(at + 1)] : 0;
          value = std::int32_t(lo | hi << 8);
        }
        resized.push_back(std::uint8_t(value & 0xFF));
        resized.push_back(std::uint8_t((value >> 8) & 0xFF));
      }
    }
    put_lump(file, std::move(resized), true);
  }
  // Marked only after the lump is rewritten, because the stored size is what tells the next call
  // how to split the records.
  if (!keep_size) mark_binsize(kind, new_size);
}

}  // namespace

// Order matters for enemies: types 1 to 3 are skipped when enemies.rgfx exists, and their words
// are set when the loop reaches type 10.
void fix_sprite_counts() {
  for (std::int32_t type = 0; type <= 11; type++) {
    fix_sprite_type_records(type);
    if (!commit_step()) return;
  }
}

void fix_definition_counts() {
  for (const CountRow& row : kCountRows) {
    std::string file = lump_path(row.file);
    // Without this test a missing .dt0 would set the hero word to 0, even where heroes.reld is
    // present.
    if (row.word == 35 && (real_isfile(workingdir_file("heroes.reld")) || !real_isfile(file))) continue;
    // Up to version 4 the palette lump does not yet have the 16-byte header this row expects;
    // upgrade_16_colour_palettes writes it. The word gets 99 for now, and that step lowers it to
    // the last palette in use.
    if (row.word == 38 && gen()[95] <= 4) {
      gen()[38] = 99;
    } else {
      // A negative kind is a fixed size, so -80 means 80 bytes; zero and above are looked up as
      // binsize kinds.
      std::int32_t size = row.kind >= 0 ? GETBINSIZE(row.kind) : -row.kind;
      ErrorLevel level = ErrorLevel::ErrorLine;
      // An uneven menu lump is only logged while the menu record size is 52 or less.
      if (row.word == 80) level = GETBINSIZE(binMENUS) > 52 ? ErrorLevel::DebugLine : ErrorLevel::LogOnly;
      fix_record_count(row.word, size, file, row.description, row.header, 0, level);
    }
    if (!commit_step()) return;
  }
}

// Rounds up to whole 80-byte records, so 81 bytes count as 2 attacks. The word is only ever
// raised; a stored count above what the lump holds stays.
void fix_attack_count() {
  std::int64_t n = (std::int64_t(lump_bytes(game_lump("dt6")).size()) + 79) / 80;
  if (n <= std::int64_t(gen()[34]) + 1) return;
  rpgfix("Increasing number of attacks from " + std::to_string(gen()[34] + 1) + " to " + std::to_string(n));
  gen()[34] = std::int32_t(n - 1);
}

// Counts map numbers upward from 0 and stops at the first with none of the six lumps, so maps
// after such a gap are not counted. A map with some of its lumps still counts, and each missing
// one is reported.
void fix_number_of_maps() {
  static const char* const kLumps[6][2] = {{"t", "tilemap"},      {"p", "passmap"},         {"e", "foemap"},
                                           {"l", "NPC instances"}, {"n", "NPC definitions"}, {"d", "door links"}};
  std::int32_t old = gen()[0];
  std::int32_t map = 0;
  for (; map < 32767; map++) {
    bool present[6];
    int found = 0;
    for (int i = 0; i < 6; i++) found += present[i] = real_isfile(maplumpname(map, kLumps[i][0]));
    if (found == 0) break;
    for (int i = 0; i < 6 && found < 6; i++)
      if (!present[i])
        debug_at_errlvl(ErrorLevel::ErrorScreen,
                        "map " + std::to_string(map) + " " + kLumps[i][1] + " is missing!");
  }
  // The word holds the last map number: lumps for maps 0 to 4 give 4, and -1 means that not even
  // map 0 was found.
  gen()[0] = map - 1;
  if (gen()[0] < 0) {
    fatal_error("Game has no maps!");
    stop_run();
    return;
  }
  if (gen()[0] != old)
    rpgfix("Fixed number of maps from " + std::to_string(old + 1) + " to " + std::to_string(gen()[0] + 1));
}

// Stores for each kind the size that GETBINSIZE reports now, making it explicit without changing
// it.
void write_every_binsize() {
  for (std::int32_t kind = 0; kind < kBinsizeKinds; kind++) mark_binsize(kind, GETBINSIZE(kind));
}

void fix_vehicle_count() { fix_record_count(55, 80, game_lump("veh"), "Vehicles", 0, 0, ErrorLevel::ErrorLine); }

// Does not check for an existing lump, so it must be called only when there is none.
void create_missing_stf() { put_lump(game_lump("stf"), Bytes()); }

// The position in kFiles is the binsize kind, so the order of the names must match kinds 0 to 6.
// Each file is committed with its new size before the next begins.
void resize_first_kinds() {
  static const char* const kFiles[7] = {"attack.bin", ".stf", "songdata.bin", "sfxdata.bin",
                                        ".map",       "menus.bin", "menuitem.bin"};
  for (std::int32_t kind = 0; kind < 7; kind++) {
    updaterecordslength(lump_path(kFiles[kind]), kind, 0, false);
    if (!commit_step()) return;
  }
}

void resize_later_kinds() {
  static const std::pair<std::int32_t, const char*> kKinds[4] = {
      {binSAY, ".say"}, {binDT0, ".dt0"}, {binDT1, ".dt1"}, {binITM, ".itm"}};
  for (const auto& [kind, file] : kKinds) {
    updaterecordslength(lump_path(file), kind, 0, false);
    if (!commit_step()) return;
  }
  // Every map's NPC definitions and the one size that covers them commit
  // together, so no map is resized twice.
  if (GETBINSIZE(binN) < curbinsize(binN)) {
    // keep_size is needed here: if map 0 marked the new size, the calls for the later maps would
    // see nothing to widen and leave their records short. The 7 bytes are the header of each map's
    // lump.
    for (std::int32_t map = 0; map <= gen()[0]; map++) updaterecordslength(maplumpname(map, "n"), binN, 7, true);
    mark_binsize(binN, curbinsize(binN));
    if (!commit_step()) return;
  }
  // No commit follows this last resize, so it is left to the caller.
  updaterecordslength(workingdir_file("uicolors.bin"), binUICOLORS, 0, false);
}

}  // namespace upgrade_detail
