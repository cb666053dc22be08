// Tile map files on arbitrary bytes: the header check, both loaders and a
// merge of the input into itself and into a one-layer copy. A passing
// check must agree with the file's length; loaded layers hold exactly
// their width times height tiles, and never far more than the file holds.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "gamedata/tilemaps.h"

using fuzzfiles::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  std::string path = dir.file("m.t");
  dir.write(path, data, size);
  TilemapInfo info;
  if (GetTilemapInfo(path, info)) {
    check(info.layer_count >= 1 && info.layer_count <= 16);
    check(std::int64_t(info.layer_count) * info.width * info.height + 11 <= std::int64_t(size));
  }
  std::vector<TileMap> layers;
  check(LoadTilemaps(layers, path));
  check(!layers.empty() && layers.size() <= 16);
  for (const TileMap& layer : layers) {
    check(layer.data.size() == std::size_t(layer.width) * std::size_t(layer.height));
    check(layer.data.size() <= std::max<std::size_t>(size, 32678 * 10) + 65536 + 32678);
  }
  TileMap one;
  load_tilemap_file(one, path);
  check(one.data == layers[0].data);
  MergeTilemaps(layers, path, path);
  MergeTilemap(layers[0], path, path);
  check(layers[0].data == one.data);
  SaveTilemap(one, dir.file("one.t"));
  MergeTilemap(one, dir.file("one.t"), path);
  close_lazyclosed_files();
  return 0;
}
