// PNG files through the PNG codec.
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/filelayer.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_import.h"
#include "graphics/images/image_import_private.h"

namespace {

// Replaces bytes with the start of the file, up to limit. A short read is no failure: the second
// resize trims the buffer to what arrived, and the decoder then judges the data.
bool read_file(const std::string& filename, std::vector<std::uint8_t>& bytes, std::size_t limit = SIZE_MAX) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile opened(fnum, OpenedFile::Close::Lazily);
  std::int64_t length = file_length(fnum);
  if (length < 0) return false;
  bytes.resize(std::min(std::size_t(length), limit));
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  return true;
}

// Pairs lodepng's init and cleanup. The C struct holds pointers to memory of its own, such as the
// palette, so a plain copy would release them twice; hence no copying.
struct State {
  LodePNGState s;
  State() { lodepng_state_init(&s); }
  ~State() { lodepng_state_cleanup(&s); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;
};

// The file decoded into the given raw colour type at 8 bits; null after
// the error line.
std::uint8_t* decode(const std::string& context, const std::string& filename, State& st, LodePNGColorType type,
                     unsigned& w, unsigned& h) {
  std::vector<std::uint8_t> bytes;
  if (!read_file(filename, bytes)) {
    // Given as a lodepng code so that the log line gets its text the same way as the codec's own
    // errors.
    log_png_error(context, 78);
    return nullptr;
  }
  // Reads just the header, so an oversized picture is turned down before its pixels are unpacked.
  unsigned err = lodepng_inspect(&w, &h, &st.s, bytes.data(), bytes.size());
  // Clamped to fit the signed size: only whether a side passes the limit matters.
  auto side = [](unsigned v) { return std::int32_t(std::min(v, 65536u)); };
  if (!err && import_refuses_size(filename, {side(w), side(h)})) return nullptr;
  // info_raw describes the pixels wanted, info_png those in the file; lodepng converts between
  // them. The buffer comes from its allocator, and the callers release it with free.
  st.s.info_raw.colortype = type;
  st.s.info_raw.bitdepth = 8;
  std::uint8_t* out = nullptr;
  if (!err) err = lodepng_decode(&out, &w, &h, &st.s, bytes.data(), bytes.size());
  if (err) {
    std::free(out);
    log_png_error(context, err);
    return nullptr;
  }
  return out;
}

}  // namespace

void log_png_error(const std::string& context, unsigned code) {
  debug_at_errlvl(ErrorLevel::LogOnly, context + ": error " + std::to_string(code) + " " + lodepng_error_text(code));
}

// pal must have room for 256 entries and is filled only when a frame is returned. The caller owns
// the frame.
Frame* FRAME_IMPORT_PALETTED_PNG(const std::string& filename, RGBcolor* pal) {
  record_recent_file(filename);
  State st;
  unsigned w = 0, h = 0;
  std::uint8_t* px = decode("FRAME_IMPORT_PALETTED_PNG", filename, st, LCT_PALETTE, w, h);
  if (!px) return nullptr;
  Frame* f = frame_new(std::int32_t(w), std::int32_t(h));
  if (f) {
    // Copied row by row because the frame's pitch may be larger than w, while the decoded rows are
    // packed.
    for (unsigned y = 0; y < h; y++) std::memcpy(f->image + std::size_t(y) * f->pitch, px + std::size_t(y) * w, w);
    const LodePNGColorMode& c = st.s.info_png.color;
    for (std::size_t i = 0; i < 256; i++) {
      if (i < c.palettesize)
        pal[i] = RGBcolor{c.palette[4 * i + 2], c.palette[4 * i + 1], c.palette[4 * i], c.palette[4 * i + 3]};
      else
        pal[i] = RGBcolor{};
    }
  }
  std::free(px);
  return f;
}

Surface* SURFACE_IMPORT_PNG(const std::string& filename, bool always_32bit) {
  ImageFileInfo info;
  PNGINFO(filename, info);
  if (!info.supported) return nullptr;
  if (info.paletted && !always_32bit) {
    RGBcolor pal[256];
    FramePtr frame(FRAME_IMPORT_PALETTED_PNG(filename, pal));
    Surface* s = nullptr;
    if (!frame || gfx_surfaceCreateFrameView(frame.get(), &s) != 0) return nullptr;
    return s;
  }
  // Recorded here for this branch alone, as FRAME_IMPORT_PALETTED_PNG records the file itself.
  record_recent_file(filename);
  State st;
  unsigned w = 0, h = 0;
  // Three bytes per pixel, so transparency in the file is dropped.
  std::uint8_t* px = decode("SURFACE_IMPORT_PNG", filename, st, LCT_RGB, w, h);
  if (!px) return nullptr;
  Surface* s = surface32_from_rgb(px, std::int32_t(w), std::int32_t(h), false);
  std::free(px);
  return s;
}

void PNGINFO(const std::string& filename, ImageFileInfo& info) {
  info.imagetype = imPNG;
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "Couldn't open " + filename);
    return;
  }
  // The 8-byte signature and the 25-byte IHDR chunk, all that lodepng_inspect needs. For a shorter
  // file got is smaller and the inspection reports an error.
  std::uint8_t head[33] = {};
  std::size_t got = file_read(fnum, head, sizeof head);
  lazyclose(fnum);
  State st;
  unsigned w = 0, h = 0;
  unsigned err = lodepng_inspect(&w, &h, &st.s, head, got);
  if (err) {
    log_png_error("PNGINFO", err);
    info.error = lodepng_error_text(err);
    return;
  }
  info.valid = info.supported = true;
  info.size = XYPair{std::int32_t(w), std::int32_t(h)};
  info.bpp = std::int32_t(lodepng_get_bpp(&st.s.info_png.color));
  info.paletted = st.s.info_png.color.colortype == LCT_PALETTE;
  // Looks at the colour type alone: transparency kept in a palette or given as a single
  // transparent colour does not count.
  info.alpha = st.s.info_png.color.colortype == LCT_GREY_ALPHA || st.s.info_png.color.colortype == LCT_RGBA;
}
