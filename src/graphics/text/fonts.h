// Bitmap fonts of up to 256 characters, each of up to two glyph layers (a
// main layer and an outline or drop-shadow layer drawn beneath it), built
// from the 8x8 font bitmap; and the table of the five fonts in use: 0 to 2
// the game's font plain, edged and shadowed, 3 and 4 the engine's default
// font plain and edged.
#pragma once

#include <cstdint>
#include <string>

#include "core/xypair.h"
#include "graphics/draw/frame.h"

struct Palette16;

struct FontChar {
  std::int32_t offset;  // pixels from the start of the layer's image
  std::int8_t offx, offy;  // placement relative to the pen
  // 16 bits, not 8: the outline of a 127-pixel character is 129 wide.
  std::int16_t w, h;
};

// Layers are shared between fonts. The characters' pixel runs lie in the
// image in code order, each directly after the previous one.
struct FontLayer {
  Frame* spr;  // 8-bit; 0 is the background, others index the print palette
  std::int32_t refcount;
  FontChar chdata[256];
};

struct Font {
  FontLayer* layers[2];  // 0 the outline or shadow (none when plain), 1 the main layer
  std::int32_t w[256];  // advance widths
  std::int32_t h;  // glyph height
  std::int32_t line_h;
  XYPair offset;  // added to where a text is drawn
  std::int32_t cols;
  Palette16* pal;  // the font's own colours; null for bitmap fonts
  std::int32_t outline_col;  // 0: none
};

// The font bitmap: 1024 16-bit words (held as int32), character c in words
// 4c to 4c+3, column x in byte x mod 2 of word 4c + x div 2 (low byte the
// even column), bit y (0 the top row) of that byte the pixel (x, y). Word 0
// is the font type: 0 ASCII, 1 Latin-1.
constexpr std::int32_t FONT_BITMAP_WORDS = 1024;

Font* font_from_bitmap(const std::int32_t* bitmap);
Font* FONT_CREATE_EDGED(Font* font);
Font* FONT_CREATE_SHADOWED(Font* font, std::int32_t xdrop, std::int32_t ydrop);
void FONT_UNLOAD(Font** font);
// A NOREFC Frame record over the pixels of character c of a layer (pitch
// w), to draw it with; never unloaded.
Frame font_glyph(const FontLayer* layer, std::int32_t c);
void FONTLAYER_UNLOAD(FontLayer** layer);

constexpr std::int32_t FONT_SLOTS = 5;

// Slots 0 to 2 (plain, edged, shadowed 1 right and 2 down), and 3 and 4
// (plain, edged), from a bitmap.
void rebuild_fonts(const std::int32_t* bitmap);
void rebuild_default_fonts(const std::int32_t* bitmap);
// The font of slot number, else slot 0 (reported on the bug screen when
// asked).
Font* get_font(std::int32_t number, bool report = true);
// Whether slot number holds a font.
bool font_loaded(std::int32_t number);
std::int32_t font_line_height(std::int32_t number);
// 0 or 1; any other type word is shown on the error screen and taken as 0.
std::int32_t font_type(const std::int32_t* bitmap);
// The text without the codes the current game font's type cannot show.
std::string fix_text_for_font(const std::string& text);

// The game's font bitmap in force (1024 words), which the engine's default
// font fills at start-up.
std::int32_t* current_font_bitmap();

// Builds a font from one 8-bit picture a character code, "<folder>/<i>.bmp"
// among the engine's data files; characters without a picture come from
// fallback (null: none, and a missing picture gives null).
Font* font_loadbmps(const std::string& folder, const Font* fallback);

// What font_loadbmps needs of the game data and of image import.
struct FontFileHooks {
  // The path of an engine data file, "" when missing (finddatafile).
  // Default: "".
  std::string (*finddatafile)(const std::string& name) = nullptr;
  // The picture at path as an 8-bit Frame of its own palette indices, or
  // null. Default: image_import_as_frame_8bit.
  Frame* (*import_frame_8bit)(const std::string& path) = nullptr;
};
void set_font_file_hooks(const FontFileHooks& hooks);
const FontFileHooks& font_file_hooks();

// Empties the font table and puts back the bitmap and the hooks.
void reset_fonts();
// Fills the default-graphics font slot (the built-in font into the bitmap
// and every slot rebuilt from it) and the library's font unloading.
void install_font_hooks();
