// Colours, the library's master palette and the 16-colour sprite palettes.
#pragma once

#include <cstdint>
#include <string>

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
// Drops one reference and nulls the caller's pointer.
void palette16_unload(Palette16** pal);
// "<Palette16 num=%d numcolors=%d refc=%d " + the colours joined by "," + ">".
std::string palette16_describe(const Palette16* pal);
// Recolours the first numcolors entries toward rgb (0xRRGGBB): mode 0
// blends by amount, mode 1 multiplies, any other mode gives black.
void palette16_transform(Palette16* pal, std::uint32_t rgb, double amount, std::int32_t mode = 0,
                         double brightness = 1.0);
