// Graphics steps: the font lump, the default palettes of the sprite types
// and the old sprite and backdrop lumps turned into graphics documents.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/bounded_array.h"
#include "core/debuglog.h"
#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/masterpal.h"
#include "gamedata/session.h"
#include "gamedata/spritesets.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/sprites/spritecache.h"
#include "graphics/sprites/spritefiles.h"
#include "graphics/sprites/spritetypes.h"
#include "graphics/text/default_font.h"

namespace upgrade_detail {
namespace {

using Clock = std::chrono::steady_clock;

long long whole_ms(Clock::time_point from, Clock::time_point to) {
  return std::llround(std::chrono::duration<double, std::milli>(to - from).count());
}

std::string rgfx_path(std::int32_t type) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  return info ? workingdir_file(info->rgfx_file) : std::string();
}

std::int64_t file_bytes(const std::string& path) {
  int fnum = 0;
  if (!real_isfile(path) || OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return 0;
  OpenedFile held(fnum);
  return file_length(fnum);
}

// The document is saved with its own commit, so that the old lumps are
// deleted only once it is on disk; false when it could not be written.
bool save_converted(RELOAD::DocPtr doc, const std::string& path, const std::string& what, Clock::time_point started) {
  Clock::time_point read = Clock::now();
  put_document(path, std::move(doc));
  if (!commit_step()) return false;
  debug_at_errlvl(ErrorLevel::LogOnly, "Read and converted " + what + " in " + std::to_string(whole_ms(started, read)) +
                                           "ms, wrote in " + std::to_string(whole_ms(read, Clock::now())) + "ms");
  return true;
}

bool convert_pt_to_rgfx(std::int32_t type) {
  Clock::time_point started = Clock::now();
  std::int32_t first = type == 10 ? 1 : type, last = type == 10 ? 3 : type;
  for (std::int32_t s = first; s <= last; s++) {
    if (real_isfile(rgfx_path(s))) {
      report_engine_bug("Can't convert PT" + std::to_string(s) + ": already done");
      return true;
    }
  }
  RELOAD::DocPtr doc(create_rgfx_document());
  if (!doc) return true;
  // The converted enemy sets are numbered from 0.
  if (type == 10) gen()[220] = -1;
  for (std::int32_t s = first; s <= last; s++) {
    const SpriteTypeInfo* info = sprite_sizes(s);
    std::int32_t n = info ? std::clamp(gen()[info->limit_word], 0, 32767) : -1;
    if (n < 0) continue;
    BoundedArray<std::int32_t> pals(0, n);
    loaddefaultpals(s, pals);
    for (std::int32_t j = 0; j <= n; j++) {
      Frame* frames = FRAME_LOAD_UNCACHED(s, j);
      if (!frames) continue;
      store_spriteset_in_rgfx(doc.get(), frames, s, j, pals[j]);
      frame_unload(&frames);
    }
  }
  return save_converted(std::move(doc), rgfx_path(type),
                        ".pt" + std::to_string(first) + "-.pt" + std::to_string(last), started);
}

bool convert_mxs_to_rgfx(const std::string& mxs, const std::string& rgfx, std::int32_t type) {
  Clock::time_point started = Clock::now();
  constexpr std::int64_t kPageBytes = 320 * 200;
  std::int64_t pages = std::max<std::int64_t>(1, std::llround(double(file_bytes(mxs)) / double(kPageBytes)));
  RELOAD::DocPtr doc(create_rgfx_document());
  if (!doc) return true;
  for (std::int64_t i = 0; i < pages && i <= 32767; i++) {
    Frame* page = frame_load_mxs(mxs, std::int32_t(i));
    if (!page) page = frame_new(320, 200, 1, true);
    if (!page) continue;
    store_spriteset_in_rgfx(doc.get(), page, type, std::int32_t(i), -1);
    frame_unload(&page);
  }
  return save_converted(std::move(doc), rgfx, mxs, started);
}

// The type's old lumps go whether or not they were converted now.
bool convert_sprites_to_rgfx(std::int32_t type) {
  const SpriteTypeInfo* info = sprite_sizes(type);
  if (!info) return true;
  if (!real_isfile(rgfx_path(type))) {
    rpgfix("Converting sprites to " + info->rgfx_file);
    if (!convert_pt_to_rgfx(type)) return false;
  }
  for (std::int32_t s = type == 10 ? 1 : type; s <= (type == 10 ? 3 : type); s++)
    delete_lump(game_lump("pt" + std::to_string(s)));
  return commit_step();
}

}  // namespace

void write_missing_font() {
  debug(game_session().working_folder + "/" + game_session().archinym + ".fnt missing (which should never happen)");
  std::vector<std::int32_t> font(1024, 0);
  get_default_font(font.data());
  put_lump(game_lump("fnt"), dump_form(font, 2048));
}

// One entry per record of each type, in the current form; entries past an
// old file's end read 0 rather than a copy of its last entry.
void rewrite_default_palettes() {
  static const std::int32_t kCountWords[9] = {26, 27, 28, 29, 30, 31, 32, 83, 84};
  for (std::int32_t type = 0; type <= 8; type++) {
    std::int32_t last = std::clamp(gen()[kCountWords[type]], 0, 32767);
    BoundedArray<std::int32_t> table(0, last);
    loaddefaultpals(type, table);
    Bytes bytes;
    for (std::int32_t k = 0; k <= last; k++) set_word_at(bytes, k, table[k]);
    std::string path = workingdir_file("defpal" + std::to_string(type) + ".bin");
    bool existed = false;
    if (lump_bytes(path, &existed) != bytes || !existed) put_lump(path, std::move(bytes));
  }
}

void create_master_palettes() {
  rpgfix("Upgrading Master Palette format...");
  RGBcolor palette[256];
  if (real_isfile(game_lump("mas"))) {
    loadpalette(palette, 0);
  } else {
    debug("Warning: " + game_session().working_folder + "/" + game_session().archinym +
          ".mas does not exist (which should never happen)");
    load_default_master_palette(palette);
  }
  gen()[79] = 0;
  // The old lump follows the new one when it holds the default palette;
  // palettes.bin, whose creation marks the step, comes last.
  if (gen()[78] == 0) {
    std::vector<std::int32_t> words(768);
    for (int i = 0; i < 256; i++) {
      words[std::size_t(3 * i)] = palette[i].r >> 2;
      words[std::size_t(3 * i + 1)] = palette[i].g >> 2;
      words[std::size_t(3 * i + 2)] = palette[i].b >> 2;
    }
    put_lump(game_lump("mas"), dump_form(words, 1536));
  }
  Bytes bytes = {4, 0, 0, 3};
  for (int i = 0; i < 256; i++) bytes.insert(bytes.end(), {palette[i].r, palette[i].g, palette[i].b});
  put_lump(workingdir_file("palettes.bin"), std::move(bytes));
}

void convert_old_sprites() {
  for (std::int32_t type : {0, 10, 4, 5, 6, 8, 7})
    if (!convert_sprites_to_rgfx(type)) return;
  std::string backdrops = workingdir_file("backdrops.rgfx");
  if (!real_isfile(backdrops)) {
    rpgfix("Converting backdrops to backdrops.rgfx");
    if (!convert_mxs_to_rgfx(game_lump("mxs"), backdrops, 9)) return;
  }
  delete_lump(game_lump("mxs"));
  // Cached sets came from the old lumps.
  if (commit_step()) sprite_empty_cache();
}

}  // namespace upgrade_detail
