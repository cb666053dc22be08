/*
 * Keeps zone membership per tile and converts it to and from RELOAD documents. A tile's low 15
 * bits pick slots in an id list, shared by its 4 by 4 block until that list has no slot for a new
 * id; the tile then gets a private copy and its top bit is set. Setting and unsetting tiles keep
 * the words, the lists and each zone's tile_count in step, so they should not be changed
 * separately. Loading sizes the map first, then reads the zone records, then replays the row spans
 * through SetZoneTile; saving writes the same spans back.
 */
#include "gamedata/zonemaps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/messages.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

bool inside(const ZoneMap& z, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < z.width && y < z.height;
}

std::size_t tile_index(const ZoneMap& z, std::int32_t x, std::int32_t y) {
  return std::size_t(y) * std::size_t(z.width) + std::size_t(x);
}

// Both coordinates must fit in 16 bits for keys to be unique; x = 2, y = 3 gives 131075.
std::uint32_t crowded_key(std::int32_t x, std::int32_t y) { return std::uint32_t(y) | (std::uint32_t(x) << 16); }

// The position must be inside the map. A tile's crowded bit and its entry in crowded go together:
// at() throws if the bit is set without one. Otherwise, in a map 10 blocks across, tile (9, 5)
// uses block 1 * 10 + 2 = 12.
const ZoneIdList& list_of(const ZoneMap& z, std::int32_t x, std::int32_t y) {
  if (z.tiles[tile_index(z, x, y)] & kCrowdedTileBit) return z.crowded.at(crowded_key(x, y));
  return z.block_ids[std::size_t(y / 4) * std::size_t(z.blocks_across) + std::size_t(x / 4)];
}

ZoneIdList& list_of(ZoneMap& z, std::int32_t x, std::int32_t y) {
  return const_cast<ZoneIdList&>(list_of(static_cast<const ZoneMap&>(z), x, y));
}

// The slot step 5 of adding a tile takes, or -1 when the list is full.
std::int32_t find_slot(ZoneIdList& list, std::uint16_t id) {
  std::int32_t freed = -1;
  // A 0 ends the used part of a list, so an id not met before it is not in the list. Freed slots
  // are passed over while a 0 remains: adding 9 to {5, 65535, 7, 0, ...} takes slot 3, not slot 1.
  // The sixteenth entry is not used, as bit 15 of the tile word is the crowded flag.
  for (std::int32_t i = 0; i < kZoneSlots; ++i) {
    if (list[std::size_t(i)] == id) return i;
    if (list[std::size_t(i)] == 0) {
      list[std::size_t(i)] = id;
      return i;
    }
    if (list[std::size_t(i)] == kFreedZoneSlot) {
      if (i == kZoneSlots - 1) {
        list[std::size_t(i)] = id;
        return i;
      }
      freed = i;
    }
  }
  if (freed >= 0) list[std::size_t(freed)] = id;
  return freed;
}

// A node of the file form: its size, a name index, a type and a child
// count, with no value.
constexpr std::uintmax_t kSmallestNodeBytes = 7;

void error_line(const std::string& text) { debug_at_errlvl(ErrorLevel::ErrorLine, text); }

// Runs alternate between outside and inside the zone, so a run too long for one byte is split by a
// zero-length run of the other kind: 300 becomes 255, 0, 45.
void put_spans(std::vector<std::uint8_t>& out, std::int32_t run) {
  while (run > 255) {
    out.push_back(255);
    out.push_back(0);
    run -= 255;
  }
  out.push_back(std::uint8_t(run));
}

}  // namespace

// Drops all former zones, tiles and private lists. Negative sides become 0, and partial blocks at
// the edges count as whole ones: a width of 10 needs 3 blocks.
void zonemap_init(ZoneMap& z, std::int32_t width, std::int32_t height) {
  z = ZoneMap{};
  z.width = std::max(width, 0);
  z.height = std::max(height, 0);
  z.blocks_across = (z.width + 3) / 4;
  z.blocks_down = (z.height + 3) / 4;
  z.tiles.assign(std::size_t(z.width) * std::size_t(z.height), 0);
  z.block_ids.assign(std::size_t(z.blocks_across) * std::size_t(z.blocks_down), ZoneIdList{});
}

bool CheckZoneAtTile(const ZoneMap& z, std::int32_t id, std::int32_t x, std::int32_t y) {
  if (!inside(z, x, y)) return false;
  std::uint16_t word = z.tiles[tile_index(z, x, y)];
  // A tile in no zone answers without looking at any list.
  if ((word & 0x7FFF) == 0) return false;
  const ZoneIdList& list = list_of(z, x, y);
  for (std::int32_t i = 0; i < kZoneSlots; ++i) {
    // Finding the id only shows that the list has a slot for it, perhaps for a neighbouring tile;
    // this tile's own bit decides.
    if (list[std::size_t(i)] == id) return (word >> i) & 1;
    if (list[std::size_t(i)] == 0) return false;
  }
  return false;
}

// Adds an unnamed record when the id has none. The reference is good only until zones next grows,
// which a later call with a new id can cause.
ZoneInfo& GetZoneInfo(ZoneMap& z, std::int32_t id) {
  for (ZoneInfo& info : z.zones)
    if (info.id == id) return info;
  ZoneInfo info;
  info.id = id;
  z.zones.push_back(info);
  return z.zones.back();
}

bool SetZoneTile(ZoneMap& z, std::int32_t id, std::int32_t x, std::int32_t y) {
  if (!inside(z, x, y)) return false;
  // Leaving early for a tile already in the zone keeps tile_count from counting it twice.
  if (CheckZoneAtTile(z, id, x, y)) return true;
  ZoneInfo& info = GetZoneInfo(z, id);
  std::uint16_t& word = z.tiles[tile_index(z, x, y)];
  if ((word & 0x7FFF) == 0x7FFF) {
    error_line("SetZoneTile: tile too full");
    return false;
  }
  // Counting before the slot is found is sound because nothing below can fail: the tile has at
  // most 14 ids here, so a private list has room for one more.
  info.tile_count++;
  std::int32_t slot = find_slot(list_of(z, x, y), std::uint16_t(id));
  if (slot < 0) {
    const ZoneIdList block = list_of(z, x, y);
    ZoneIdList priv{};
    std::int32_t copied = 0;
    // Only this tile's ids move to the private list, packed into the lowest slots, so the word
    // must be rebuilt to match. Bits 0, 2 and 5 become slots 0 to 2 and the word 0x8007; the new
    // id then takes slot 3, giving 0x800F.
    for (std::int32_t i = 0; i < kZoneSlots; ++i)
      if ((word >> i) & 1) priv[std::size_t(copied++)] = block[std::size_t(i)];
    word = std::uint16_t(kCrowdedTileBit | ((1u << copied) - 1));
    ZoneIdList& list = z.crowded[crowded_key(x, y)] = priv;
    slot = find_slot(list, std::uint16_t(id));
  }
  word = std::uint16_t(word | (1u << slot));
  return true;
}

void UnsetZoneTile(ZoneMap& z, std::int32_t id, std::int32_t x, std::int32_t y) {
  if (!inside(z, x, y)) return;
  ZoneIdList& list = list_of(z, x, y);
  std::uint16_t& word = z.tiles[tile_index(z, x, y)];
  std::int32_t slot = -1;
  for (std::int32_t i = 0; i < kZoneSlots && slot < 0; ++i)
    if (list[std::size_t(i)] == id) slot = i;
  if (slot < 0 || !((word >> slot) & 1)) return;
  GetZoneInfo(z, id).tile_count--;
  if (word & kCrowdedTileBit) {
    // The slot is marked freed rather than set to 0, since a 0 would end searches early and hide
    // the ids in later slots.
    list[std::size_t(slot)] = kFreedZoneSlot;
  } else {
    std::int32_t users = 0;
    // A shared slot can be freed only when no other tile of the block uses it. Crowded tiles are
    // left out because their bits refer to their private lists. This tile's bit is still set
    // during the count, so a count of 1 means it was the last user; the bit must be cleared
    // afterwards.
    for (std::int32_t ty = y / 4 * 4; ty < std::min(y / 4 * 4 + 4, z.height); ++ty)
      for (std::int32_t tx = x / 4 * 4; tx < std::min(x / 4 * 4 + 4, z.width); ++tx) {
        std::uint16_t w = z.tiles[tile_index(z, tx, ty)];
        users += !(w & kCrowdedTileBit) && ((w >> slot) & 1);
      }
    if (users == 1) list[std::size_t(slot)] = kFreedZoneSlot;
  }
  word = std::uint16_t(word & ~(1u << slot));
}

void ListZonesAtTile(const ZoneMap& z, std::vector<std::int32_t>& ids, std::int32_t x, std::int32_t y,
                     std::int32_t max_id) {
  // ids comes back empty for a position outside the map; otherwise it is in slot order, with
  // max_id itself included.
  ids.clear();
  if (!inside(z, x, y)) return;
  const ZoneIdList& list = list_of(z, x, y);
  std::uint16_t word = z.tiles[tile_index(z, x, y)];
  for (std::int32_t i = 0; i < kZoneSlots; ++i)
    if (((word >> i) & 1) && list[std::size_t(i)] <= max_id) ids.push_back(list[std::size_t(i)]);
}

std::vector<std::int32_t> GetZonesAtTile(const ZoneMap& z, std::int32_t x, std::int32_t y, std::int32_t max_id) {
  std::vector<std::int32_t> ids;
  ListZonesAtTile(z, ids, x, y, max_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void LoadZoneMap(ZoneMap& z, const std::string& filename) {
  // Until zonemap_init is reached, each failure leaves z as it was. A bad zone id comes later: z
  // then has the new size and the zones read so far, but no tiles.
  ReloadDocument* doc = LOADDOCUMENT(filename, LOAD_WHOLE_TREE);
  if (!doc) return;
  ReloadNode* root = DocumentRoot(doc);
  std::string root_name = root ? NodeName(root) : "";
  if (root_name != "zonemap") {
    error_line("LoadZoneMap: " + filename + " does not appear to be a zonemap: root is named " + root_name);
    FreeDocument(doc);
    return;
  }
  std::int64_t w = ChildInteger(root, "w"), h = ChildInteger(root, "h");
  ReloadNode* zones = ChildByName(root, "zones");
  // Every row of the map is written as a "y" node of its own, so a map
  // cannot be taller than the smallest nodes its file has room for.
  std::error_code ec;
  std::uintmax_t file_bytes = std::filesystem::file_size(filename, ec);
  // An unreadable file size gives 0 rows, which refuses the map. A file of 700 bytes can hold at
  // most 100 rows, so a false height is refused before memory is taken for it.
  std::int64_t rows_held = ec ? 0 : std::int64_t(file_bytes / kSmallestNodeBytes);
  if (w <= 0 || h <= 0 || w > kMaxZoneMapSide || h > kMaxZoneMapSide || h > rows_held) {
    error_line("LoadZoneMap: " + filename + " - bad size " + std::to_string(w) + "*" + std::to_string(h));
  } else if (!zones) {
    error_line("LoadZoneMap: 'zones' missing");
  } else {
    zonemap_init(z, std::int32_t(w), std::int32_t(h));
    bool bad_id = false;
    for (ReloadNode* zn = FirstChildNode(zones, "zone"); zn && !bad_id; zn = NextSiblingNode(zn, "zone")) {
      ZoneInfo info;
      info.id = std::int32_t(NodeInteger(zn));
      if (info.id <= 0 || info.id > 65534) {
        error_line("LoadZoneMap: " + filename + " - bad zone id");
        bad_id = true;
        break;
      }
      info.name = ChildString(zn, "name");
      for (ReloadNode* e = FirstChildNode(zn, "extra"); e; e = NextSiblingNode(e, "extra")) {
        std::int64_t k = NodeInteger(e);
        if (k >= 0 && k <= 2)
          info.extra[std::size_t(k)] = std::int32_t(ChildInteger(e, "int"));
        else
          error_line("LoadZoneMap: " + filename + " - unprocessed extra num " + std::to_string(k));
      }
      // tile_count starts at 0 here and is built up as DeserializeZoneTiles sets the tiles.
      z.zones.push_back(info);
    }
    if (!bad_id) DeserializeZoneTiles(z, root);
  }
  FreeDocument(doc);
}

// Adds to the tiles z already has, so z must have been sized by zonemap_init first.
void DeserializeZoneTiles(ZoneMap& z, ReloadNode* root) {
  ReloadNode* rows = ChildByName(root, "rows");
  if (!rows) {
    error_line("DeserializeZoneTiles: No 'rows' node!");
    return;
  }
  bool damaged = false;
  for (ReloadNode* yn = FirstChildNode(rows, "y"); yn; yn = NextSiblingNode(yn, "y")) {
    std::int64_t row = NodeInteger(yn);
    for (ReloadNode* zn = FirstChildNode(yn, "zone"); zn; zn = NextSiblingNode(zn, "zone")) {
      std::int64_t id = NodeInteger(zn);
      if (id <= 0 || id > 65534) {
        error_line("DeserializeZoneTiles: bad zone id " + std::to_string(id));
        continue;
      }
      ReloadNode* spans = ChildByName(zn, "spans");
      // The size is passed explicitly because span data may contain zero bytes, which would
      // otherwise end the string.
      std::string bytes = spans ? std::string(NodeZString(spans), std::size_t(NodeZStringSize(spans))) : "";
      // One line for a zone's row, at its first tile that can't be set: the
      // spans of a damaged row may name far more tiles than the row has.
      bool reported = false, past_end = false;
      auto fail = [&](std::int64_t at) {
        if (!reported)
          error_line("DeserializeZoneTiles: Couldn't set zone " + std::to_string(id) + " at " + std::to_string(at) +
                     "," + std::to_string(row));
        reported = damaged = true;
      };
      std::int64_t x = 0;
      // Bytes come in pairs, a gap and then a length: 2, 3, 1, 4 sets x 2 to 4 and 6 to 9. An odd
      // last byte is ignored.
      for (std::size_t i = 0; i + 1 < bytes.size() && !past_end; i += 2) {
        x += std::uint8_t(bytes[i]);
        for (std::int32_t k = 0; k < std::uint8_t(bytes[i + 1]); ++k, ++x) {
          if (x >= z.width || row < 0 || row >= z.height) {
            fail(x);
            past_end = true;
            break;
          }
          std::int32_t tx = std::int32_t(x), ty = std::int32_t(row);
          if (CheckZoneAtTile(z, std::int32_t(id), tx, ty)) continue;
          // Once reported, full tiles are not offered again: each offer logs.
          bool full = (z.tiles[tile_index(z, tx, ty)] & 0x7FFF) == 0x7FFF;
          if ((full && reported) || !SetZoneTile(z, std::int32_t(id), tx, ty)) fail(x);
        }
      }
    }
  }
  if (damaged)
    debug_at_errlvl(ErrorLevel::LogAndPopup,
                    "Zone data seems corrupt, there was an error loading it (see error log with Ctrl-F8)");
}

void SerializeZoneTiles(const ZoneMap& z, ReloadNode* root, std::optional<XYWHRect> rect) {
  XYWHRect r = rect.value_or(XYWHRect{0, 0, z.width, z.height});
  ReloadNode* rows = AppendChildNode(root, "rows");
  // Only the tiles visited are clipped to the map; the positions written stay relative to the
  // rectangle's own corner.
  std::int32_t first = std::max(r.x, 0), last = std::min(z.width - 1, r.x + r.wide - 1);
  std::vector<std::int32_t> ids;
  for (std::int32_t y = std::max(r.y, 0); y < std::min(z.height, r.y + r.high); ++y) {
    // A row without zones still gets its node, which LoadZoneMap's height check relies on.
    ReloadNode* yn = AppendChildInteger(rows, "y", y - r.y);
    std::vector<std::int32_t> written;
    for (std::int32_t x = first; x <= last; ++x) {
      // Ascending, so the output depends on the tiles alone, not on the
      // order the ids took their slots in.
      ids = GetZonesAtTile(z, x, y, 65534);
      for (std::int32_t id : ids) {
        // A zone's whole row is written when its first tile is met, so later tiles must skip it.
        if (std::find(written.begin(), written.end(), id) != written.end()) continue;
        written.push_back(id);
        std::vector<std::uint8_t> out;
        put_spans(out, x - r.x);
        bool in = true;
        std::int32_t run = 0;
        for (std::int32_t cx = x; cx <= last; ++cx) {
          if (CheckZoneAtTile(z, id, cx, y) == in) {
            ++run;
          } else {
            put_spans(out, run);
            in = !in;
            run = 1;
          }
        }
        // A closing gap is left out, which keeps the bytes in pairs. In a row 8 wide, a zone on x
        // 2 to 4 and 6 gives 2, 3, 1, 1.
        if (in) put_spans(out, run);
        ReloadNode* zn = AppendChildInteger(yn, "zone", id);
        SetNodeZString(AppendChildNode(zn, "spans"), reinterpret_cast<const char*>(out.data()), int(out.size()));
      }
    }
  }
}

void SaveZoneMap(const ZoneMap& z, const std::string& filename, std::optional<XYWHRect> rect) {
  ReloadDocument* doc = CreateDocument();
  if (!doc) return;
  ReloadNode* root = CREATENODE(doc, "zonemap");
  SETROOTNODE(doc, root);
  SetChildInteger(root, "w", rect ? rect->wide : z.width);
  SetChildInteger(root, "h", rect ? rect->high : z.height);
  ReloadNode* zones = AppendChildNode(root, "zones");
  for (const ZoneInfo& info : z.zones) {
    ReloadNode* zn = AppendChildInteger(zones, "zone", info.id);
    // tile_count covers the whole map, so a zone with tiles only outside rect is not marked.
    if (info.tile_count == 0) MARKPROVISIONAL(zn);
    if (!info.name.empty()) SetChildString(zn, "name", info.name);
    for (std::int32_t k = 0; k < 3; ++k)
      if (info.extra[std::size_t(k)]) SetChildInteger(AppendChildInteger(zn, "extra", k), "int", info.extra[std::size_t(k)]);
  }
  SerializeZoneTiles(z, root, rect);
  SerializeBin(filename, doc);
  FreeDocument(doc);
}
