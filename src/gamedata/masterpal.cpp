/*
 * Loads master palettes as 256 colours each, hands them to the screen and the UI colours, and
 * reads and writes the per-type tables of default palettes for sprite sets. The other master
 * palette functions go through loadpalette, which reads one record of palettes.bin and turns to
 * the game's mas lump when that file can't be opened. write_mas_lump goes the opposite way,
 * packing 8-bit components into 6 bits. The default tables are plain lists of 16-bit words, with
 * set k at byte 2k.
 */
#include "gamedata/masterpal.h"

#include <cstring>
#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "gamedata/datapaths.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/uicolors_io.h"
#include "graphics/draw/uicolors.h"

namespace {

bool valid_sprite_type(std::int32_t type) { return type >= 0 && type <= 8; }
std::string defpal_name(std::int32_t type) { return "defpal" + std::to_string(type) + ".bin"; }

}  // namespace

void loadpalette(RGBcolor* palette, std::int32_t number) {
  // A negative number is logged and then treated as palette 0, so the caller's 256 entries are
  // still filled.
  if (number < 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "loadpalette: invalid palnum " + std::to_string(number));
    number = 0;
  }
  int fnum = 0;
  if (OPENFILE(workingdir_file("palettes.bin"), FOR_BINARY | ACCESS_READ, fnum) == 0) {
    // Read a record at a time, palette after palette (every one at start),
    // so held for the next open, as record files are.
    OpenedFile file(fnum, OpenedFile::Close::Lazily);
    std::uint8_t head[4] = {};
    file_read(fnum, head, 4);
    // Bytes 0-1 give the header's length and bytes 2-3 a record's, low byte first. With 4 and 768,
    // palette 2 starts at 4 + 2 * 768 = 1540.
    std::int64_t header = head[0] | head[1] << 8;
    std::int64_t record = head[2] | head[3] << 8;
    std::uint8_t rgb[768] = {};
    if (file_seek(fnum, header + record * number)) file_read(fnum, rgb, sizeof rgb);
    // The file stores red first while the initializer takes blue first. Bytes that were not read
    // are still 0.
    for (int i = 0; i < 256; i++) palette[i] = RGBcolor{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 255};
    return;
  }
  std::vector<std::int32_t> words(768, 0);
  bload_into_array(game_lump("mas"), words, "master palette missing from " + game_session().game_source_path);
  // Widens 6 bits to 8 with both ends kept: 0 stays 0, 1 becomes 7 and 63 becomes 255. The shift
  // by 2 in write_mas_lump undoes this exactly for 0-63.
  auto expand = [](std::int32_t c) { return std::uint8_t(c == 0 ? 0 : 4 * c + 3); };
  for (int i = 0; i < 256; i++) {
    palette[i] = RGBcolor{expand(words[3 * i + 2]), expand(words[3 * i + 1]), expand(words[3 * i]), 255};
  }
}

void apply_master_palette() {
  RGBcolor colours[256];
  loadpalette(colours, game_session().current_master_palette);
  set_master_palette(colours);
}

void load_palette_and_uicolors(std::int32_t number) {
  // The palette must be in place first, because LoadUIColors is handed it.
  loadpalette(master(), number);
  LoadUIColors(uilook(), boxlook(), number, master());
}

void write_mas_lump() {
  RGBcolor colours[256];
  loadpalette(colours, gen()[78]);
  std::vector<std::int32_t> words(768);
  for (int i = 0; i < 256; i++) {
    words[3 * i] = colours[i].r >> 2;
    words[3 * i + 1] = colours[i].g >> 2;
    words[3 * i + 2] = colours[i].b >> 2;
  }
  bsave_array(game_lump("mas"), words, 1536);
}

std::int32_t getdefaultpal(std::int32_t sprite_type, std::int32_t set) {
  if (!valid_sprite_type(sprite_type)) {
    debug_at_errlvl(ErrorLevel::BugLine, "getdefaultpal: bad fileset " + std::to_string(sprite_type));
    return -1;
  }
  std::string folder = game_session().working_folder;
  // With no working folder the tables come from the defaultgfx data folder.
  if (folder.empty()) folder = finddatadir("defaultgfx", true);
  int fnum = 0;
  if (OPENFILE(add_trailing_slash(folder) + defpal_name(sprite_type), FOR_BINARY | ACCESS_READ, fnum) != 0) {
    return -1;
  }
  OpenedFile file(fnum, OpenedFile::Close::Lazily);
  if (set < 0) return 0;
  // The position counts from 1: set 3 is read at 7, the same word loaddefaultpals takes from
  // offset 6.
  return read_short_at(fnum, 2 * std::int64_t(set) + 1);
}

void loaddefaultpals(std::int32_t sprite_type, BoundedArray<std::int32_t>& table) {
  int fnum = 0;
  if (OPENFILE(workingdir_file(defpal_name(sprite_type)), FOR_BINARY | ACCESS_READ, fnum) != 0) {
    gamedata_hooks().guessdefaultpals(sprite_type, table);
    return;
  }
  OpenedFile file(fnum, OpenedFile::Close::Lazily);
  std::int64_t length = file_length(fnum);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  // Past the file's end a set has no default: 0, as getdefaultpal answers,
  // not the last word read.
  for (std::int32_t k = table.first(); k <= table.last(); k++) {
    std::size_t at = 2 * std::size_t(k < 0 ? 0 : k);
    // Both bytes of the word must be present. The cast to 16 bits keeps the sign, so a stored FF
    // FF loads as -1.
    table[k] = k >= 0 && at + 1 < bytes.size() ? std::int16_t(bytes[at] | bytes[at + 1] << 8) : 0;
  }
}

void savedefaultpals(std::int32_t sprite_type, const BoundedArray<std::int32_t>& table, std::int32_t last) {
  if (last < 0) return;
  std::vector<std::uint8_t> bytes;
  for (std::int32_t k = 0; k <= last; k++) {
    // A set the table doesn't hold is written as 0 rather than skipped, since a word's place in
    // the file is its set number.
    std::int32_t v = table.holds(k) ? table[k] : 0;
    bytes.push_back(std::uint8_t(v));
    bytes.push_back(std::uint8_t(v >> 8));
  }
  int fnum = 0;
  if (OPENFILE(workingdir_file(defpal_name(sprite_type)), FOR_BINARY | ACCESS_WRITE | OR_ERROR, fnum) != 0) return;
  file_write(fnum, bytes.data(), bytes.size());
  file_close(fnum);
}
