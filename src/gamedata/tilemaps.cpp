/*
 * Reads, writes and merges map layer files, which hold a header with the map's size and then the
 * tiles, one byte each, layer after layer. The loaders share clamped_size and read_layer, so
 * layers loaded from one file have the same size and a full tile array even when the file is
 * short. Merging loads two versions of a file and carries their differences into layers in memory.
 * The rest looks up a layer's tileset in gmap and moves a tileset's animation record.
 */
#include "gamedata/tilemaps.h"

#include <algorithm>

#include "core/filelayer.h"
#include "core/messages.h"
#include "core/records.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"

namespace {

// Tiles a layer may hold beyond what its file provides: a short file still
// loads at its stated size, but a tiny file can't claim a gigabyte.
constexpr std::int64_t kMissingTileAllowance = 65536;

struct OpenedMap {
  std::int32_t width = 0, height = 0;
  std::int64_t length = 0;
};

std::int32_t header_word(int fnum, std::int64_t offset) { return read_words_at(fnum, offset, 1)[0]; }

// The clamped size of an open file, its height cut down when the file
// holds far fewer tiles than the header claims.
OpenedMap clamped_size(int fnum) {
  OpenedMap m;
  m.length = file_length(fnum);
  m.width = std::clamp(header_word(fnum, 7), kMinMapWidth, kMaxMapSide);
  m.height = std::clamp(header_word(fnum, 9), kMinMapHeight, kMaxMapSide);
  std::int64_t bound = std::max<std::int64_t>(m.length - kTilemapHeaderBytes, 0) + kMissingTileAllowance;
  // Rows are rounded up so that the bound is covered: with a bound of 65536 and a width of 1000,
  // (65536 + 999) / 1000 gives 66 rows, unless kMinMapHeight is more.
  if (std::int64_t(m.width) * m.height > bound)
    m.height = std::int32_t(std::max<std::int64_t>(kMinMapHeight, (bound + m.width - 1) / m.width));
  return m;
}

void read_layer(int fnum, const OpenedMap& m, std::int32_t k, TileMap& layer) {
  std::size_t tiles = std::size_t(m.width) * std::size_t(m.height);
  layer.width = m.width;
  layer.height = m.height;
  layer.layernum = k;
  layer.data.assign(tiles, 0);
  // Layer k begins after k whole layers. The tiles were zeroed above, so those the file can't
  // supply stay 0.
  if (file_seek(fnum, kTilemapHeaderBytes + std::int64_t(tiles) * k)) file_read(fnum, layer.data.data(), tiles);
}

// Carries over only the edits made between base and changed: with base 5 and changed 7 a layer
// tile 9 becomes 7, with both at 5 it stays 9. It indexes all three by the layer's length, so
// callers must compare sizes first.
void merge_layer(TileMap& layer, const TileMap& changed, const TileMap& base) {
  for (std::size_t i = 0; i < layer.data.size(); ++i)
    if (changed.data[i] != base.data[i]) layer.data[i] = changed.data[i];
}

bool same_size(const TileMap& a, const TileMap& b) { return a.width == b.width && a.height == b.height; }

}  // namespace

bool GetTilemapInfo(const std::string& filename, TilemapInfo& info) {
  info.error.clear();
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    info.error = "Couldn't open file";
  } else {
    OpenedFile file(fnum);
    info.width = header_word(fnum, 7);
    info.height = header_word(fnum, 9);
    std::string size = std::to_string(info.width) + "*" + std::to_string(info.height);
    if (info.width < kMinMapWidth || info.width > kMaxMapSide || info.height < kMinMapHeight ||
        info.height > kMaxMapSide) {
      info.error = "Bad map size " + size;
    } else {
      std::int64_t length = file_length(fnum);
      // Whole layers only: 2500 tile bytes at 1000 tiles a layer count as 2.
      std::int64_t layers = std::max<std::int64_t>(length - kTilemapHeaderBytes, 0) /
                            (std::int64_t(info.width) * info.height);
      info.layer_count = std::int32_t(std::min<std::int64_t>(layers, 1 << 30));
      if (layers == 0)
        info.error = "Bad file length or map size; " + size + ", " + std::to_string(length) + " bytes";
      else if (layers > kMaxMapLayers)
        info.error = "Too many layers: " + std::to_string(layers);
    }
  }
  if (info.error.empty()) return true;
  debug_at_errlvl(ErrorLevel::LogOnly, filename + ": " + info.error);
  return false;
}

void load_tilemap_file(TileMap& layer, const std::string& filename) {
  layer.data.clear();
  layer.data.shrink_to_fit();
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    // A file that won't open gives a blank map of the smallest size, without a message.
    layer.width = kMinMapWidth;
    layer.height = kMinMapHeight;
    layer.layernum = 0;
    layer.data.assign(std::size_t(kMinMapWidth) * kMinMapHeight, 0);
    return;
  }
  OpenedFile file(fnum);
  read_layer(fnum, clamped_size(fnum), 0, layer);
}

bool LoadTilemaps(std::vector<TileMap>& layers, const std::string& filename) {
  UnloadTilemaps(layers);
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Couldn't open tilemaps file " + filename);
    return false;
  }
  OpenedFile file(fnum);
  OpenedMap m = clamped_size(fnum);
  std::int64_t n = std::max<std::int64_t>(m.length - kTilemapHeaderBytes, 0) / (std::int64_t(m.width) * m.height);
  // At least one layer, so a file with less than a full layer still loads, its lacking tiles 0.
  layers.resize(std::size_t(std::clamp<std::int64_t>(n, 1, kMaxMapLayers)));
  for (std::size_t k = 0; k < layers.size(); ++k) read_layer(fnum, m, std::int32_t(k), layers[k]);
  return true;
}

// Frees the tiles but keeps the entries with their sizes, so after a failed LoadTilemaps the list
// has as many entries as before.
void UnloadTilemaps(std::vector<TileMap>& layers) {
  for (TileMap& layer : layers) {
    layer.data.clear();
    layer.data.shrink_to_fit();
  }
}

void SaveTilemap(const TileMap& layer, const std::string& filename) {
  std::vector<std::uint8_t> out(7, 0);
  append_word(out, layer.width);
  append_word(out, layer.height);
  std::size_t tiles = std::min(layer.data.size(), std::size_t(std::max(layer.width, 0)) * std::max(layer.height, 0));
  out.insert(out.end(), layer.data.begin(), layer.data.begin() + std::ptrdiff_t(tiles));
  // Pads missing tiles with 0, so the file's length agrees with the size in its header even when
  // data is short.
  out.resize(std::size_t(kTilemapHeaderBytes) + std::size_t(std::max(layer.width, 0)) * std::max(layer.height, 0), 0);
  write_file_bytes(filename, out);
}

void MergeTilemap(TileMap& layer, const std::string& changed_file, const std::string& base_file) {
  TileMap changed, base;
  load_tilemap_file(changed, changed_file);
  load_tilemap_file(base, base_file);
  if (!same_size(base, changed) || !same_size(changed, layer) ||
      layer.data.size() != std::size_t(layer.width) * std::size_t(layer.height)) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "MergeTilemap: nonmatching map sizes!");
    return;
  }
  merge_layer(layer, changed, base);
}

void MergeTilemaps(std::vector<TileMap>& layers, const std::string& changed_file, const std::string& base_file) {
  std::vector<TileMap> changed, base;
  LoadTilemaps(changed, changed_file);
  LoadTilemaps(base, base_file);
  // A list whose file didn't open is empty and so fails the count test. Checking everything before
  // the first merge keeps a mismatch from leaving some layers merged and others not.
  bool match = !layers.empty() && changed.size() == layers.size() && base.size() == layers.size();
  for (std::size_t k = 0; match && k < layers.size(); ++k)
    match = same_size(layers[k], layers[0]) && same_size(changed[k], layers[0]) && same_size(base[k], layers[0]) &&
            layers[k].data.size() == changed[k].data.size() && base[k].data.size() == changed[k].data.size();
  if (!match) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "MergeTilemap: nonmatching map sizes/num layers!");
    return;
  }
  for (std::size_t k = 0; k < layers.size(); ++k) merge_layer(layers[k], changed[k], base[k]);
}

std::int32_t layer_tileset_index(std::int32_t layer) {
  if (layer < 0 || layer > 15) {
    report_engine_bug("layer_tileset_index: Bad map layer " + std::to_string(layer));
    return 0;
  }
  // Three separate runs of words: layers 0-2 use 22-24, layers 3-7 use 26-30 and layers 8-15 use
  // 370-377.
  if (layer <= 2) return 22 + layer;
  if (layer <= 7) return 23 + layer;
  return 362 + layer;
}

std::int32_t get_layer_tileset(std::int32_t layer, std::span<std::int32_t> gmap) {
  std::size_t index = std::size_t(layer_tileset_index(layer));
  // The index is at least 22, so past this test gmap[0] exists too.
  if (gmap.size() <= index) return 0;
  std::int32_t v = gmap[index];
  // A positive word is the tileset plus one, and 0 falls back on gmap[0]: 3 gives tileset 2, while
  // 0 with gmap[0] at 5 gives 5.
  if (v > 0) return v - 1;
  if (v == 0 && gmap[0] >= 0) return gmap[0];
  debug_at_errlvl(ErrorLevel::ErrorScreen,
                  "Map corruption: a layer tileset set to " + std::to_string(v == 0 ? gmap[0] : v));
  // Repairs the caller's words, so the next lookup of this layer gives no second message.
  gmap[index] = 0;
  if (gmap[0] < 0) gmap[0] = 0;
  return 0;
}

std::vector<std::int32_t> check_layer_tilesets(std::int32_t layer_count, std::span<std::int32_t> gmap) {
  std::vector<std::int32_t> tilesets;
  for (std::int32_t layer = 0; layer < std::min(layer_count, kMaxMapLayers); ++layer)
    tilesets.push_back(get_layer_tileset(layer, gmap));
  return tilesets;
}

void load_tile_anims(std::int32_t tileset, TileAnimWords& anim_words) {
  // A negative number leaves anim_words as they were.
  if (tileset < 0) {
    log_once_at_errlvl(ErrorLevel::ErrorScreen,
                       "Corrupt map data: invalid tileset " + std::to_string(tileset) + " loading animations");
    return;
  }
  std::array<int, 40> record{};
  loadrecord_from_file(record, game_lump("tap"), 40, tileset, false, true);
  std::copy(record.begin(), record.end(), anim_words.begin());
}

void save_tile_anims(std::int32_t tileset, const TileAnimWords& anim_words) {
  std::array<int, 40> record{};
  // The record is 40 words whatever the length of anim_words, which must hold at least that many.
  std::copy(anim_words.begin(), anim_words.begin() + 40, record.begin());
  storerecord_to_file(record, game_lump("tap"), 40, tileset);
}
