// Loading a menu from menus.bin and its items from menuitem.bin.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/filelayer.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/records.h"
#include "game/menus/menu_defs.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

// The records' fields by 16-bit word; a record shorter than these reads the
// missing words as 0.
constexpr std::int32_t kMenuWords = 28, kItemWords = 34;
constexpr std::int32_t kMenuNameLength = 20, kItemCaptionLength = 38;
constexpr std::int32_t kGenMaxMenu = 80, kGenMaxMenuItem = 81;

// Word 0 the name's length, its characters from word 1.
enum MenuWord : std::int32_t {
  kBoxStyle = 11, kTextColour, kMaxRows, kBits, kOffsetX, kOffsetY, kAnchorX, kAnchorY, kTextAlign,
  kMinChars, kMaxChars, kBorder, kOnClose, kEscMenu, kUnread, kSpacing, kDisabledColour,
};
// Word 1 the caption's length, its characters from word 2.
enum ItemWord : std::int32_t {
  kOwner = 0, kPosition = 21, kType, kSubtype, kTag1, kTag2, kSetTag, kTogTag, kItemBits, kExtra0,
  kColour = 32, kDisabledCol,
};

// Record `record` of a file of records of `bytes` bytes, at least `words`
// words long; a short or missing file reads as zeros.
std::vector<int> read_record(const std::string& file, std::int32_t bytes, std::int32_t record, std::int32_t words) {
  std::int32_t size = bytes / 2;
  std::vector<int> w(std::size_t(std::max(words, size)), 0);
  if (size > 0) loadrecord_from_file(w, file, size, record, false, true);
  return w;
}

void read_menu_record(const std::string& file, MenuDef& menu, std::int32_t record) {
  std::vector<int> w = read_record(file, GETBINSIZE(binMENUS), record, kMenuWords);
  menu.record = record;
  menu.name = int_array_packed_string(w, 0, kMenuNameLength);
  menu.boxstyle = w[kBoxStyle];
  menu.textcolor = w[kTextColour];
  menu.maxrows = w[kMaxRows];
  bitset_to_menu_bits(menu, w[kBits]);
  menu.offset = {w[kOffsetX], w[kOffsetY]};
  menu.anchor = {w[kAnchorX] + 1, w[kAnchorY] + 1};
  menu.textalign = w[kTextAlign] + 1;
  menu.min_chars = w[kMinChars];
  menu.max_chars = w[kMaxChars];
  menu.bordersize = w[kBorder];
  menu.on_close = w[kOnClose];
  menu.esc_menu = w[kEscMenu];
  menu.itemspacing = w[kSpacing];
  menu.disabled_textcolor = w[kDisabledColour];
  menu.draw_count = 0;
  menu.align = {1, 1};
}

std::unique_ptr<MenuDefItem> item_from_record(const std::vector<int>& w) {
  auto item = std::make_unique<MenuDefItem>();
  item->caption = int_array_packed_string(w, 1, kItemCaptionLength);
  item->type = w[kType];
  item->subtype = w[kSubtype];
  item->tag1 = w[kTag1];
  item->tag2 = w[kTag2];
  item->settag = w[kSetTag];
  item->togtag = w[kTogTag];
  bitset_to_menu_item_bits(*item, w[kItemBits]);
  for (std::size_t i = 0; i < 3; i++) item->extra[i] = w[std::size_t(kExtra0) + i];
  item->col = w[kColour];
  item->disabled_col = w[kDisabledCol];
  return item;
}

// The file's length over the record size, to the nearest whole record.
std::int64_t record_count(const std::string& file, std::int32_t bytes) {
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) return 0;
  OpenedFile held(fnum, OpenedFile::Close::Lazily);
  std::int64_t length = file_length(fnum);
  if (bytes <= 0 || length <= 0) return 0;
  double count = std::nearbyint(double(length) / double(bytes));
  return std::int64_t(std::min(count, double(std::numeric_limits<std::int32_t>::max())));
}

void load_menu_items(const std::string& file, MenuDef& menu, std::int32_t record) {
  const std::int32_t bytes = GETBINSIZE(binMENUITEM);
  const std::int64_t count = record_count(file, bytes);
  std::int32_t& last = gen()[kGenMaxMenuItem];
  if (std::int64_t(last) + 1 != count) {
    debug_at_errlvl(ErrorLevel::DebugLine, "menuitem.bin record count sanity check failed " + std::to_string(last) +
                                               "->" + std::to_string(count - 1));
    last = std::int32_t(count - 1);
  }
  if (bytes / 2 <= 0) return;
  // Positions index this, so one outside the file's records would cost
  // memory and a line per gap for no item: such a record is skipped.
  std::vector<std::unique_ptr<MenuDefItem>> by_position;
  RecordRun run(file);
  for (std::int32_t r = 0; r <= last; r++) {
    std::vector<int> w = read_record(file, bytes, r, kItemWords);
    if (w[kOwner] != record + 1) continue;
    std::int32_t position = w[kPosition];
    if (position < 0 || position > last) {
      debug_at_errlvl(ErrorLevel::DebugLine, "menu " + std::to_string(record) + " item record " + std::to_string(r) +
                                                 " has position " + std::to_string(position) + ", skipped");
      continue;
    }
    if (by_position.size() <= std::size_t(position)) by_position.resize(std::size_t(position) + 1);
    // A later record of the same position takes its place; the earlier
    // item goes with the slot's old owner.
    by_position[std::size_t(position)] = item_from_record(w);
  }
  for (std::size_t p = 0; p < by_position.size(); p++) {
    if (!by_position[p]) {
      debug_at_errlvl(ErrorLevel::DebugLine, "menu " + std::to_string(record) + " item " + std::to_string(p) +
                                                 " could not be found in " + file);
      continue;
    }
    dlist_insert_after(menu.itemlist, menu.itemlist.last, by_position[p].release());
  }
  sort_menu_items(menu);
}

}  // namespace

void load_menu_data(const std::array<std::string, 2>& menu_files, MenuDef& menu, std::int32_t record,
                    bool ignore_items) {
  clear_menu_def(menu);
  if (record < 0 || record > gen()[kGenMaxMenu]) return;
  read_menu_record(menu_files[0], menu, record);
  if (!ignore_items) load_menu_items(menu_files[1], menu, record);
}

std::array<std::string, 2> game_menu_files() { return {workingdir_file("menus.bin"), workingdir_file("menuitem.bin")}; }
