// UI colours and box styles for the master palettes that have none in
// uicolors.bin yet, and a vehicle shadow that is never colour 0.
#include <algorithm>
#include <array>

#include "gamedata/masterpal.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/uicolors_io.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/uicolors.h"

namespace upgrade_detail {
namespace {

constexpr std::int32_t kVehicleShadow = 17;

// The colours of games from before version 8, as palette indices.
constexpr std::int32_t kLegacyColours[18] = {0, 7, 8, 14, 15, 6, 7, 1, 2, 18, 21, 35, 37, 15, 240, 10, 14, 240};

// (bgcol, edgecol) of each default box style, as the RGB to look for.
constexpr std::uint32_t kBoxStyleRGB[kBoxStyleCount][2] = {
    {0x001D48, 0x8084D0}, {0x123D12, 0x98FA90}, {0x500000, 0xFF7F7F}, {0x4F7A54, 0xD3F88E}, {0x5E4600, 0xF1EA89},
    {0x471747, 0xDF90FF}, {0x76352C, 0xD3A560}, {0x2D2200, 0xD7A100}, {0x4D3836, 0xF6D2B6}, {0x2179D3, 0x0E2059},
    {0x3CB23A, 0x0E300E}, {0xBF0000, 0x340000}, {0xFFDD30, 0xCD8316}, {0x8236AC, 0x5F1F5F}, {0x2F342E, 0xBAABC1},
};

std::int32_t nearest_to_rgb(const RGBcolor* palette, std::uint32_t rgb) {
  return nearest_palette_colour(palette, std::int32_t(rgb >> 16 & 255), std::int32_t(rgb >> 8 & 255),
                                std::int32_t(rgb & 255));
}

// Colours 0-17 and the box styles from the old table, the later colours
// the palette's computed defaults.
void legacy_ui_colours(const RGBcolor* palette, UiLook ui, BoxLook box) {
  default_uicolors(palette, ui, box);
  std::copy(std::begin(kLegacyColours), std::end(kLegacyColours), ui.begin());
  for (std::int32_t i = 0; i < kBoxStyleCount; i++) box[i] = BoxStyle{16 * i + 28, 16 * i + 18, 0};
}

void default_box_styles(const RGBcolor* palette, BoxLook box, bool keep_border) {
  for (std::int32_t i = 0; i < kBoxStyleCount; i++) {
    box[i].bgcol = nearest_to_rgb(palette, kBoxStyleRGB[i][0]);
    box[i].edgecol = nearest_to_rgb(palette, kBoxStyleRGB[i][1]);
    if (!keep_border) box[i].border = 0;
  }
}

std::int32_t nearest_colour_to_entry(const RGBcolor* palette, std::int32_t entry, std::int32_t first_index) {
  const RGBcolor c = palette[entry];
  return nearest_palette_colour(palette, c.r, c.g, c.b, first_index);
}

}  // namespace

// Both stores change in one commit: a palette's colours read from one of
// them (general.reld first) must be what the other holds.
void add_default_ui_colours() {
  std::string path = workingdir_file("uicolors.bin");
  std::int64_t size = GETBINSIZE(binUICOLORS);
  Bytes records = lump_bytes(path);
  bool changed = false;
  RGBcolor palette[256];
  std::int32_t colours[kUiColourCount] = {};
  BoxStyle styles[kBoxStyleCount] = {};
  UiLook ui(colours);
  BoxLook box(styles);
  auto save = [&](std::int32_t p) {
    if (!store_uicolors_node(ui, box, p)) return;
    std::array<std::int32_t, 63> words = uicolors_record_words(ui, box);
    for (std::size_t w = 0; w < words.size(); w++) {
      std::size_t at = std::size_t(size * p) + 2 * w;
      if (records.size() < at + 2) records.resize(at + 2, 0);
      records[at] = std::uint8_t(words[w] & 0xFF);
      records[at + 1] = std::uint8_t(words[w] >> 8 & 0xFF);
    }
    changed = true;
  };

  std::int64_t have = size > 0 ? std::int64_t(records.size()) / size : 0;
  if (gen()[79] >= have) {
    rpgfix("Adding default UI colors...");
    for (std::int32_t p = std::int32_t(have); p <= gen()[79]; p++) {
      loadpalette(palette, p);
      if (version_at_start() < 8) {
        legacy_ui_colours(palette, ui, box);
      } else {
        computed_uicolor_defaults(palette, ui);
        default_box_styles(palette, box, false);
      }
      save(p);
    }
  }
  for (std::int32_t p = 0; p <= gen()[79]; p++) {
    loadpalette(palette, p);
    LoadUIColors(ui, box, p, palette);
    if (ui[kVehicleShadow] != 0) continue;
    ui[kVehicleShadow] = nearest_colour_to_entry(palette, 0, 1);
    save(p);
  }
  if (!changed) return;
  general_reld_changed();
  put_lump(path, std::move(records));
}

}  // namespace upgrade_detail
