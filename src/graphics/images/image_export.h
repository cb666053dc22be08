// Writing Frames and Surfaces to image files: BMP (4, 8 and 24 bits), GIF,
// PNG and JPEG, the type chosen by the file name's extension. Every file is
// opened through the file layer, so the editor's write guard applies.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/draw/palette.h"
#include "graphics/images/gifwriter.h"

struct Frame;
struct Surface;

// pal: the 16-colour sprite palette of the Frame, or null.
void frame_export_image(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal);

void FRAME_EXPORT_BMP4(const std::string& filename, Frame* frame, const RGBcolor* masterpal, const Palette16* pal);
void FRAME_EXPORT_BMP8(const std::string& filename, Frame* frame, const RGBcolor* masterpal);
void surface_export_bmp(const std::string& filename, Surface* surf, const RGBcolor* masterpal);
void surface_export_bmp24(const std::string& filename, Surface* surf);
// The file number with both headers written, or -1.
int write_bmp_header(const std::string& filename, std::int32_t w, std::int32_t h, std::int32_t bits);

void FRAME_EXPORT_GIF(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                      bool transparent);
void SURFACE_EXPORT_GIF(Surface* surf, const std::string& filename, bool dither);

// level: below 1 the smallest deflate window, 1 a middling one, above the
// largest.
bool FRAME_EXPORT_PNG(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                      std::int32_t level);
bool SURFACE_EXPORT_PNG(Surface* surf, const std::string& filename, const RGBcolor* masterpal,
                        const Palette16* pal, std::int32_t level);

bool FRAME_EXPORT_JPEG(Frame* frame, const std::string& filename, const RGBcolor* masterpal, const Palette16* pal,
                       std::int32_t quality);
bool SURFACE_EXPORT_JPEG(Surface* surf, const std::string& filename, std::int32_t quality);

// All 256 master colours at bit depth 8.
GifPalette gif_palette_from_master(const RGBcolor* masterpal);
// A sprite palette of n colours: n + 1 entries up to 255 colours (the last
// repeating colour 0, so colour-0 pixels keep their colour where index 0
// is transparent), at the bit depth of n. Null pal: the master palette.
GifPalette gif_palette_from_palette16(const RGBcolor* masterpal, const Palette16* pal);
