// Image import: Windows bitmaps, PNG and JPEG files into Frames and
// Surfaces, the description of an image file without loading it, and the
// mapping of true-colour pictures and foreign palettes onto a 256-colour
// palette. Progressive JPEG files are first converted to baseline by the
// external jpegtran, started with an argument vector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "graphics/draw/palette.h"

struct Frame;
struct Surface;

// By the file name's extension, compared without regard to case.
enum ImageFileType : std::int32_t {
  imInvalid = 0,
  imBMP = 1,
  imGIF = 2,
  imPNG = 3,
  imJPEG = 4,
};

struct ImageFileInfo {
  ImageFileType imagetype = imInvalid;
  std::string imagetype_name;
  bool supported = false;
  bool valid = false;  // recognisably of its type, perhaps unsupported
  bool paletted = false;
  bool alpha = false;
  std::string info;   // the one-line description
  std::string error;  // why invalid or unsupported
  XYPair size{};
  std::int32_t bpp = 0;
};

struct BitmapFileHeader {
  std::uint16_t bfType = 0;
  std::uint32_t bfSize = 0;
  std::uint16_t bfReserved1 = 0, bfReserved2 = 0;
  std::uint32_t bfOffBits = 0;
};

// The info header as read (56 bytes); an old 12-byte core header is widened.
struct BitmapInfoHeader {
  std::uint32_t biSize = 0;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // positive: bottom row first
  std::uint16_t biPlanes = 0;
  std::int16_t biBitCount = 0;
  std::uint32_t biCompression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0, biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0, biClrImportant = 0;
  std::uint32_t biRedMask = 0, biGreenMask = 0, biBlueMask = 0, biAlphaMask = 0;
};

struct QuantizeOptions {
  std::int32_t firstindex = 0;     // lowest index a pixel may get
  std::int32_t transparency = -1;  // 0xRRGGBB that becomes index 0; -1 none
  std::int32_t dither = 0;
  std::int32_t dither_maxerror = 0;
  std::int32_t compute_palette = 0;   // dither_image builds the palette into pal
  std::int32_t to_master_lookup = 0;  // the master palette's lookup tree, not a search of pal
};

ImageFileType image_file_type(const std::string& filename);
ImageFileInfo image_file_info(const std::string& filename);

// Imports return a new reference or null; palettes are 256 entries.
Surface* image_import_as_surface(const std::string& filename, bool always_32bit);
Frame* image_import_as_frame_32bit(const std::string& filename);
Frame* image_import_as_frame(const std::string& filename, const RGBcolor* masterpal, bool keep_index0,
                             std::int32_t transparency);
Frame* image_import_as_frame_paletted(const std::string& filename, RGBcolor* pal);
Frame* image_import_as_frame_8bit(const std::string& filename);
Frame* image_import_as_frame_quantized(const std::string& filename, RGBcolor* pal, const QuantizeOptions& options);
// Consumes the caller's reference to the 32-bit surf.
Frame* quantize_surface(Surface* surf, RGBcolor* pal, const QuantizeOptions& options);
Frame* frame_scaled_square(Frame* frame, std::int32_t size, bool quantize);

// BMP. The handle is positioned at the palette; -1 not a usable BMP, -2 a
// BMP of an unsupported kind, with the reason in errmsg.
int open_bmp_and_read_header(const std::string& filename, BitmapFileHeader& fileheader, BitmapInfoHeader& infoheader,
                             std::string& errmsg);
void bmp_file_info(const std::string& filename, ImageFileInfo& info);
Frame* frame_import_bmp_raw(const std::string& filename);
// The bit count; fills pal (2^bits entries read).
std::int32_t loadbmppal(const std::string& filename, RGBcolor* pal);
Surface* SURFACE_IMPORT_BMP(const std::string& filename, bool always_32bit);

// PNG.
Frame* FRAME_IMPORT_PALETTED_PNG(const std::string& filename, RGBcolor* pal);
Surface* SURFACE_IMPORT_PNG(const std::string& filename, bool always_32bit);
void PNGINFO(const std::string& filename, ImageFileInfo& info);
// The log line of a PNG codec failure: context + ": error " + code + " " +
// the codec's text.
void log_png_error(const std::string& context, unsigned code);

// JPEG.
void jpeg_file_info(const std::string& filename, ImageFileInfo& info);
Surface* SURFACE_IMPORT_JPEG(const std::string& filename);
// Looked for once a run; "" when missing.
std::string find_jpegtran();
// A baseline copy in the run's temporary folder, or "".
std::string jpeg_convert_to_baseline(const std::string& filename);

// For each colour of pal the nearest of masterpal from firstindex on; the
// old table entry is the hint.
void palette_to_master_indices(const RGBcolor* pal, const RGBcolor* masterpal, std::int32_t* table,
                               std::int32_t firstindex);
// Packed grey bytes or red, green, blue triples to a new 32-bit Surface.
Surface* surface32_from_rgb(const std::uint8_t* data, std::int32_t w, std::int32_t h, bool grey);
// The reverse, newly allocated with malloc (grey: the red channel); null
// for a Surface that is not 32-bit.
std::uint8_t* surface32_to_rgb(Surface* surf, bool grey);
// The same bytes as a vector; empty for a Surface that is not 32-bit.
std::vector<std::uint8_t> surface32_rgb_bytes(const Surface* surf, bool grey);

// Forgets the jpegtran search.
void reset_image_import();
// Test seam: the program find_jpegtran looks for, normally "jpegtran".
void set_jpegtran_program_name(const std::string& name);
