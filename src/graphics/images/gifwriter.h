// GIF89a files, single pictures and animations, from 32-bit pixels (a
// palette chosen per frame) or from 8-bit indices with a given palette.
// Frames after the first encode only what changed, the rest being
// transparent, and the logical screen grows with a larger frame. Also the
// error-diffusion ditherer the importer and the master palette use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/draw/palette.h"

struct GifPalette {
  std::int32_t bitdepth = 8;  // 1 to 8; 2^bitdepth colours are written
  RGBcolor colors[256] = {};
};

// One output file. f is a file number of the file layer (0: closed); the
// writer checks every write, and a writer whose write failed refuses
// further frames and fails GifEnd, so the caller can remove the file.
struct GifWriter {
  int f = 0;
  // The previous frame as written: its colour, and in the fourth byte the
  // index written for it.
  std::vector<RGBcolor> oldimage;
  bool firstframe = true;
  bool delta = true;
  std::unique_ptr<GifPalette> globalpal;
  std::int32_t maxwidth = 0, maxheight = 0;
  std::int32_t width = 0, height = 0;
  bool resized = false;
  std::int64_t lastframepos = -1;
  std::int64_t pos = 0;  // where the next byte goes
  bool write_failed = false;
  std::vector<std::uint16_t> codes;       // the LZW dictionary, 4096 x 256
  std::vector<std::uint32_t> codes_used;  // its entries to clear on a reset
  std::vector<std::uint8_t> out;          // one frame's bytes
};

// file: an open file number, taken over (GifEnd closes it); 0 gives false.
// delay (hundredths of a second) other than 0 adds the looping extension.
// A header that cannot be written closes the file and gives false.
bool GifBegin(GifWriter& writer, int file, std::int32_t width, std::int32_t height, std::int32_t delay,
              bool transparent, const GifPalette* globalpal);
// GifBegin on a file created through the file layer; a file that was
// created but could not be begun is removed.
bool GifBeginFile(GifWriter& writer, const std::string& filename, std::int32_t width, std::int32_t height,
                  std::int32_t delay, bool transparent, const GifPalette* globalpal);
// Pixels are packed rows of RGBcolor; alpha is not used.
bool GifWriteFrame(GifWriter& writer, const RGBcolor* pixels, std::int32_t width, std::int32_t height,
                   std::int32_t delay, std::int32_t bitdepth, bool dither);
// pal may be null when the writer has a global palette.
bool GifWriteFrame8(GifWriter& writer, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t delay, const GifPalette* pal);
// Writes the trailer and closes the file; false when the writer was closed
// or any write or the close failed.
bool GifEnd(GifWriter& writer);

// Maps a 32-bit picture to palette indices with error diffusion. With
// compute_palette the palette is made from the picture (median cut) and
// written into pal (2^bitdepth entries, alpha 255); otherwise pal's first
// 2^bitdepth colours are used, never an index below firstindex. maxerror
// bounds the carried error of each channel.
void dither_image(const RGBcolor* pixels, std::int32_t width, std::int32_t height, std::uint8_t* out8,
                  bool compute_palette, RGBcolor* pal, std::int32_t bitdepth, std::int32_t firstindex,
                  std::int32_t maxerror);
