/*
 * Reads and writes the lumps that belong to maps: doors, door links, the map's name and one pair
 * from its general record. Doors and links are stored as parallel arrays, with one field for all
 * entries before the next field, so each reader gathers an entry from several places. Door blocks
 * for all maps share one lump, while the name of a per-map lump comes from maplumpname. A flag
 * shared across calls limits the report of unknown door bits to one until it is reset.
 */
#include "gamedata/maplumps.h"

#include <vector>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/records.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

// One map's doors: x, y and flag words in three runs of 200 bytes each, which gives the + 200 and
// + 400 in read_one_door.
constexpr std::int64_t kDoorBlockBytes = 600;
constexpr std::int64_t kDumpHeaderBytes = 7;

bool g_reported_door_bits = false;

}  // namespace

std::string maplumpname(std::int32_t map, const std::string& letter) {
  if (map < 0) report_engine_bug("maplumpname: Bad map " + std::to_string(map));
  // Map numbers below 100 are padded to two digits after the letter, so map 7 with "n" gives
  // "n07"; from 100 on the number comes first, as in "100.n".
  if (map >= 100) return workingdir_file(std::to_string(map) + "." + letter);
  std::string number = "0" + std::to_string(map);
  return game_lump(letter + number.substr(number.size() - 2));
}

void DeserializeDoors(const std::string& filename, MapDoors& doors, std::int32_t map) {
  if (map < 0 || map > gen()[0]) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "DeserializeDoors: bad map " + std::to_string(map));
    return;
  }
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  std::vector<std::int16_t> w = read_words_at(fnum, kDoorBlockBytes * map, 3 * kMapDoors);
  for (std::int32_t i = 0; i < kMapDoors; ++i) {
    // Taken as unsigned so that a word with its top bit set still counts as above 1.
    std::uint16_t bits = std::uint16_t(w[2 * kMapDoors + i]);
    if (bits > 1 && !g_reported_door_bits) {
      g_reported_door_bits = true;
      debug_at_errlvl(ErrorLevel::ErrorScreen, "A door has unknown bits " + std::to_string(bits) +
                                                    ". Game data is corrupt or unsupported");
    }
    // The file keeps y one higher than the door's row, so a stored 5 becomes 4. Unknown bits are
    // ignored here, even when reported.
    doors[i] = Door{w[i], w[kMapDoors + i] - 1, (bits & 1) != 0};
  }
}

bool read_one_door(Door& door, std::int32_t map, std::int32_t n) {
  if (n < 0 || n >= kMapDoors || map < 0 || map > gen()[0]) return false;
  int fnum = 0;
  if (OPENFILE(game_lump("dox"), FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile file(fnum);
  // Door 5 of map 2 has its x at byte 1210, its y at 1410 and its flags at 1610.
  std::int64_t base = kDoorBlockBytes * map + 2 * n;
  door.x = read_words_at(fnum, base, 1)[0];
  door.y = read_words_at(fnum, base + 200, 1)[0] - 1;
  door.in_use = (read_words_at(fnum, base + 400, 1)[0] & 1) != 0;
  return true;
}

void DeserializeDoorLinks(const std::string& filename, MapDoorLinks& links) {
  int fnum = 0;
  // On failure the caller's links are left as they were.
  if (!is_file(filename) || OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "couldn't load " + filename);
    return;
  }
  OpenedFile file(fnum);
  std::vector<std::int16_t> w = read_words_at(fnum, kDumpHeaderBytes, 5 * kMapDoorLinks);
  for (std::int32_t i = 0; i < kMapDoorLinks; ++i) {
    links[i] = DoorLink{w[i], w[kMapDoorLinks + i], w[2 * kMapDoorLinks + i], w[3 * kMapDoorLinks + i],
                        w[4 * kMapDoorLinks + i]};
  }
}

// The order of the five runs must match DeserializeDoorLinks. That reader skips seven bytes
// unconditionally, so it can read back just what was written with the header.
void SerializeDoorLinks(const std::string& filename, const MapDoorLinks& links, bool with_header) {
  std::vector<std::uint8_t> out;
  if (with_header) out = {0xFD, 0x99, 0x99, 0x00, 0x00, 0xD0, 0x07};
  for (const DoorLink& l : links) append_word(out, l.from_door);
  for (const DoorLink& l : links) append_word(out, l.to_door);
  for (const DoorLink& l : links) append_word(out, l.to_map);
  for (const DoorLink& l : links) append_word(out, l.tag_a);
  for (const DoorLink& l : links) append_word(out, l.tag_b);
  if (!write_file_bytes(filename, out)) debug_at_errlvl(ErrorLevel::ErrorScreen, "Couldn't save " + filename);
}

XYPair load_map_gmap_pair(std::int32_t map) {
  std::vector<int> record(std::size_t(record_last_word(binMAP)) + 1, 0);
  loadrecord_from_file(record, game_lump("map"), GETBINSIZE(binMAP) / 2, map, true, true);
  return XYPair{record[20], record[21]};
}

std::string get_map_name(std::int32_t map) {
  std::vector<int> record(40, 0);
  if (!loadrecord_from_file(record, game_lump("mn"), 40, map, false, false)) return "";
  // The length is capped at 39 because the record has 40 words and the first is the length itself.
  std::int32_t length = std::min<std::int32_t>(record[0] & 0xFF, 39);
  std::string name;
  for (std::int32_t i = 1; i <= length; ++i) name += char(record[i] & 0xFF);
  return name;
}

void reset_maplumps_state() { g_reported_door_bits = false; }
