// Map, vehicle, song, menu and text-box steps.
#include "core/filesys.h"
#include "gamedata/datapaths.h"
#include "gamedata/maplumps.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "storage/lumps.h"

namespace upgrade_detail {
namespace {

// Steps that bring old map, text box, song and vehicle lumps to the current form. They read
// through lump_bytes and queue results with put_lump, and none calls commit_step itself, so the
// caller has to commit. The three that open with begin_fix_step do nothing once their bit is set;
// the song and vehicle steps make no such test and do their work whenever they are called.
constexpr std::int64_t kDumpHeader = 7;
constexpr std::int32_t kLinks = 200;
constexpr std::int32_t kMapNPCDefinitions = 36;

}  // namespace

void disable_blank_door_links() {
  if (!begin_fix_step(7, "Disable redundant blank door links...")) return;
  // The bound is inclusive: gen()[0] is the last map's number, not a count.
  for (std::int32_t map = 0; map <= gen()[0]; map++) {
    std::string path = maplumpname(map, "d");
    if (!lump_exists(path)) continue;
    const Bytes& stored = lump_bytes(path);
    // The links as five columns of 200 words after the dump header.
    Bytes links(stored.begin() + std::min<std::size_t>(stored.size(), kDumpHeader), stored.end());
    // Columns lie one after another, so column 3 of link 5 is word 605.
    auto field = [&links](std::int32_t column, std::int32_t i) { return word_at(links, column * kLinks + i); };
    bool blank_seen = false, changed = false;
    for (std::int32_t i = 0; i < kLinks; i++) {
      bool blank = field(0, i) == 0 && field(3, i) == 0 && field(4, i) == 0;
      if (!blank) continue;
      // The first blank link stays and later ones are disabled: with 5, 6 and 7 all zero, 6 and 7
      // get -1 in column 0. A link with something in column 1 or 2 is left alone, but still counts
      // as the first blank.
      if (blank_seen && field(1, i) == 0 && field(2, i) == 0) {
        set_word_at(links, i, -1);
        changed = true;
      }
      blank_seen = true;
    }
    if (!changed) continue;
    // Short data is padded to 2000 bytes, so the copy below stays in bounds; anything longer is
    // cut there.
    links.resize(std::max<std::size_t>(links.size(), 2 * 5 * kLinks), 0);
    Bytes out = {0xFD, 0x99, 0x99, 0x00, 0x00, 0xD0, 0x07};
    out.insert(out.end(), links.begin(), links.begin() + 2 * 5 * kLinks);
    put_lump(path, std::move(out));
  }
}

// Every map gets its 36 definitions; a map that has more keeps them all,
// since its NPCs may name any of them.
void extend_npc_definitions() {
  if (!begin_fix_step(9, "Initialize extended NPC data...")) return;
  std::int64_t size = GETBINSIZE(binN);
  if (size <= 0) return;
  for (std::int32_t map = 0; map <= gen()[0]; map++) {
    std::string path = maplumpname(map, "n");
    Bytes bytes = lump_bytes(path);
    // With a record size of 30, this is 7 + 36 * 30 = 1087 bytes.
    std::size_t want = std::size_t(kDumpHeader + kMapNPCDefinitions * size);
    if (bytes.size() >= want) continue;
    bytes.resize(want, 0);
    put_lump(path, std::move(bytes));
  }
}

void default_text_box_portrait_palettes() {
  if (!begin_fix_step(11, "Initialize text box portrait data...")) return;
  std::string path = game_lump("say");
  if (!lump_exists(path)) return;
  Bytes bytes = lump_bytes(path);
  std::int64_t words = GETBINSIZE(binSAY) / 2;
  // Records too short to have word 202 are left alone, as the write would land in the next box.
  if (words <= 202) return;
  // Stops at the last box the lump holds, even if gen()[39] is higher, so no new boxes are added.
  // With 210 words to a record, box 2 is set at word 622.
  for (std::int64_t box = 0, last = last_record_held(bytes, words, gen()[39]); box <= last; box++)
    set_word_at(bytes, box * words + 202, -1);
  put_lump(path, std::move(bytes));
}

// The old song names: up to 100 values separated by commas or line ends,
// each trimmed of blanks and of one pair of double quotes.
void create_song_names() {
  rpgfix("Upgrading Song Name format...");
  std::vector<std::string> names(100);
  const Bytes& sng = lump_bytes(game_lump("sng"));
  std::size_t song = 0;
  std::string value;
  auto finish = [&names, &song, &value]() {
    // A value of blanks only gives an empty name but still takes its slot, which keeps later names
    // on their song numbers.
    std::size_t first = value.find_first_not_of(" \t\r"), last = value.find_last_not_of(" \t\r");
    std::string text = first == std::string::npos ? "" : value.substr(first, last - first + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    // Values after the hundredth are dropped.
    if (song < names.size()) names[song++] = text;
    value.clear();
  };
  for (std::uint8_t c : sng) {
    if (c == ',' || c == '\n')
      finish();
    else
      value += char(c);
  }
  // Takes a last value that has no comma or line end after it.
  if (!value.empty()) finish();
  // Stays 99 unless the loop, going down from there, finds a slot with a name or a song file; the
  // highest such slot becomes the last song.
  gen()[172] = 99;
  for (std::int32_t s = 99; s >= 1; s--) {
    if (!names[std::size_t(s)].empty() || real_isfile(game_lump(std::to_string(s))) ||
        real_isfile(workingdir_file("song" + std::to_string(s) + ".mid"))) {
      gen()[172] = s;
      break;
    }
  }
  // 32 bytes are the 16 words written per song below, so the two must change together.
  mark_binsize(binSONGDATA, 32);
  Bytes bytes;
  for (std::int32_t s = 0; s <= gen()[172]; s++) {
    std::vector<std::int32_t> record(16, 0);
    set_int_array_packed_string(names[std::size_t(s)], record, 0, 30);
    for (std::int32_t w = 0; w < 16; w++) set_word_at(bytes, 16 * s + w, record[std::size_t(w)]);
  }
  put_lump(workingdir_file("songdata.bin"), std::move(bytes));
}

void add_vehicle_data() {
  rpgfix("add vehicle data");
  std::string archive = finddatafile("maverlin.new", false);
  if (archive.empty()) return;
  std::string extracted = tmpdir_path() + "maverlin.veh";
  // A leftover file would otherwise pass for the extracted one if the archive did not hold the
  // lump.
  delete_file_if_present(extracted);
  unlumpfile(archive, "maverlin.veh", tmpdir_path(), false, false);
  bool existed = false;
  // The bytes are copied into memory here, so the extracted file can be deleted before they are
  // used.
  Bytes vehicles = lump_bytes(extracted, &existed);
  delete_file_if_present(extracted);
  if (!existed) return;
  put_lump(game_lump("veh"), std::move(vehicles));
  fix_vehicle_count();
}

}  // namespace upgrade_detail
