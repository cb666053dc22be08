/*
 * Loads sprite sets, backdrops and tileset pages from the game's graphics files into new Frames.
 * FRAME_LOAD_UNCACHED tries the type's rgfx document first, then the mxs page or the 4-bit "pt"
 * file, and ends with a blank set, so a missing file alone does not make it fail; tileset types go
 * straight to the "til" pages. load_sprite_and_pal fetches its set through frame_load and picks
 * the palette afterwards, since the set may name its own default. The sprite type table must be
 * filled first, or FRAME_LOAD_UNCACHED returns null.
 */
#include <chrono>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/palette.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritedata.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spriteset.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/tiles/tilemap.h"
#include "storage/reload.h"

namespace {

// One page is 320 x 200 pixels at one byte each.
constexpr std::int32_t kPageBytes = 64000;

using Clock = std::chrono::steady_clock;

std::int64_t ms_since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A load of exactly 100 ms is not logged; it has to take longer.
void log_if_slow(Clock::time_point start, const std::string& what) {
  std::int64_t ms = ms_since(start);
  if (ms > 100) debug_at_errlvl(ErrorLevel::LogOnly, what + " took " + std::to_string(ms) + "ms");
}

constexpr std::int32_t kHeroIds[8] = {0, 1, 100, 101, 200, 300, 400, 500};
constexpr std::int32_t kWalkaboutIds[8] = {0, 1, 100, 101, 200, 201, 300, 301};

// Types 0 and 4 take their ids from the tables, other types use the frame's index. Frame 5 becomes
// id 300 in type 0, 201 in type 4 and 5 elsewhere. The i < 8 test keeps a longer set from reading
// past a table.
void set_default_frame_ids(Frame* frames, std::int32_t type) {
  const std::int32_t* ids = type == 0 ? kHeroIds : type == 4 ? kWalkaboutIds : nullptr;
  for (std::int32_t i = 0; i < frames->arraylen; i++) frames[i].frameid = ids && i < 8 ? ids[i] : i;
}

}  // namespace

// The file has no header that is read here: the position of a record follows from w, h and frames
// alone, so they must match the sizes the file was written with.
Frame* frame_load_4bit(const std::string& file, std::int32_t record, std::int32_t frames, std::int32_t w,
                       std::int32_t h) {
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "frame_load_4bit: could not open " + file);
    return nullptr;
  }
  OpenedFile opened(fnum, OpenedFile::Close::Lazily);
  Frame* set = frame_new(w, h, frames, true);
  if (!set) return nullptr;
  // An odd height would round its column up; the last low nibble is unused.
  std::size_t column = std::size_t(h + 1) / 2;
  // Two pixels share a byte. For 32 x 40 with 8 frames, a column is 20 bytes, a frame 640 and a
  // record 5120, so record 3 starts at byte 15360.
  std::size_t frame_bytes = column * std::size_t(w);
  std::vector<std::uint8_t> bytes(frame_bytes * std::size_t(frames), 0);
  // Bytes past the end of a short file stay 0: blank pixels.
  if (file_seek(fnum, std::int64_t(record) * std::int64_t(frames) * std::int64_t(frame_bytes)))
    file_read(fnum, bytes.data(), bytes.size());
  for (std::int32_t i = 0; i < frames; i++) {
    Frame& f = set[i];
    const std::uint8_t* src = bytes.data() + frame_bytes * std::size_t(i);
    for (std::int32_t x = 0; x < w; x++) {
      for (std::int32_t y = 0; y < h; y++) {
        std::uint8_t b = src[std::size_t(x) * column + std::size_t(y / 2)];
        // The byte 0xA3 at y / 2 = 0 gives colour 10 at y = 0 and colour 3 at y = 1.
        f.image[std::size_t(y) * f.pitch + x] = (y % 2 == 0) ? b >> 4 : b & 15;
      }
    }
  }
  return set;
}

Frame* frame_load_mxs(const std::string& file, std::int32_t page) {
  Clock::time_point start = Clock::now();
  Frame* f = frame_new(320, 200, 1, true);
  if (!f) return nullptr;
  // From here on each failure hands back the blank page; null means that the Frame itself could
  // not be made.
  if (page < 0) {
    debug_at_errlvl(ErrorLevel::BugLine,
                    "frame_load_mxs: attempted to read a negative record number " + std::to_string(page));
    return f;
  }
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "frame_load_mxs: Couldn't open " + file);
    return f;
  }
  OpenedFile opened(fnum, OpenedFile::Close::Lazily);
  std::int64_t length = file_length(fnum);
  // The whole page has to be there: page 2 needs (2 + 1) * 64000 = 192000 bytes. The sum is done
  // in 64 bits so that a large page number can't overflow it.
  if (length < (std::int64_t(page) + 1) * kPageBytes) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "frame_load_mxs: wanted page " + std::to_string(page) + "; " + file +
                                               " is only " + std::to_string(length) + " bytes");
    return f;
  }
  // Byte 16161 = 1 * 16000 + 2 * 80 + 1 is plane 1, row 2, j = 1, and so lands at x = 5, y = 2.
  std::vector<std::uint8_t> bytes(kPageBytes, 0);
  if (file_seek(fnum, std::int64_t(page) * kPageBytes)) file_read(fnum, bytes.data(), bytes.size());
  // Four planes of 200 rows of 80 bytes; plane k holds the columns x = 4j + k.
  for (std::int32_t k = 0; k < 4; k++)
    for (std::int32_t y = 0; y < 200; y++)
      for (std::int32_t j = 0; j < 80; j++)
        f->image[y * f->pitch + 4 * j + k] = bytes[std::size_t(k) * 16000 + std::size_t(y) * 80 + std::size_t(j)];
  log_if_slow(start, "FRAME_LOAD_MXS(" + file + ")");
  return f;
}

RELOAD::ReloadDocument* open_sprite_type_rgfx(std::int32_t type, std::int32_t option1, std::int32_t option2) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  if (!info || info->rgfx_file.empty()) return nullptr;
  std::string path = graphics_file(info->rgfx_file);
  if (path.empty()) return nullptr;
  return sprite_data_hooks().load_rgfx_document(path, option1, option2);
}

Frame* FRAME_LOAD_UNCACHED(std::int32_t type, std::int32_t record) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  // The table has an entry for type -1 too, so this range test is what turns that type away.
  if (type < 0 || type > kSpriteTypeLast || record < 0) {
    debug_at_errlvl(ErrorLevel::BugLine,
                    "frame_load: invalid type=" + std::to_string(type) + " and rec=" + std::to_string(record));
    return nullptr;
  }
  if (!info) return nullptr;
  Clock::time_point start = Clock::now();
  Frame* f = nullptr;
  if (type == 11 || type == 12) {
    f = frame_load_mxs(graphics_file("til"), record);
    if (type == 12) {
      // The page is only the source of the tilestrip; its reference is dropped here, and the
      // converted Frame is what the caller gets.
      Frame* page = f;
      f = page ? MXS_FRAME_TO_TILESET(page) : nullptr;
      frame_unload(&page);
    }
  } else {
    if (RELOAD::DocPtr doc{open_sprite_type_rgfx(type, 0, 0)})
      f = sprite_data_hooks().load_spriteset_from_rgfx(doc.get(), type, record);
    // A backdrop page gets a bare sprite set: the frame ids and the global set are filled in only
    // for the 4-bit types below.
    if (!f && type == 9) {
      f = frame_load_mxs(graphics_file("mxs"), record);
      spriteset_for_frame(f);
    } else if (!f) {
      f = frame_load_4bit(graphics_file("pt" + std::to_string(type)), record, info->frames, info->size.x,
                          info->size.y);
      // A 4-bit file that can't be opened yields a blank set of the type's size, which still gets
      // ids and animations like a loaded one.
      if (!f) f = frame_new(info->size.x, info->size.y, info->frames, true);
      if (f) {
        set_default_frame_ids(f, type);
        if (SPRITESET* set = spriteset_for_frame(f)) set->global = sprite_data_hooks().load_global_spriteset(type, nullptr);
      }
    }
  }
  log_if_slow(start, "FRAME_LOAD_UNCACHED(" + std::to_string(type) + "," + std::to_string(record) + ")");
  return f;
}

void load_sprite_and_pal(Frame** sprite, std::int32_t type, std::int32_t record, Palette16** pal,
                         std::int32_t palnum) {
  // Both variables are released before the type is checked, so the early return leaves neither
  // pointing at an old set or palette.
  frame_unload(sprite);
  palette16_unload(pal);
  if (type < 0 || type > kSpriteTypeLast) {
    debug_at_errlvl(ErrorLevel::DebugLine, "load_sprite_and_pal: bad spritetype " + std::to_string(type) +
                                               " (index " + std::to_string(record) + " pal " +
                                               std::to_string(palnum) + ")");
    return;
  }
  *sprite = frame_load(type, record);
  // With no table entry the palette stays null, just as for a type without palettes.
  const SpriteTypeInfo* info = sprite_sizes(type);
  if (info && info->paletted) {
    // A set without a stored default keeps -1: the default-palette lump's.
    if (palnum == -1 && *sprite) palnum = (*sprite)->defpal;
    *pal = palette16_load(palnum, type, record, true);
  } else if (palnum != -1) {
    // A type without palettes expects -1; another number is reported and otherwise ignored.
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "load_sprite_and_pal: spritetype " + std::to_string(type) + " with pal " + std::to_string(palnum));
  }
}
