/*
 * Holds the current UI colours and box styles in two file-level tables and works out defaults for
 * them. A static table gives each colour a caption, a default RGB and perhaps a parent colour; the
 * default paths turn the RGB into a palette index through a nearest-colour search or copy fixed
 * indices. Slice colour codes are resolved against the current table at call time, so a change to
 * it shows at the next lookup.
 */
#include "graphics/draw/uicolors.h"

#include <algorithm>
#include <iterator>

#include "core/messages.h"
#include "graphics/draw/colormatch.h"
#include "graphics/pages/timing.h"

namespace {

struct UiColourInfo {
  const char* caption;
  std::uint32_t rgb;
  std::int8_t derives_from;  // -1: the computed default
};

// A row's position is its colour number, which derives_from, the fixed defaults and the flash
// cases all rely on, so rows can't be reordered alone. Each parent has a lower number than its
// child.
constexpr UiColourInfo kColours[kUiColourCount] = {
    {"Background", 0x000000, -1},
    {"Menu item", 0xA19CB0, -1},
    {"Disabled menu item", 0x4F595A, -1},
    {"Selected", 0xFFFC62, -1},
    {"Selected (Flash)", 0xFFFFFF, -1},
    {"Selected disabled", 0x8E6B00, -1},
    {"Selected disabled (Flash)", 0xA19CB0, -1},
    {"Highlight A", 0x003B95, -1},
    {"Highlight B", 0x228B22, -1},
    {"Time bar", 0x001D48, -1},
    {"Time bar full", 0x153289, -1},
    {"Health bar", 0x154C15, -1},
    {"Health bar overfull", 0x228B22, -1},
    {"Text", 0xFFFFFF, -1},
    {"Text outline", 0x000000, -1},
    {"Spell description", 0x6BEB61, -1},
    {"Money", 0xFFFC62, -1},
    {"Vehicle shadow", 0x000000, -1},
    {"Special menu item", 0x8E6B00, 5},
    {"Selected special item", 0xFFFFFF, 3},
    {"Selected special item (Flash)", 0xFFFC62, 4},
    {"Items: swapping usable", 0xFFFFFF, 13},
    {"Items: swapping unusable", 0xA19CB0, 1},
    {"Items: swapping undroppable", 0xFFFC62, 16},
    {"Items: usable item", 0xA19CB0, 1},
    {"Items: unusable item", 0x4F595A, 2},
    {"Items: undroppable item", 0x8E6B00, 18},
    {"Items: selected item", 0xFFFFFF, 4},
    {"Items: selected item (Flash)", 0xFFFFFF, 4},
    {"Items: selected unusable", 0xA19CB0, 6},
    {"Items: selected unusable (Flash)", 0xA19CB0, 6},
    {"Items: selected undroppable", 0xFFFC62, 19},
    {"Items: selected undroppable (Flash)", 0xFFFC62, 19},
    {"Items: highlight selected", 0x228B22, 8},
    {"Items: highlight selected (Flash)", 0x228B22, 8},
    {"Items: highlight swapping", 0x003B95, 7},
    {"Items: highlight swapping (Flash)", 0x228B22, 8},
    {"Mouse hover over menu item", 0x8C8C8C, -1},
    {"Battle damage", 0xFFFFFF, 13},
    {"Battle healing", 0xFFFFFF, 13},
    {"Battle absorb (drain)", 0xFF5757, -1},
    {"Battle poison damage", 0xFFFFFF, 13},
    {"Battle regen healing", 0xFFFFFF, 13},
    {"Fadeout: new game", 0x000000, -1},
    {"Fadeout: load game", 0x000000, -1},
    {"Fadeout: on death", 0xFF0000, -1},
    {"Fadeout: quitting game", 0x000000, -1},
    {"Fadeout: door", 0x000000, -1},
    {"Fadeout: stay at inn", 0x000050, -1},
    {"Fadeout: enter battle", 0xF0F0F0, -1},
    {"Fadeout: won battle", 0x000000, -1},
    {"Fadeout: exit/flee battle", 0x000000, -1},
    {"MP bar", 0x00E0E0, -1},
    {"MP bar overfull", 0x80FFFF, -1},
};

// Indices into the default master palette.
constexpr std::int32_t kFixedDefaults[18] = {0,   144, 80, 110, 240, 102, 144, 244, 215,
                                             242, 67,  212, 215, 240, 0,  220, 110, 0};
constexpr BoxStyle kDefaultBoxes[kBoxStyleCount] = {
    {40, 242, 0},  {221, 211, 0}, {90, 83, 0},   {173, 182, 0}, {159, 100, 0},
    {60, 115, 0},  {156, 132, 0}, {105, 98, 0},  {204, 195, 0}, {66, 70, 0},
    {210, 217, 0}, {82, 87, 0},   {232, 108, 0}, {116, 54, 0},  {160, 48, 0},
};

std::int32_t g_uilook[kUiColourCount];
BoxStyle g_boxlook[kBoxStyleCount];

// Colours 1 to 8 read the background from the current table, not from the table being filled. When
// computed_uicolor_defaults fills the current table itself, entry 0 is written first, so those
// colours are matched against the new background. The RGB is unpacked by bytes: 0xA19CB0 gives
// 161, 156, 176.
std::int32_t computed_default(std::int32_t n, const RGBcolor* master) {
  std::uint32_t rgb = kColours[n].rgb;
  std::int32_t r = std::int32_t(rgb >> 16 & 255), g = std::int32_t(rgb >> 8 & 255), b = std::int32_t(rgb & 255);
  if (n >= 1 && n <= 8) return nearest_palette_colour(master, r, g, b, 0, -1, g_uilook[0] & 255);
  return nearest_palette_colour(master, r, g, b, n == 17 ? 1 : 0);
}

bool flashes(std::int32_t n) {
  switch (n) {
    case 4: case 6: case 20: case 28: case 30: case 32: case 34: case 36: return true;
    default: return false;
  }
}

}  // namespace

// The span views the live table rather than a copy, so writes through it change what uilook_at and
// slice_color_to_index return.
UiLook uilook() { return UiLook(g_uilook); }
BoxLook boxlook() { return BoxLook(g_boxlook); }
std::int32_t uilook_at(std::int32_t n) { return n >= 0 && n < kUiColourCount ? g_uilook[n] : 0; }

void computed_uicolor_defaults(const RGBcolor* master, UiLook ui) {
  for (std::int32_t n = 0; n < kUiColourCount; n++) ui[n] = computed_default(n, master);
}

void default_uicolors(const RGBcolor* master, UiLook ui, BoxLook box) {
  std::copy(std::begin(kFixedDefaults), std::end(kFixedDefaults), ui.begin());
  // From 18 on, computed_default doesn't read the current table, so the results depend on master
  // alone.
  for (std::int32_t n = 18; n < kUiColourCount; n++) ui[n] = computed_default(n, master);
  std::copy(std::begin(kDefaultBoxes), std::end(kDefaultBoxes), box.begin());
}

// To complete a record, call this in ascending order, because the parent's value is read from ui
// as it stands. Colour 26 takes ui[18], which itself may have to be filled from ui[5] first.
std::int32_t FillMissingUIColor(std::int32_t colour, UiLook ui, const RGBcolor* master) {
  if (colour < 0 || colour >= kUiColourCount) return 0;
  if (colour < 18) debug_at_errlvl(ErrorLevel::DebugLine, "FillMissingUIColor was called for old ui color " + std::to_string(colour));
  std::int32_t from = kColours[colour].derives_from;
  return from >= 0 ? ui[from] : computed_default(colour, master);
}

std::string uicolor_caption(std::int32_t colour) {
  if (colour < 0 || colour >= kUiColourCount) return std::to_string(colour) + "(!?)";
  return kColours[colour].caption;
}

std::int32_t ui_flash_tick() { return ui_flash_counter(); }

std::int32_t slice_color_to_index(std::int32_t code, bool flash) {
  if (code >= 0 && code <= 255) return code;
  if (code >= -kUiColourCount && code <= -1) {
    std::int32_t n = -code - 1;
    // Code -5 gives n = 4, a flashing colour: on tick 6 it shows entry 3, on tick 7 entry 4. Each
    // flashing entry must therefore sit right after its steady partner. Entry 0 doesn't flash, so
    // n stays in range.
    if (flash && flashes(n) && ui_flash_tick() % 2 == 0) n--;
    return g_uilook[n];
  }
  debug_at_errlvl(ErrorLevel::ErrorLine, "Invalid slice color " + std::to_string(code));
  return 0;
}

void reset_uicolors() {
  std::fill(std::begin(g_uilook), std::end(g_uilook), 0);
  std::fill(std::begin(g_boxlook), std::end(g_boxlook), BoxStyle{});
}
