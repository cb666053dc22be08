/*
 * Keeps the palettes of the .pal file in memory by palette number and hands out counted references
 * to them. open_pal_file tells two file layouts apart and yields the record count and header size
 * from which read_record finds a palette. The functions that fill, empty and update the cache
 * share g_cache. palette16_load looks in g_cache alone and does not read the file, so the cache
 * has to be filled first.
 */
#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/filelayer.h"
#include "core/messages.h"
#include "graphics/draw/gfxmath.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/palette_private.h"
#include "graphics/sprites/spritefiles.h"

namespace {

constexpr std::int16_t kCurrentFormMagic = 4444;
constexpr std::int32_t kRecordBytes = 16;

// Indexed by palette number; each entry holds one reference.
std::vector<Palette16*> g_cache;

std::int16_t le16(const std::uint8_t* b) { return std::int16_t(b[0] | b[1] << 8); }

// Bytes past the end of a short file stay 0.
Palette16* read_record(int fnum, std::int32_t header_size, std::int32_t num) {
  Palette16* pal = palette16_new(16);
  if (!pal) return nullptr;
  // Record 3 behind a 16-byte header starts at 16 + 16 * 3 = 64. After a failed seek the palette
  // is returned as palette16_new made it.
  if (file_seek(fnum, header_size + std::int64_t(kRecordBytes) * num)) file_read(fnum, pal->col, kRecordBytes);
  return pal;
}

}  // namespace

// On true the file is still open and fnum belongs to the caller. A size mismatch is logged, but
// the header's count stands.
bool open_pal_file(const std::string& path, int& fnum, std::int32_t& count, std::int32_t& header_size) {
  count = 0;
  header_size = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ | OR_ERROR, fnum) != 0) return false;
  std::uint8_t head[4] = {};
  file_read(fnum, head, sizeof head);
  if (le16(head) == kCurrentFormMagic) {
    std::int32_t last = le16(head + 2);
    count = last + 1;
    header_size = 16;
    std::int64_t length = file_length(fnum);
    if (length != std::int64_t(count) * kRecordBytes + header_size)
      debug_at_errlvl(ErrorLevel::DebugLine,
                      "Mismatched .pal header (last=" + std::to_string(last) + ") and size " + std::to_string(length));
  } else {
    count = 100;
    header_size = 7;
  }
  return true;
}

Palette16* PALETTE16_LOAD_PAL_UNCACHED(const std::string& path, std::int32_t num) {
  if (num < 0) {
    debug_at_errlvl(ErrorLevel::BugScreen, "PALETTE16_LOAD_PAL_UNCACHED: negative pal num");
    return nullptr;
  }
  int fnum = 0;
  std::int32_t count = 0, header_size = 0;
  if (!open_pal_file(path, fnum, count, header_size)) return nullptr;
  OpenedFile held(fnum);
  return num < count ? read_record(fnum, header_size, num) : nullptr;
}

void palette16_fill_cache() {
  std::string path = graphics_file("pal");
  if (path.empty()) return;
  int fnum = 0;
  std::int32_t count = 0, header_size = 0;
  if (!open_pal_file(path, fnum, count, header_size)) return;
  OpenedFile held(fnum);
  // A negative count would turn into a huge size_t, hence the first test. Filled slots are kept,
  // so pointers already handed out stay valid.
  if (count > 0 && g_cache.size() < std::size_t(count)) g_cache.resize(count, nullptr);
  for (std::int32_t num = 0; num < count; num++) {
    if (g_cache[num]) continue;
    Palette16* pal = read_record(fnum, header_size, num);
    if (!pal) continue;
    pal->palnum = num;
    g_cache[num] = pal;
  }
}

void palette16_empty_cache() {
  for (Palette16* pal : g_cache) {
    if (!pal) continue;
    // A count of 1 is the cache's own reference. Otherwise the palette may still be in use, so it
    // is reported and left allocated.
    if (pal->refcount == 1)
      palette16_free(pal);
    else
      debug_at_errlvl(ErrorLevel::BugLine, "Palette16 leak/bad refc: " + palette16_describe(pal));
  }
  g_cache.clear();
  g_cache.shrink_to_fit();
}

void PALETTE16_RELOAD_CACHE() {
  double start = log_clock_seconds();
  // Emptying comes first because filling skips occupied slots.
  palette16_empty_cache();
  palette16_fill_cache();
  double ms = (log_clock_seconds() - start) * 1000;
  if (ms > 100)
    debug_at_errlvl(ErrorLevel::LogOnly, "PALETTE16_RELOAD_CACHE() took " + std::to_string(round_to_int(ms)) + "ms");
}

void palette16_update_cache(std::int32_t num) {
  if (num >= std::int32_t(g_cache.size())) {
    palette16_fill_cache();
    return;
  }
  Palette16* fresh = PALETTE16_LOAD_PAL_UNCACHED(graphics_file("pal"), num);
  if (!fresh) return;
  Palette16*& cached = g_cache[num];
  if (!cached) {
    fresh->palnum = num;
    cached = fresh;
    return;
  }
  // The colours are copied into the existing record, so holders of its pointer see the new ones.
  cached->numcolors = fresh->numcolors;
  std::memcpy(cached->col, fresh->col, sizeof cached->col);
  cached->palnum = num;
  palette16_free(fresh);
}

Palette16* palette16_load(std::int32_t num, std::int32_t autotype, std::int32_t spr, bool expect_exists) {
  if (num < 0) {
    if (autotype == -2) return nullptr;
    num = palette_hooks().getdefaultpal(autotype, spr);
    if (num < 0) return palette16_new(16);
  }
  if (num < std::int32_t(g_cache.size()) && g_cache[num]) {
    // The caller gets a reference of its own, as it does with a newly made palette.
    g_cache[num]->refcount++;
    return g_cache[num];
  }
  if (expect_exists) debug_at_errlvl(ErrorLevel::DebugLine, "failed to load palette " + std::to_string(num));
  return palette16_new(16);
}
