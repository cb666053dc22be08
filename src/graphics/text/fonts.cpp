/*
 * Builds the engine's fonts and keeps them in numbered slots. A font has its glyphs in layers[1]
 * and an optional outline or shadow in layers[0]; derived fonts share the glyph layer of their
 * source by reference count, so the source can be unloaded first. Slots 0 to 2 hold the plain,
 * edged and shadowed font of one bitmap, slots 3 and 4 a plain and edged default.
 * install_font_hooks connects loading the built-in font and unloading the slots to the graphics
 * start-up and shut-down hooks.
 */
#include "graphics/text/fonts.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/palette.h"
#include "graphics/images/image_import.h"
#include "graphics/pages/defaultgfx.h"
#include "graphics/pages/gfxlibhooks.h"
#include "graphics/text/default_font.h"

namespace {

constexpr int kFontSlots = FONT_SLOTS;

Font* g_fonts[kFontSlots] = {};
// Read again by fix_text_for_font, so its type word has an effect even after the fonts are built.
std::int32_t g_bitmap[FONT_BITMAP_WORDS] = {};

// With this default no bmp file is ever found, and font_loadbmps takes each character from the
// fallback.
std::string no_data_file(const std::string&) { return ""; }

constexpr FontFileHooks kDefaultFileHooks{
    .finddatafile = no_data_file,
    .import_frame_8bit = image_import_as_frame_8bit,
};
constinit FontFileHooks g_file_hooks = kDefaultFileHooks;

void bug(const std::string& text) { debug_at_errlvl(ErrorLevel::BugScreen, text); }

Font* new_font(const char* routine) {
  Font* f = new (std::nothrow) Font{};
  if (!f) bug(std::string(routine) + ": out of memory");
  return f;
}

// A layer whose image is one row of `pixels` pixels, all 0.
FontLayer* new_layer(std::int32_t w, std::int32_t h, const char* routine) {
  FontLayer* layer = new (std::nothrow) FontLayer{};
  // A size of 0 is raised to 1, so a font whose characters are all empty still gets a valid image.
  Frame* spr = layer ? frame_new(std::max(w, 1), std::max(h, 1), 1, true) : nullptr;
  if (!spr) {
    delete layer;
    bug(std::string(routine) + ": out of memory");
    return nullptr;
  }
  layer->spr = spr;
  // This one reference belongs to the font that the caller puts the layer in.
  layer->refcount = 1;
  return layer;
}

FontLayer* share(FontLayer* layer) {
  if (layer) layer->refcount++;
  return layer;
}

// The refusals the two derivations share; the main layer when it can be
// derived from.
FontLayer* derivable_layer(Font* font, const char* routine) {
  if (!font) {
    bug(std::string(routine) + ": NULL font");
    return nullptr;
  }
  FontLayer* main = font->layers[1];
  if (!main) {
    bug(std::string(routine) + ": blank font");
    return nullptr;
  }
  if (!main->spr || !main->spr->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, std::string(routine) + ":  NULL Frame.image");
    return nullptr;
  }
  return main;
}

// Callers read the glyph as rows of exactly w bytes, one after the other, and ignore the image's
// pitch. A layer must therefore be laid out without gaps between rows.
const std::uint8_t* char_pixels(const FontLayer* layer, int c) { return layer->spr->image + layer->chdata[c].offset; }

// The new font is already made when the old one is unloaded, since it comes in as an argument.
void replace_slot(int slot, Font* font) {
  FONT_UNLOAD(&g_fonts[slot]);
  g_fonts[slot] = font;
}

void load_builtin_font() {
  get_default_font(g_bitmap);
  rebuild_fonts(g_bitmap);
  rebuild_default_fonts(g_bitmap);
}

void unload_all_fonts() {
  for (Font*& f : g_fonts) FONT_UNLOAD(&f);
}

}  // namespace

// A character takes 4 words of two columns each, the low byte being the left column, and bit y of
// a column is row y. For character 65, column 5 is in word 4 * 65 + 2 = 262, in bits 8 to 15. Word
// 0 also holds the font type, so it shows up as pixels of character 0.
Font* font_from_bitmap(const std::int32_t* bitmap) {
  Font* font = new_font("font_from_bitmap");
  if (!font) return nullptr;
  FontLayer* layer = new_layer(8, 256 * 8, "font_from_bitmap");
  if (!layer) {
    delete font;
    return nullptr;
  }
  Frame* spr = layer->spr;
  for (int c = 0; c < 256; c++) {
    // Cells are stacked in an image 8 pixels wide, so character c starts 64 * c pixels in.
    layer->chdata[c] = FontChar{64 * c, 0, 0, 8, 8};
    for (int x = 0; x < 8; x++) {
      int column = (bitmap[4 * c + x / 2] >> (8 * (x % 2))) & 255;
      for (int y = 0; y < 8; y++) spr->image[(8 * c + y) * spr->pitch + x] = (column >> y) & 1;
    }
    font->w[c] = 8;
  }
  font->layers[1] = layer;
  font->h = 8;
  font->line_h = 10;
  font->cols = 1;
  return font;
}

// Lays out the larger cells first, because their total size is needed to make the outline's image.
// An 8 x 8 character becomes 10 x 10, so 256 of them take 25600 pixels.
Font* FONT_CREATE_EDGED(Font* font) {
  FontLayer* main = derivable_layer(font, "FONT_CREATE_EDGED");
  if (!main) return nullptr;
  FontChar chars[256];
  std::int32_t total = 0;
  for (int c = 0; c < 256; c++) {
    // The cell grows by one pixel on each side; moving its offset by -1 both ways keeps the
    // outline centred on the glyph.
    const FontChar& s = main->chdata[c];
    chars[c] = FontChar{total, std::int8_t(s.offx - 1), std::int8_t(s.offy - 1), std::int16_t(s.w + 2),
                        std::int16_t(s.h + 2)};
    total += chars[c].w * chars[c].h;
  }
  Font* edged = new_font("FONT_CREATE_EDGED");
  FontLayer* outline = edged ? new_layer(total, 1, "FONT_CREATE_EDGED") : nullptr;
  if (!outline) {
    delete edged;
    return nullptr;
  }
  std::memcpy(outline->chdata, chars, sizeof chars);
  // An outline colour of 0 means that the font has none yet: a font with 1 colour gets 2 colours
  // and outline colour 2. Otherwise the existing number is used again.
  edged->cols = font->outline_col == 0 ? font->cols + 1 : font->cols;
  edged->outline_col = font->outline_col == 0 ? edged->cols : font->outline_col;
  auto col = std::uint8_t(edged->outline_col);
  for (int c = 0; c < 256; c++) {
    const FontChar& s = main->chdata[c];
    const std::uint8_t* src = char_pixels(main, c);
    std::uint8_t* dst = outline->spr->image + chars[c].offset;
    int dw = chars[c].w;
    for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++) {
        // Neighbours that belong to the glyph are coloured as well, so the outline layer is not
        // hollow. Diagonal neighbours are left out.
        if (!src[y * s.w + x]) continue;
        // The four neighbours of the pixel's place (x+1, y+1) in the larger cell.
        dst[(y + 1) * dw + x] = col;
        dst[(y + 1) * dw + x + 2] = col;
        dst[y * dw + x + 1] = col;
        dst[(y + 2) * dw + x + 1] = col;
      }
  }
  edged->layers[0] = outline;
  // The glyph pixels are not copied; the extra reference keeps them until both fonts are gone.
  edged->layers[1] = share(main);
  std::memcpy(edged->w, font->w, sizeof edged->w);
  edged->h = font->h + 2;
  edged->line_h = font->line_h;
  edged->offset = XYPair{1, 1};
  return edged;
}

Font* FONT_CREATE_SHADOWED(Font* font, std::int32_t xdrop, std::int32_t ydrop) {
  FontLayer* main = derivable_layer(font, "FONT_CREATE_SHADOWED");
  if (!main) return nullptr;
  Font* shadowed = new_font("FONT_CREATE_SHADOWED");
  FontLayer* shadow = shadowed ? new_layer(main->spr->w, main->spr->h, "FONT_CREATE_SHADOWED") : nullptr;
  if (!shadow) {
    delete shadowed;
    return nullptr;
  }
  *shadowed = *font;
  // The struct copy above duplicated pointers without counting them. The glyph layer and palette
  // get their references here, and layers[0] is replaced at the end; a new pointer member in Font
  // would need the same care.
  shadowed->layers[1] = share(main);
  if (shadowed->pal) shadowed->pal->refcount++;
  // A source that already has an outline colour keeps it for the shadow.
  if (shadowed->outline_col == 0) shadowed->outline_col = ++shadowed->cols;
  std::memcpy(shadow->chdata, main->chdata, sizeof shadow->chdata);
  // The shadow's pixels sit at the same places in the image; only the offsets move. They are
  // stored in 8 bits, so offset plus drop must stay within -128 to 127.
  for (FontChar& ch : shadow->chdata) {
    ch.offx = std::int8_t(ch.offx + xdrop);
    ch.offy = std::int8_t(ch.offy + ydrop);
  }
  const Frame* from = main->spr;
  Frame* to = shadow->spr;
  auto col = std::uint8_t(shadowed->outline_col);
  for (int y = 0; y < from->h; y++)
    for (int x = 0; x < from->w; x++)
      to->image[y * to->pitch + x] = from->image[y * from->pitch + x] ? col : 0;
  shadowed->layers[0] = shadow;
  return shadowed;
}

// The result borrows the layer's pixels and is marked as not counted, so it must not be used after
// the layer is freed. The mask wraps the code into range: 256 gives character 0 and -1 gives 255.
Frame font_glyph(const FontLayer* layer, std::int32_t c) {
  const FontChar& ch = layer->chdata[c & 255];
  Frame g{};
  g.w = ch.w;
  g.h = ch.h;
  g.pitch = ch.w;
  g.image = layer->spr->image + ch.offset;
  g.refcount = NOREFC;
  g.arraylen = 1;
  g.defpal = -1;
  return g;
}

void FONTLAYER_UNLOAD(FontLayer** layer) {
  if (!layer) {
    bug("FONTLAYER_UNLOAD: NULL ptr");
    return;
  }
  FontLayer* l = *layer;
  *layer = nullptr;
  if (!l) return;
  // Other fonts may still use the layer; its image goes with the last reference.
  if (--l->refcount > 0) return;
  frame_unload(&l->spr);
  delete l;
}

void FONT_UNLOAD(Font** font) {
  if (!font) {
    bug("FONT_UNLOAD: NULL font");
    return;
  }
  Font* f = *font;
  *font = nullptr;
  if (!f) return;
  // A plain font has no layers[0]; FONTLAYER_UNLOAD accepts that null.
  FONTLAYER_UNLOAD(&f->layers[0]);
  FONTLAYER_UNLOAD(&f->layers[1]);
  palette16_unload(&f->pal);
  delete f;
}

// Slot 0 has to be built first, as the other two derive from it and share its glyph layer.
// Pointers obtained earlier from get_font for these slots are no longer valid afterwards.
void rebuild_fonts(const std::int32_t* bitmap) {
  for (int slot = 0; slot < 3; slot++) FONT_UNLOAD(&g_fonts[slot]);
  g_fonts[0] = font_from_bitmap(bitmap);
  g_fonts[1] = FONT_CREATE_EDGED(g_fonts[0]);
  g_fonts[2] = FONT_CREATE_SHADOWED(g_fonts[0], 1, 2);
}

void rebuild_default_fonts(const std::int32_t* bitmap) {
  replace_slot(3, font_from_bitmap(bitmap));
  // Derived from the slot filled just above, so the two lines can't change places.
  replace_slot(4, FONT_CREATE_EDGED(g_fonts[3]));
}

bool font_loaded(std::int32_t number) { return number >= 0 && number < kFontSlots && g_fonts[number]; }

Font* get_font(std::int32_t number, bool report) {
  if (font_loaded(number)) return g_fonts[number];
  if (report) bug("invalid font num " + std::to_string(number));
  // An unknown number falls back to slot 0, which is itself null until fonts have been built.
  return g_fonts[0];
}

std::int32_t font_line_height(std::int32_t number) {
  // A bad number is reported and then gives the line height of slot 0; 0 comes back only when that
  // slot is empty.
  Font* f = get_font(number, true);
  return f ? f->line_h : 0;
}

std::int32_t font_type(const std::int32_t* bitmap) {
  std::int32_t type = bitmap[0];
  if (type == 0 || type == 1) return type;
  debug_at_errlvl(ErrorLevel::ErrorScreen, "Unknown font type ID " + std::to_string(type));
  return 0;
}

std::string fix_text_for_font(const std::string& text) {
  // For type 1, codes 127 to 160 are dropped and 161 upwards kept. For type 0, 255 makes the
  // second test fail for each code, leaving 32 to 126.
  int highest_dropped = font_type(g_bitmap) == 1 ? 160 : 255;
  std::string out;
  for (char ch : text) {
    // Without the unsigned step, codes above 127 could come out negative where char is signed, and
    // be dropped as control codes.
    int c = static_cast<unsigned char>(ch);
    if (c >= 32 && (c < 127 || c > highest_dropped)) out += ch;
  }
  return out;
}

// Hands out the array itself: writing to it does not alter fonts already built until rebuild_fonts
// is called with it.
std::int32_t* current_font_bitmap() { return g_bitmap; }

// Collects the pixels of 256 characters in one vector, then makes the layer when the total is
// known. The copy takes only the fallback's glyph layer, not its outline, and the fallback itself
// is not changed or kept.
Font* font_loadbmps(const std::string& folder, const Font* fallback) {
  const FontLayer* from = fallback ? fallback->layers[1] : nullptr;
  if (from && (!from->spr || !from->spr->image)) from = nullptr;
  Font* font = new_font("font_loadbmps");
  if (!font) return nullptr;
  font->cols = 1;
  if (from) {
    font->offset = fallback->offset;
    font->cols = fallback->cols;
    // The fallback's height is a lower limit: larger pictures raise it, smaller ones don't reduce
    // it.
    font->h = fallback->h;
  }
  FontChar chars[256];
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < 256; i++) {
    std::string path = g_file_hooks.finddatafile(folder + "/" + std::to_string(i) + ".bmp");
    FramePtr pic(!path.empty() && is_file(path) ? g_file_hooks.import_frame_8bit(path) : nullptr);
    // The character's first pixel will be the next one appended. A 10 x 12 picture at start 500
    // puts the following character at 620.
    auto start = std::int32_t(pixels.size());
    // A picture wider or higher than 127 is treated like a missing one.
    if (pic && pic->image && pic->w <= 127 && pic->h <= 127) {
      chars[i] = FontChar{start, 0, 0, std::int16_t(pic->w), std::int16_t(pic->h)};
      for (int y = 0; y < pic->h; y++)
        pixels.insert(pixels.end(), pic->image + y * pic->pitch, pic->image + y * pic->pitch + pic->w);
      font->w[i] = pic->w;
      font->h = std::max(font->h, pic->h);
    } else if (from) {
      const FontChar& s = from->chdata[i];
      chars[i] = FontChar{start, s.offx, s.offy, s.w, s.h};
      const std::uint8_t* src = char_pixels(from, i);
      pixels.insert(pixels.end(), src, src + s.w * s.h);
      font->w[i] = s.w;
    } else {
      debug_at_errlvl(ErrorLevel::DebugAndPopup,
                      "font_loadbmps: " + std::to_string(i) + ".bmp missing and fallback font not provided");
      // No layer has been attached yet, so this frees just the font record and nulls the variable.
      FONT_UNLOAD(&font);
      return nullptr;
    }
  }
  FontLayer* layer = new_layer(1, std::int32_t(pixels.size()), "font_loadbmps");
  if (!layer) {
    FONT_UNLOAD(&font);
    return nullptr;
  }
  std::memcpy(layer->chdata, chars, sizeof chars);
  // The image is one pixel wide, so pixel p is on row p and the write steps by the pitch.
  for (std::size_t p = 0; p < pixels.size(); p++) layer->spr->image[p * layer->spr->pitch] = pixels[p];
  font->layers[1] = layer;
  font->line_h = font->h + 2;
  return font;
}

void set_font_file_hooks(const FontFileHooks& hooks) {
  FontFileHooks h = hooks;
  // Null entries are replaced by the defaults in the copy, so font_loadbmps can call the hooks
  // without testing them.
  hooks::fill_defaults(h, kDefaultFileHooks, &FontFileHooks::finddatafile, &FontFileHooks::import_frame_8bit);
  g_file_hooks = h;
}
const FontFileHooks& font_file_hooks() { return g_file_hooks; }

void reset_fonts() {
  unload_all_fonts();
  // Clearing the bitmap puts the type word back to 0, which brings fix_text_for_font back to
  // keeping codes 32 to 126.
  std::memset(g_bitmap, 0, sizeof g_bitmap);
  g_file_hooks = kDefaultFileHooks;
}

void install_font_hooks() {
  // Both hook tables are read, changed in one entry and written back, so hooks that others
  // installed earlier are kept.
  DefaultGraphicsHooks d = default_graphics_hooks();
  d.default_font = load_builtin_font;
  set_default_graphics_hooks(d);
  GfxLibHooks g = gfxlib_hooks();
  g.unload_fonts = unload_all_fonts;
  set_gfxlib_hooks(g);
}
