// Colours, the library's master palette and the 16-colour sprite palettes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One colour as four bytes in memory: blue, green, red, alpha. Read as a
// little-endian 32-bit word it is 0xAARRGGBB, the pixel word of 32-bit
// Surfaces.
struct RGBcolor {
  std::uint8_t b = 0, g = 0, r = 0, a = 0;
};
static_assert(sizeof(RGBcolor) == 4);

constexpr std::uint32_t rgb_value(RGBcolor c) {
  return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
}
constexpr RGBcolor rgbcolor_from_value(std::uint32_t v) {
  return RGBcolor{std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}
constexpr bool operator==(RGBcolor p, RGBcolor q) { return rgb_value(p) == rgb_value(q); }

// The library's copy of the 256 colours in force: all drawing and the
// nearest-colour lookup use it. Whoever writes it runs
// rebuild_palette_lookup() afterwards.
RGBcolor* library_master_palette();
// The 32-bit colour of master index c; c is taken as a byte, as an 8-bit
// picture would store it.
inline std::uint32_t master_colour(std::int32_t c) { return rgb_value(library_master_palette()[c & 0xFF]); }

// Makes a 256-colour palette the one in force: through set_screen_palette
// it becomes the library's master palette with its lookup rebuilt; it is
// copied into the screen palette, which is marked changed, and the screen
// is marked as showing the palette normally, so the next presented page
// shows the new colours.
void set_master_palette(const RGBcolor* palette);

// The screen palette: the 256 colours handed to the backend with every
// 8-bit page and to the video recorders. Normally a copy of the master
// palette; the fades step it towards a target or fill it with one colour.
RGBcolor* screen_palette();
// Set when the screen palette changed and the backend has not been given it.
bool screen_palette_changed();
void set_screen_palette_changed(bool changed);

// Whether the screen shows the palette normally (true) or one flat colour
// after a fade-out (false), and that colour. Fade-ins, transitions and
// set_master_palette clear it; fade-outs set it.
struct FlatColourState {
  bool shows_palette = true;
  RGBcolor colour{};
};
FlatColourState& flat_colour_state();

constexpr std::int32_t PALETTE16_FREED = -4321;

// A sprite palette: each colour is a master-palette index.
struct Palette16 {
  std::int32_t numcolors;  // normally 16, at most 256
  std::int32_t refcount;
  std::int32_t palnum;  // number in the game's .pal file, -1 when made in code
  std::uint8_t col[256];
};

// Zero-filled, refcount 1, palnum -1.
Palette16* palette16_new(std::int32_t numcolors = 16);
// The given master indices as colours; null (with a report) for more than
// 256 of them.
Palette16* PALETTE16_NEW_FROM_INDICES(const std::vector<std::int32_t>& indices);
// The same count and all 256 colour bytes; refcount 1, palnum -1.
Palette16* palette16_duplicate(const Palette16* pal);
// Palette num of the game, shared through the cache: the caller owns one
// reference. A negative num asks for the default palette of sprite spr of
// sprite type autotype (none for autotype -2: null). A palette the cache
// does not hold gives a blank 16-colour one, reported when expect_exists.
Palette16* palette16_load(std::int32_t num, std::int32_t autotype, std::int32_t spr, bool expect_exists);
// Drops one reference and nulls the caller's pointer.
void palette16_unload(Palette16** pal);
// "<Palette16 num=%d numcolors=%d refc=%d " + the colours joined by "," + ">".
std::string palette16_describe(const Palette16* pal);
// Recolours the first numcolors entries toward rgb (0xRRGGBB): mode 0
// blends by amount, mode 1 multiplies, any other mode gives black.
void palette16_transform(Palette16* pal, std::uint32_t rgb, double amount, std::int32_t mode = 0,
                         double brightness = 1.0);

// The game's .pal file of sprite palettes. Two forms, told apart by the
// first 16-bit word (all numbers little-endian):
//   4444, the last palette's index, 12 unused bytes, then 16-byte records;
//   anything else: a 7-byte header and always 100 records.
// Each record byte is a master index.
//
// Opens the file for binary reading (errors reported) and reads its header:
// the number of palettes and where record 0 starts. The file stays open for
// the caller; false when it could not be opened.
bool open_pal_file(const std::string& path, int& fnum, std::int32_t& count, std::int32_t& header_size);
// Record num of the file as a new 16-colour palette; null when the file
// can't be opened or has no such record.
Palette16* PALETTE16_LOAD_PAL_UNCACHED(const std::string& path, std::int32_t num);

// The palette cache: one reference to every palette of the game's .pal
// file (graphics_file("pal")), indexed by number.
// Loads every palette of the file that the cache does not hold yet.
void palette16_fill_cache();
// Frees the cache; palettes still held elsewhere are reported and left to
// their holders.
void palette16_empty_cache();
void PALETTE16_RELOAD_CACHE();
// Re-reads palette num after the game data changed; holders of the cached
// palette see the new colours.
void palette16_update_cache(std::int32_t num);

// What the palettes call in the parts of the program built above them. A
// null entry means the default given with it.
struct PaletteHooks {
  // The default Palette16 number of sprite record of sprite type, -1 when
  // none (getdefaultpal). Default: -1.
  std::int32_t (*getdefaultpal)(std::int32_t type, std::int32_t record) = nullptr;
  // Makes 256 colours the library's master palette and rebuilds its lookup,
  // leaving the screen palette alone (set_screen_palette). Default: that.
  void (*set_screen_palette)(const RGBcolor* palette) = nullptr;
  // The game's own master-palette array of 256 colours. Default: one kept
  // by the palette module, holding whatever was put there.
  RGBcolor* (*game_master_palette)() = nullptr;
};
void set_palette_hooks(const PaletteHooks& hooks);
const PaletteHooks& palette_hooks();
void reset_palette_hooks();
// The hooks, a black unchanged screen palette shown normally and a black
// game master palette, as at program start.
void reset_master_palette();
