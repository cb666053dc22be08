// The .pal loader on arbitrary bytes, which become the game's palette file.
// The header read back must be the one the bytes hold; a palette loaded on
// its own must be null past the count and otherwise hold the record's bytes
// (0 past the end of the file); the cache filled from the file must hold
// the same palettes under their numbers, also after one is re-read.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/fileio.h"
#include "fuzz_files.h"
#include "graphics/draw/palette.h"
#include "graphics/sprites/spritefiles.h"

namespace {

using fuzzfiles::check;

struct Layout {
  std::int32_t count;
  std::int32_t header;
};

// The header as the file layout gives it; missing bytes read as 0.
Layout layout(const std::uint8_t* data, std::size_t size) {
  std::uint8_t head[4] = {};
  std::memcpy(head, data, std::min<std::size_t>(size, 4));
  auto le16 = [](const std::uint8_t* b) { return std::int16_t(b[0] | b[1] << 8); };
  if (le16(head) == 4444) return {le16(head + 2) + 1, 16};
  return {100, 7};
}

void check_colours(const Palette16* pal, const std::uint8_t* data, std::size_t size, Layout l, std::int32_t num) {
  check(pal && pal->numcolors == 16);
  std::int64_t start = l.header + std::int64_t(16) * num;
  for (std::int64_t i = 0; i < 16; i++) {
    std::int64_t at = start + i;
    std::uint8_t want = at < std::int64_t(size) ? data[at] : 0;
    check(pal->col[i] == want);
  }
  for (int i = 16; i < 256; i++) check(pal->col[i] == 0);
}

std::string g_base;
std::string game_base() { return g_base; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzfiles::Folder& dir = fuzzfiles::folder();
  if (g_base.empty()) {
    g_base = dir.file("game");
    GameFileHooks hooks;
    hooks.game_base = game_base;
    set_game_file_hooks(hooks);
  }
  const std::string path = dir.file("game.pal");
  dir.write(path, data, size);
  const Layout want = layout(data, size);

  int fnum = 0;
  std::int32_t count = -1, header = -1;
  check(open_pal_file(path, fnum, count, header));
  file_close(fnum);
  check(count == want.count && header == want.header);

  for (std::int32_t num : {0, 1, 99, 100, count - 1, count}) {
    if (num < 0) continue;
    Palette16* pal = PALETTE16_LOAD_PAL_UNCACHED(path, num);
    if (num >= count) {
      check(pal == nullptr);
      continue;
    }
    check_colours(pal, data, size, want, num);
    check(pal->refcount == 1 && pal->palnum == -1);
    palette16_unload(&pal);
  }

  PALETTE16_RELOAD_CACHE();
  if (count > 0) palette16_update_cache(count - 1);
  // The first and the last palettes; a header may promise 32768.
  for (std::int32_t num = 0; num < count; num = num == 63 ? std::max(count - 1, 64) : num + 1) {
    Palette16* pal = palette16_load(num, -2, 0, true);
    check_colours(pal, data, size, want, num);
    check(pal->palnum == num && pal->refcount == 2);
    palette16_unload(&pal);
  }
  // One past the cache is a blank palette of the caller's own.
  Palette16* blank = palette16_load(std::max(count, 0), -2, 0, false);
  check(blank && blank->refcount == 1 && blank->palnum == -1);
  palette16_unload(&blank);
  palette16_empty_cache();
  return 0;
}
