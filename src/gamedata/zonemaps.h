// Zone maps: named, possibly overlapping sets of a map's tiles, held for
// fast membership tests (a tile word of slot bits into its 4 by 4 block's
// list of ids; only crowded tiles get a private list), and their document
// form, the per-map lump "z".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/xypair.h"

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

constexpr std::int32_t kZoneSlots = 15;
constexpr std::uint16_t kFreedZoneSlot = 65535;
constexpr std::uint16_t kCrowdedTileBit = 0x8000;
// Sides the document may give: those of a tile map.
constexpr std::int32_t kMaxZoneMapSide = 32678;

struct ZoneInfo {
  std::int32_t id = 0;
  std::string name;
  std::int32_t tile_count = 0;
  std::array<std::int32_t, 3> extra{};
};

using ZoneIdList = std::array<std::uint16_t, 16>;

struct ZoneMap {
  std::vector<ZoneInfo> zones;
  std::int32_t width = 0, height = 0;
  std::int32_t blocks_across = 0, blocks_down = 0;
  std::vector<std::uint16_t> tiles;
  std::vector<ZoneIdList> block_ids;
  // Key y | x << 16.
  std::unordered_map<std::uint32_t, ZoneIdList> crowded;
  std::int32_t zone_count() const { return std::int32_t(zones.size()); }
};

void zonemap_init(ZoneMap& zonemap, std::int32_t width, std::int32_t height);
// SetZoneTile(zonemap, id, x, y): the id comes before the position.
bool SetZoneTile(ZoneMap& zonemap, std::int32_t id, std::int32_t x, std::int32_t y);
void UnsetZoneTile(ZoneMap& zonemap, std::int32_t id, std::int32_t x, std::int32_t y);
bool CheckZoneAtTile(const ZoneMap& zonemap, std::int32_t id, std::int32_t x, std::int32_t y);
void ListZonesAtTile(const ZoneMap& zonemap, std::vector<std::int32_t>& ids, std::int32_t x, std::int32_t y,
                     std::int32_t max_id = 65534);
std::vector<std::int32_t> GetZonesAtTile(const ZoneMap& zonemap, std::int32_t x, std::int32_t y,
                                         std::int32_t max_id = 65534);
ZoneInfo& GetZoneInfo(ZoneMap& zonemap, std::int32_t id);

void LoadZoneMap(ZoneMap& zonemap, const std::string& filename);
void SaveZoneMap(const ZoneMap& zonemap, const std::string& filename, std::optional<XYWHRect> rect = std::nullopt);
void DeserializeZoneTiles(ZoneMap& zonemap, RELOAD::ReloadNode* root);
void SerializeZoneTiles(const ZoneMap& zonemap, RELOAD::ReloadNode* root, std::optional<XYWHRect> rect = std::nullopt);
