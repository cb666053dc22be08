/*
 * Turns frames and surfaces into BMP, GIF, PNG or JPEG files, picking the encoder by file
 * extension. Pixels of 8 bits get their colours from masterpal, through pal where one is given;
 * 32-bit surfaces keep direct colour, except in GIF, where the writer makes a palette for the
 * frame. BMP output takes two steps that must agree on width and depth: write_bmp_header opens the
 * file, then finish_bmp adds the palette and rows and closes it. PNG is encoded in memory before
 * its file is opened. The BMP, GIF and PNG paths delete a file they began but could not finish.
 */
#include "graphics/images/image_export.h"

#include "graphics/images/image_import.h"

#include <lodepng.h>

#include <cstring>
#include <vector>

#include "core/debuglog.h"
#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_import.h"
#include "graphics/images/jpeg_encoder.h"

namespace {

// Appends the low byte first whatever the byte order of the machine, as BMP fields are
// little-endian: 0x1234 becomes 34 12. put32 builds on this by sending the low half first.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// BMP rows are padded to a multiple of 4 bytes. A row of 5 pixels at 24 bits is 120 bits; (120 +
// 31) / 32 gives 4 words, so 16 bytes for 15 bytes of pixels.
std::uint32_t bmp_row_bytes(std::int32_t w, std::int32_t bits) { return std::uint32_t((w * bits + 31) / 32) * 4; }

// Writes the palette and the rows (bottom row first), then closes. A file
// that could not be finished is reported and deleted, so a full disk never
// leaves a truncated picture behind.
void finish_bmp(int fnum, const std::string& filename, const std::vector<std::uint8_t>& palette, std::int32_t h,
                std::uint32_t row_bytes, const auto& fill_row) {
  bool ok = file_write(fnum, palette.data(), palette.size()) == 0;
  // One buffer serves all rows and is zeroed only here. The padding stays zero because the
  // fill_row callbacks write pixel bytes only, so a callback must overwrite whatever the row
  // before left in those bytes.
  std::vector<std::uint8_t> row(row_bytes, 0);
  for (std::int32_t y = h - 1; ok && y >= 0; y--) {
    fill_row(y, row.data());
    ok = file_write(fnum, row.data(), row.size()) == 0;
  }
  // The close runs even after a failed write, so the file number is released before the file is
  // deleted, and a failing close counts as a failed export too.
  if (file_close(fnum) != 0) ok = false;
  if (!ok) {
    debug("Couldn't write to " + filename);
    delete_file_if_present(filename);
  }
}

// Four bytes per colour, blue first, the fourth zero. 16 colours make 64 bytes, which must equal
// the 4 << bits that write_bmp_header counted for the palette.
std::vector<std::uint8_t> bmp_palette(const RGBcolor* colours, int n) {
  std::vector<std::uint8_t> p;
  for (int i = 0; i < n; i++) {
    p.push_back(colours[i].b);
    p.push_back(colours[i].g);
    p.push_back(colours[i].r);
    p.push_back(0);
  }
  return p;
}

// Counts the binary digits of n: 15 gives 4, 16 gives 5 and 0 gives 0. As an index width it
// therefore covers 0 to n inclusive, not just n entries.
std::int32_t bits_of(std::int32_t n) {
  std::int32_t bits = 0;
  while (n > 0) {
    bits++;
    n >>= 1;
  }
  return bits;
}



// Ends a one-frame GIF; a failed frame or end leaves no partial file.
void end_gif(GifWriter& writer, const std::string& filename, bool frame_ok, const char* frame_failed) {
  if (!frame_ok) debug(frame_failed);
  if (!GifEnd(writer)) {
    debug("GifEnd failed");
    frame_ok = false;
  }
  if (!frame_ok) delete_file_if_present(filename);
}

void frame_export_gif8(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                       bool transparent) {
  GifPalette gpal = gif_palette_from_palette16(masterpal, pal);
  GifWriter writer;
  if (!GifBeginFile(writer, filename, frame->w, frame->h, 0, transparent, &gpal)) {
    debug("GifWriter(" + filename + ") failed");
    return;
  }
  // The null palette makes the frame use the global one handed to GifBeginFile, and the delay of 0
  // there leaves out the looping extension.
  bool ok = GifWriteFrame8(writer, frame->image, frame->w, frame->h, 0, nullptr);
  end_gif(writer, filename, ok, "GifWriteFrame8 failed");
}

}  // namespace

void frame_export_image(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal) {
  // Lower-casing first lets names such as "A.PNG" match. The results of the PNG and JPEG writers
  // are dropped here, so a caller that must know of a failure calls those functions directly.
  std::string ext = ascii_lowercase(file_extension(filename));
  if (ext == "bmp")
    FRAME_EXPORT_BMP4(filename, frame, masterpal, pal);
  else if (ext == "gif")
    FRAME_EXPORT_GIF(frame, filename, masterpal, pal, false);
  else if (ext == "png")
    FRAME_EXPORT_PNG(frame, filename, masterpal, pal, 1);
  else if (ext == "jpg" || ext == "jpeg")
    FRAME_EXPORT_JPEG(frame, filename, masterpal, pal, 95);
  else
    debug("Can't write image: unknown or unsupported file extension: " + filename);
}

// On success the caller owns the open file number and must pass it on to finish_bmp with the same
// height, row size and palette size, since the sizes written here are computed before any pixel
// is. On failure nothing stays open.
int write_bmp_header(const std::string& filename, std::int32_t w, std::int32_t h, std::int32_t bits) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != 0) {
    debug("Error: write_bmp_header: couldn't open " + filename);
    return -1;
  }
  std::uint32_t palette_bytes = bits <= 8 ? 4u << bits : 0;
  // With 10 x 3 pixels at 4 bits the palette takes 64 bytes and a row 8, so the image takes 24.
  // The file size field becomes 54 + 64 + 24 = 142 and the pixel offset 118, where 54 is the
  // number of header bytes pushed into b below.
  std::uint32_t image_bytes = std::uint32_t(h) * bmp_row_bytes(w, bits);
  std::vector<std::uint8_t> b;
  put16(b, 19778);
  put32(b, 54 + palette_bytes + image_bytes);
  put32(b, 0);
  put32(b, 54 + palette_bytes);
  put32(b, 40);
  put32(b, std::uint32_t(w));
  // A positive height tells readers that the bottom row comes first, which is the order finish_bmp
  // writes.
  put32(b, std::uint32_t(h));
  put16(b, 1);
  put16(b, std::uint32_t(bits));
  put32(b, 0);
  put32(b, image_bytes);
  put32(b, 2834);
  put32(b, 2834);
  put32(b, bits <= 8 ? 1u << bits : 0);
  put32(b, bits <= 8 ? 1u << bits : 0);
  if (file_write(fnum, b.data(), b.size()) != 0) {
    file_close(fnum);
    debug("Couldn't write to " + filename);
    delete_file_if_present(filename);
    return -1;
  }
  return fnum;
}

void FRAME_EXPORT_BMP4(const std::string& filename, Frame* frame, const RGBcolor* masterpal, const Palette16* pal) {
  // Without a 16-colour palette the indices refer to the master palette and do not fit 4 bits, so
  // the export falls back to 24-bit or 8-bit output depending on what the frame holds. A null
  // frame ends up in FRAME_EXPORT_BMP8, which reports it.
  if (!pal) {
    if (frame && frame->surf)
      surface_export_bmp(filename, frame->surf, masterpal);
    else
      FRAME_EXPORT_BMP8(filename, frame, masterpal);
    return;
  }
  if (!frame || !frame->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "FRAME_EXPORT_BMP4:  NULL Frame.image");
    return;
  }
  int fnum = write_bmp_header(filename, frame->w, frame->h, 4);
  if (fnum < 0) return;
  RGBcolor colours[16];
  // The indirection is resolved here: the file stores the 16 final colours, and the pixels keep
  // their sprite palette indices.
  for (int i = 0; i < 16; i++) colours[i] = masterpal[pal->col[i]];
  finish_bmp(fnum, filename, bmp_palette(colours, 16), frame->h, bmp_row_bytes(frame->w, 4),
             [&](std::int32_t y, std::uint8_t* row) {
               const std::uint8_t* src = frame->image + std::size_t(y) * std::size_t(frame->pitch);
               for (std::int32_t x = 0; x < frame->w; x++) {
                 std::uint8_t v = src[x] & 0x0F;
                 // Two pixels share a byte, the left one in the high half. Pixels 3 and 10 give
                 // 0x30, then 0x3A. The even pixel overwrites the whole byte, which also clears
                 // the low half left over from the previous row when the width is odd.
                 row[x / 2] = x % 2 ? std::uint8_t((row[x / 2] & 0xF0) | v) : std::uint8_t(v << 4);
               }
             });
}

void FRAME_EXPORT_BMP8(const std::string& filename, Frame* frame, const RGBcolor* masterpal) {
  if (!frame || !frame->image) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "FRAME_EXPORT_BMP8:  NULL Frame.image");
    return;
  }
  int fnum = write_bmp_header(filename, frame->w, frame->h, 8);
  if (fnum < 0) return;
  finish_bmp(fnum, filename, bmp_palette(masterpal, 256), frame->h, bmp_row_bytes(frame->w, 8),
             [&](std::int32_t y, std::uint8_t* row) {
               // Source rows lie pitch bytes apart but only w bytes are pixels, so copying row by
               // row keeps any gap between them out of the file.
               std::memcpy(row, frame->image + std::size_t(y) * std::size_t(frame->pitch), std::size_t(frame->w));
             });
}

// An 8-bit surface can be written only through the frame it is based on; one without a base_frame
// is reported as an engine bug. A null surface is ignored silently.
void surface_export_bmp(const std::string& filename, Surface* surf, const RGBcolor* masterpal) {
  if (!surf) return;
  if (surf->format != SF_8bit)
    surface_export_bmp24(filename, surf);
  else if (surf->base_frame)
    FRAME_EXPORT_BMP8(filename, surf->base_frame, masterpal);
  else
    report_engine_bug("surface_export_bmp: SF_8bit not supported");
}

void surface_export_bmp24(const std::string& filename, Surface* surf) {
  if (!surf) return;
  if (surf->format == SF_8bit) {
    report_engine_bug("surface_export_bmp24 got 8bit Surface");
    return;
  }
  int fnum = write_bmp_header(filename, surf->width, surf->height, 24);
  if (fnum < 0) return;
  // The palette is empty because write_bmp_header reserves no palette bytes above 8 bits; anything
  // passed here would shift the pixels away from the offset in the header.
  finish_bmp(fnum, filename, {}, surf->height, bmp_row_bytes(surf->width, 24), [&](std::int32_t y, std::uint8_t* row) {
    // The pitch is added to an RGBcolor pointer, so for 32-bit surfaces it counts pixels, not
    // bytes.
    const RGBcolor* src = surf->pixels32() + std::size_t(y) * std::size_t(surf->pitch);
    for (std::int32_t x = 0; x < surf->width; x++) {
      row[3 * x] = src[x].b;
      row[3 * x + 1] = src[x].g;
      row[3 * x + 2] = src[x].r;
    }
  });
}

GifPalette gif_palette_from_master(const RGBcolor* masterpal) {
  GifPalette p;
  p.bitdepth = 8;
  for (int i = 0; i < 256; i++) p.colors[i] = masterpal[i];
  return p;
}

GifPalette gif_palette_from_palette16(const RGBcolor* masterpal, const Palette16* pal) {
  if (!pal) return gif_palette_from_master(masterpal);
  GifPalette p;
  // The count is held to 1 to 256 so that colour 0 exists for the copy below and colors is not
  // overrun.
  std::int32_t n = pal->numcolors < 1 ? 1 : pal->numcolors > 256 ? 256 : pal->numcolors;
  for (std::int32_t i = 0; i < n; i++) p.colors[i] = masterpal[pal->col[i]];
  // The extra entry has index n, so the depth must cover n itself: 16 colours fill indices 0 to 16
  // and need 5 bits, while 15 colours need 4. With 256 colours there is no room for the copy, and
  // the highest index, 255, gives 8 bits.
  if (n <= 255) {
    p.colors[n] = p.colors[0];
    p.bitdepth = bits_of(n);
  } else {
    p.bitdepth = bits_of(n - 1);
  }
  return p;
}

void FRAME_EXPORT_GIF(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                      bool transparent) {
  if (!frame) return;
  // A frame backed by a surface takes the 32-bit route, where masterpal, pal and transparent play
  // no part.
  if (frame->surf) {
    SURFACE_EXPORT_GIF(frame->surf, filename, false);
    return;
  }
  // GifWriteFrame8 is given no pitch and reads the pixels as packed rows, so a frame with gaps
  // between rows is refused.
  if (frame->pitch != frame->w) {
    debug_at_errlvl(ErrorLevel::BugScreen, "FRAME_EXPORT_GIF: pitch doesn't match width");
    return;
  }
  frame_export_gif8(frame, filename, masterpal, pal, transparent);
}

void SURFACE_EXPORT_GIF(Surface* surf, const std::string& filename, bool dither) {
  // The order of the tests matters: the null check comes first because the later ones read through
  // surf. The pitch test is needed because GifWriteFrame also expects packed rows.
  const char* refusal = !surf                      ? "SURFACE_EXPORT_GIF: NULL Surface"
                        : surf->format == SF_8bit  ? "SURFACE_EXPORT_GIF: 8bit Surface"
                        : surf->pitch != surf->width ? "SURFACE_EXPORT_GIF: pitch doesn't match width"
                                                     : nullptr;
  if (refusal) {
    debug_at_errlvl(ErrorLevel::ErrorLine, refusal);
    return;
  }
  GifWriter writer;
  if (!GifBeginFile(writer, filename, surf->width, surf->height, 0, false, nullptr)) {
    debug("GifWriter(" + filename + ") failed");
    return;
  }
  bool ok = GifWriteFrame(writer, surf->pixels32(), surf->width, surf->height, 0, 8, dither);
  end_gif(writer, filename, ok, "GifWriteFrame failed");
}

bool FRAME_EXPORT_PNG(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                      std::int32_t level) {
  // Both kinds of frame go through a temporary surface view, so the PNG code exists once. The
  // owner releases the view after the export, on success and failure alike.
  Surface* view = nullptr;
  if (!frame || gfx_surfaceCreateFrameView(frame, &view) != 0 || !view) return false;
  SurfacePtr owner(view);
  return SURFACE_EXPORT_PNG(view, filename, masterpal, pal, level);
}

bool SURFACE_EXPORT_PNG(Surface* surf, const std::string& filename, const RGBcolor* masterpal,
                        const Palette16* pal, std::int32_t level) {
  if (!surf) return false;
  lodepng::State state;
  state.encoder.zlibsettings.windowsize = level < 1 ? 512 : level == 1 ? 4096 : 32768;
  std::vector<std::uint8_t> raw;
  if (surf->format != SF_8bit) {
    state.info_raw.colortype = LCT_RGB;
    state.info_png.color.colortype = LCT_RGB;
    // With automatic conversion off, the codec keeps the colour type set here instead of choosing
    // a smaller one. In the palette branch this also preserves the index numbering.
    state.encoder.auto_convert = 0;
    raw = surface32_rgb_bytes(surf, false);
  } else {
    // The palette size picks the depth: up to 16 entries are stored at 4 bits, 17 or more at 8.
    std::int32_t entries = pal ? (pal->numcolors < 1 ? 1 : pal->numcolors > 256 ? 256 : pal->numcolors) : 256;
    unsigned depth = entries <= 16 ? 4 : 8;
    // The raw and the file mode get identical palettes and depths, so the codec has nothing to
    // convert and the indices reach the file unchanged.
    for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
      mode->colortype = LCT_PALETTE;
      mode->bitdepth = depth;
      for (std::int32_t i = 0; i < entries; i++) {
        RGBcolor c = masterpal[pal ? pal->col[i] : i];
        lodepng_palette_add(mode, c.r, c.g, c.b, 255);
      }
    }
    state.encoder.auto_convert = 0;
    // The codec takes pixels below 8 bits as one bit stream, rows unpadded.
    std::size_t n = std::size_t(surf->width) * std::size_t(surf->height);
    // Rounded up for an odd pixel count. A 3 x 3 picture has 9 pixels and takes 5 bytes; row 1
    // starts at pixel 3, in the low half of byte 1, which is why the position is computed over the
    // whole picture and not per row.
    raw.assign(depth == 8 ? n : (n + 1) / 2, 0);
    for (std::int32_t y = 0; y < surf->height; y++) {
      const std::uint8_t* src = surf->pixels + std::size_t(y) * std::size_t(surf->width);
      for (std::int32_t x = 0; x < surf->width; x++) {
        std::size_t at = std::size_t(y) * std::size_t(surf->width) + std::size_t(x);
        // An index beyond the stored palette would be invalid in the file, so it becomes 0.
        std::uint8_t v = std::uint8_t(src[x] < entries ? src[x] : 0);
        if (depth == 8)
          raw[at] = v;
        else
          raw[at / 2] |= std::uint8_t(at % 2 ? v & 0x0F : v << 4);
      }
    }
  }
  std::vector<std::uint8_t> png;
  // Encoding finishes before the file is opened, so a codec error leaves an existing file of that
  // name untouched.
  unsigned error = lodepng::encode(png, raw, unsigned(surf->width), unsigned(surf->height), state);
  if (error) {
    log_png_error("SURFACE_EXPORT_PNG", error);
    return false;
  }
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != 0) {
    log_png_error("SURFACE_EXPORT_PNG", 79);  // the codec's "failed to open file for writing"
    return false;
  }
  bool ok = file_write(fnum, png.data(), png.size()) == 0;
  if (file_close(fnum) != 0) ok = false;
  if (!ok) {
    log_png_error("SURFACE_EXPORT_PNG", 79);
    delete_file_if_present(filename);
  }
  return ok;
}

bool FRAME_EXPORT_JPEG(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                       std::int32_t quality) {
  if (!frame) return false;
  // JPEG has no palette, so the frame is first converted to a 32-bit surface, which is released on
  // return.
  SurfacePtr surf(frame_to_surface32(frame, masterpal, pal));
  if (!surf) return false;
  return SURFACE_EXPORT_JPEG(surf.get(), filename, quality);
}

bool SURFACE_EXPORT_JPEG(Surface* surf, const std::string& filename, std::int32_t quality) {
  if (!surf) return false;
  if (surf->format == SF_8bit) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SURFACE_EXPORT_JPEG: 8-bit surfaces not supported");
    return false;
  }
  if (surf->pitch != surf->width) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SURFACE_EXPORT_JPEG: Unsupported image pitch");
    return false;
  }
  // The buffer holds three bytes per pixel without row padding, matching the component count of 3
  // passed below; asking for grey here would mean changing both.
  std::vector<std::uint8_t> rgb = surface32_rgb_bytes(surf, false);
  if (!jpeg_write_file(filename, rgb.data(), surf->width, surf->height, 3, quality)) {
    debug("Couldn't write to " + filename);
    return false;
  }
  return true;
}
