// Zone map documents on arbitrary bytes: loaded, every tile queried, saved
// and loaded again. Whatever loads answers the same after the round trip,
// and a tile never lists more than 15 zones.
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "gamedata/zonemaps.h"

using fuzzfiles::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  std::string path = dir.file("m.z");
  dir.write(path, data, size);
  ZoneMap z;
  LoadZoneMap(z, path);
  // Keep the per-input work bounded: huge empty maps are legal but slow.
  if (std::int64_t(z.width) * z.height > 1 << 20) return 0;
  for (std::int32_t y = 0; y < z.height; ++y)
    for (std::int32_t x = 0; x < z.width; ++x) check(GetZonesAtTile(z, x, y).size() <= 15);
  std::string again = dir.file("again.z");
  SaveZoneMap(z, again);
  ZoneMap back;
  LoadZoneMap(back, again);
  if (z.width > 0 && z.height > 0) {
    check(back.width == z.width && back.height == z.height);
    for (std::int32_t y = 0; y < z.height; ++y)
      for (std::int32_t x = 0; x < z.width; ++x) check(GetZonesAtTile(back, x, y) == GetZonesAtTile(z, x, y));
  }
  close_lazyclosed_files();
  return 0;
}
