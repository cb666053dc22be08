/*
 * Reads image files into surfaces or 8-bit frames, choosing a reader by file extension.
 * image_file_info describes a file and decides whether it is supported, and image_import_as_frame
 * consults it before decoding. Paletted files keep their pixels and have the indices remapped to
 * the master palette; others are loaded as 32-bit surfaces and reduced by quantize_surface, which
 * takes ownership of the surface it is given. The rest converts between surfaces and plain byte
 * buffers, for codecs that work on packed rows.
 */
#include "graphics/images/image_import.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/framedraw.h"
#include "graphics/draw/palette_tree.h"
#include "graphics/draw/surface.h"
#include "graphics/images/gifwriter.h"
#include "graphics/images/image_import_private.h"

void reset_jpeg_import();

namespace {

// Indexed directly by ImageFileType in image_file_info, so the order must follow the enum's
// values.
const char* const kTypeNames[] = {"Invalid", "BMP", "GIF", "PNG", "JPEG"};
constexpr std::int32_t kLargestSide = 4096;
const char* const kTooLarge = "Too large!";

}  // namespace

// One side over the limit is enough: 4096 x 4096 passes, 4097 x 1 does not.
bool image_too_large(XYPair size) { return size.x > kLargestSide || size.y > kLargestSide; }

// True means the caller must give up on the file; the reason has then been logged already.
bool import_refuses_size(const std::string& filename, XYPair size) {
  if (!image_too_large(size)) return false;
  debug_at_errlvl(ErrorLevel::LogOnly, filename + ": " + kTooLarge);
  return true;
}

void reset_image_import() {
  reset_jpeg_import();
}

// Only the name decides; the contents are not looked at, so a reader must cope with a file whose
// extension does not match its data.
ImageFileType image_file_type(const std::string& filename) {
  std::string ext = ascii_lowercase(file_extension(filename));
  if (ext == "bmp") return imBMP;
  if (ext == "png") return imPNG;
  if (ext == "gif") return imGIF;
  if (ext == "jpg" || ext == "jpeg") return imJPEG;
  return imInvalid;
}

ImageFileInfo image_file_info(const std::string& filename) {
  ImageFileInfo info;
  info.imagetype = image_file_type(filename);
  // imGIF has no case here, so a GIF takes the default branch along with unknown extensions.
  switch (info.imagetype) {
    case imBMP: bmp_file_info(filename, info); break;
    case imPNG: PNGINFO(filename, info); break;
    case imJPEG: jpeg_file_info(filename, info); break;
    default: info.error = "File extension not recognised"; break;
  }
  info.imagetype_name = kTypeNames[info.imagetype];
  std::string text = !info.valid ? "Invalid " : !info.supported ? "Unsupported " : "";
  text += info.imagetype_name;
  if (info.supported || info.size.x > 0) {
    text += ", " + xypair_size_str(info.size) + " pixels, " + std::to_string(info.bpp) + "-bit color";
    // Overrides a reader that accepted the file, which makes image_import_as_frame refuse it
    // before any decoding. An error the reader already set is kept.
    if (image_too_large(info.size)) {
      info.supported = false;
      if (info.error.empty()) info.error = kTooLarge;
    }
  }
  if (info.valid) {
    if (info.alpha) text += ", alpha";
    if (info.paletted) text += ", paletted";
  }
  // The reader's own remarks arrive in info.info, so they must be appended before the finished
  // text replaces them.
  if (!info.info.empty()) text += ", " + info.info;
  info.info = text;
  return info;
}

// The caller owns the surface returned. Null stands for a failed import as well as for a type
// without a reader.
Surface* image_import_as_surface(const std::string& filename, bool always_32bit) {
  switch (image_file_type(filename)) {
    case imBMP: return SURFACE_IMPORT_BMP(filename, always_32bit);
    case imPNG: return SURFACE_IMPORT_PNG(filename, always_32bit);
    case imJPEG: return SURFACE_IMPORT_JPEG(filename);
    default:
      debug_at_errlvl(ErrorLevel::DebugLine, "image_import_as_surface: Unrecognised: " + filename);
      return nullptr;
  }
}

Frame* image_import_as_frame_32bit(const std::string& filename) {
  // The local owner lets go of the surface on return, so the frame relies on a hold of its own
  // from frame_with_surface.
  SurfacePtr surf(image_import_as_surface(filename, true));
  return surf ? frame_with_surface(surf.get()) : nullptr;
}

Frame* image_import_as_frame(const std::string& filename, const RGBcolor* masterpal, bool keep_index0,
                             std::int32_t transparency) {
  ImageFileInfo info = image_file_info(filename);
  if (!info.supported) return nullptr;
  if (info.paletted) {
    RGBcolor pal[256];
    Frame* f = image_import_as_frame_paletted(filename, pal);
    if (!f) return nullptr;
    // The zeros matter: palette_to_master_indices passes each entry's old value on to the colour
    // search.
    std::int32_t table[256] = {};
    palette_to_master_indices(pal, masterpal, table, 1);
    // The search starts at master index 1, so no file colour lands on 0 by itself. With
    // keep_index0, pixels of file index 0 stay 0 whatever colour the file gives that entry.
    if (keep_index0) table[0] = 0;
    Palette16* remap = PALETTE16_NEW_FROM_INDICES(std::vector<std::int32_t>(table, table + 256));
    if (remap) REMAP_TO_PALETTE(f, remap);
    palette16_unload(&remap);
    return f;
  }
  QuantizeOptions options;
  options.firstindex = 1;
  options.transparency = transparency;
  // The quantizer takes a writable palette because compute_palette may overwrite it; the copy
  // protects the caller's constant master palette.
  std::vector<RGBcolor> pal(masterpal, masterpal + 256);
  return image_import_as_frame_quantized(filename, pal.data(), options);
}

Frame* image_import_as_frame_paletted(const std::string& filename, RGBcolor* pal) {
  switch (image_file_type(filename)) {
    case imBMP: {
      Frame* f = frame_import_bmp_raw(filename);
      // BMP pixels and palette are read in two passes, and pal is left alone when the first fails.
      // The PNG reader receives pal and handles both in one call.
      if (f) loadbmppal(filename, pal);
      return f;
    }
    case imPNG: return FRAME_IMPORT_PALETTED_PNG(filename, pal);
    default:
      showerror_at_caller("image_import_as_frame_paletted: invalid image type " + filename, false, false);
      return nullptr;
  }
}

// Gives the file's raw indices, unmatched to any master palette; the file's colours are thrown
// away.
Frame* image_import_as_frame_8bit(const std::string& filename) {
  RGBcolor pal[256];
  return image_import_as_frame_paletted(filename, pal);
}

Frame* image_import_as_frame_quantized(const std::string& filename, RGBcolor* pal, const QuantizeOptions& options) {
  Surface* surf = image_import_as_surface(filename, true);
  // The surface is not released here because quantize_surface takes it over, even when it fails.
  return surf ? quantize_surface(surf, pal, options) : nullptr;
}

Frame* quantize_surface(Surface* surf, RGBcolor* pal, const QuantizeOptions& options) {
  // Taking ownership before any check means every return below releases the surface.
  SurfacePtr owned(surf);
  if (!surf) return nullptr;
  if (surf->format == SF_8bit) {
    showerror_at_caller("quantize_surface only works on 32 bit Surfaces (bad image_import_as_frame_quantized call?)",
                        false, true);
    return nullptr;
  }
  Frame* f = frame_new(surf->width, surf->height);
  if (!f) return nullptr;
  const bool diffuse = options.dither || options.compute_palette;
  if (diffuse) {
    // dither_image receives no pitch, so both the surface and the frame must have packed rows.
    if (surf->pitch != surf->width || f->pitch != f->w) {
      showerror_at_caller("Can't call dither_image due to pitch mismatch", false, true);
      return f;
    }
    // When only a computed palette is wanted, maxerror is 0, so no error is carried between pixels
    // and each goes to its palette match without diffusion.
    dither_image(surf->pixels32(), surf->width, surf->height, f->image, options.compute_palette != 0, pal,
                         8, options.firstindex, options.dither ? options.dither_maxerror : 0);
  }
  for (std::int32_t y = 0; y < surf->height; y++) {
    const RGBcolor* in = surf->pixels32() + std::size_t(y) * std::size_t(surf->pitch);
    std::uint8_t* out = f->image + std::size_t(y) * f->pitch;
    for (std::int32_t x = 0; x < surf->width; x++) {
      RGBcolor c = in[x];
      // This runs after the ditherer so that transparent pixels replace whatever index it gave
      // them. The colour is masked to 24 bits, so a negative transparency matches nothing and
      // leaves only the alpha test.
      if (std::int32_t(rgb_value(c) & 0xFFFFFF) == options.transparency || c.a == 0) {
        out[x] = 0;
      } else if (!diffuse) {
        // The master lookup is given neither pal nor firstindex; both affect only the
        // nearest-colour search.
        out[x] = std::uint8_t(options.to_master_lookup ? rgb_to_master_index(c.r, c.g, c.b)
                                                       : nearest_palette_colour(pal, c.r, c.g, c.b, options.firstindex));
      }
    }
  }
  return f;
}

void palette_to_master_indices(const RGBcolor* pal, const RGBcolor* masterpal, std::int32_t* table,
                               std::int32_t firstindex) {
  for (int i = 0; i < 256; i++)
    table[i] = nearest_palette_colour(masterpal, pal[i].r, pal[i].g, pal[i].b, firstindex, table[i]);
}

Frame* frame_scaled_square(Frame* frame, std::int32_t size, bool quantize) {
  SurfacePtr whole(frame_to_surface32(frame, library_master_palette(), nullptr));
  if (!whole) return nullptr;
  Surface* scaled = surface_scale(whole.get(), size, size);
  // The full-size copy is dropped before quantizing, as only the scaled one is needed from here
  // on.
  whole.reset();
  if (!scaled) return nullptr;
  if (quantize) {
    QuantizeOptions options;
    options.transparency = 0;
    options.to_master_lookup = 1;
    // scaled must not have an owner at this point, since quantize_surface releases it; only the
    // unquantized path below wraps it.
    return quantize_surface(scaled, library_master_palette(), options);
  }
  SurfacePtr owned(scaled);
  return frame_with_surface(scaled);
}

Surface* surface32_from_rgb(const std::uint8_t* data, std::int32_t w, std::int32_t h, bool grey) {
  Surface* s = nullptr;
  if (gfx_surfaceCreate(w, h, SF_32bit, 2, &s) != 0 || !s) return nullptr;
  const std::size_t step = grey ? 1 : 3;
  for (std::int32_t y = 0; y < h; y++) {
    RGBcolor* out = s->pixels32() + std::size_t(y) * std::size_t(s->pitch);
    const std::uint8_t* in = data + std::size_t(y) * std::size_t(w) * step;
    // Input rows are packed while output rows follow the surface's pitch. Alpha is set to 255, so
    // quantize_surface will not take these pixels for transparent.
    for (std::int32_t x = 0; x < w; x++, in += step)
      out[x] = grey ? RGBcolor{in[0], in[0], in[0], 255} : RGBcolor{in[2], in[1], in[0], 255};
  }
  return s;
}

std::vector<std::uint8_t> surface32_rgb_bytes(const Surface* surf, bool grey) {
  std::vector<std::uint8_t> data;
  if (!surf || surf->format == SF_8bit) return data;
  // Rows are packed whatever the surface's pitch: 3 x 2 pixels give 18 bytes, or 6 in grey. A null
  // or 8-bit surface has already returned an empty vector.
  data.resize(std::size_t(surf->width) * std::size_t(surf->height) * (grey ? 1 : 3));
  std::uint8_t* out = data.data();
  for (std::int32_t y = 0; y < surf->height; y++) {
    const RGBcolor* in = surf->pixels32() + std::size_t(y) * std::size_t(surf->pitch);
    for (std::int32_t x = 0; x < surf->width; x++) {
      *out++ = in[x].r;
      // Grey output is the red channel alone, with no weighting, so it is exact only where the
      // three channels are equal.
      if (grey) continue;
      *out++ = in[x].g;
      *out++ = in[x].b;
    }
  }
  return data;
}

std::uint8_t* surface32_to_rgb(Surface* surf, bool grey) {
  if (!surf || surf->format == SF_8bit) return nullptr;
  std::vector<std::uint8_t> bytes = surface32_rgb_bytes(surf, grey);
  // The buffer comes from malloc and belongs to the caller, who must release it with free. The
  // extra byte keeps the size above zero, since malloc(0) may return null and would look like a
  // failure.
  auto* data = static_cast<std::uint8_t*>(std::malloc(bytes.size() + 1));
  if (!data) return nullptr;
  std::memcpy(data, bytes.data(), bytes.size());
  return data;
}
