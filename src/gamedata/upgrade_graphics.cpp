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

}  // namespace upgrade_detail
