// Graphics steps: the font lump and the default palettes of the sprite
// types.
#include <algorithm>

#include "core/bounded_array.h"
#include "core/debuglog.h"
#include "core/filesys.h"
#include "gamedata/masterpal.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/default_font.h"
#include "graphics/defaultgfx.h"

namespace upgrade_detail {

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

}  // namespace upgrade_detail
