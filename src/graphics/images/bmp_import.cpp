// Windows bitmaps: 1, 4, 8, 24 and 32 bits, RLE8 and RLE4, 32-bit bit fields.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/filelayer.h"
#include "core/messages.h"
#include "graphics/draw/frame.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/surface.h"
#include "graphics/images/image_import.h"
#include "graphics/images/image_import_private.h"

namespace {

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// Each byte is widened before its shift; as a plain int, p[3] << 24 could run into the sign bit.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The shift that makes the mask 255, or -1.
int mask_shift(std::uint32_t mask) {
  // The first test rejects bits above the eight, the second bits below them. 0x00FF0000 gives 16;
  // a ten-bit mask or a mask of 0 fits no shift.
  for (int s = 0; s <= 24; s++)
    if ((mask >> s) == 255 && (mask & ((1u << s) - 1)) == 0) return s;
  return -1;
}

// The way out for every refusal once the file is open: it closes the handle, so callers must not.
// A result of -1 means a bad file, -2 a BMP of a kind not handled; bmp_file_info tells them apart.
int refuse(int fnum, const std::string& filename, std::string& errmsg, const std::string& why, int result) {
  lazyclose(fnum);
  errmsg = why;
  debug_at_errlvl(ErrorLevel::LogOnly, filename + ": " + why);
  return result;
}

// Rounds up to whole 32-bit units: five pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units,
// so 16 bytes. The 64-bit product keeps a huge width from overflowing.
std::int64_t row_bytes(std::int32_t w, std::int32_t bits) { return (std::int64_t(w) * bits + 31) / 32 * 4; }

// The pixel data from bfOffBits to the end of the file.
std::vector<std::uint8_t> read_pixel_data(int fnum, const BitmapFileHeader& fh) {
  std::int64_t length = file_length(fnum);
  std::vector<std::uint8_t> data;
  // A bad offset or a failed seek gives an empty vector, which the loaders treat as a picture that
  // breaks off at once.
  if (length <= std::int64_t(fh.bfOffBits) || !file_seek(fnum, fh.bfOffBits)) return data;
  data.resize(std::size_t(length - fh.bfOffBits));
  // Shrinks to what was really read, so the loaders can use data.size() as their bound.
  data.resize(file_read(fnum, data.data(), data.size()));
  return data;
}

// Rows bottom first, each padded to 4 bytes; a short file leaves the rest.
void load_packed(Frame* f, const std::vector<std::uint8_t>& data, std::int32_t bits) {
  std::size_t stride = std::size_t(row_bytes(f->w, bits));
  for (std::int32_t r = 0; r < f->h; r++) {
    std::size_t at = std::size_t(r) * stride;
    if (at >= data.size()) break;
    std::uint8_t* out = f->image + std::size_t(f->h - 1 - r) * f->pitch;
    for (std::int32_t x = 0; x < f->w; x++) {
      // At 1 bit, pixel 10 is in byte 1 with a shift of 7 - 2 = 5, as the leftmost pixel sits in
      // the highest bit. At 4 bits the even pixel takes the high half.
      std::size_t bit = std::size_t(x) * std::size_t(bits);
      if (at + bit / 8 >= data.size()) break;
      std::uint8_t b = data[at + bit / 8];
      if (bits == 8) out[x] = b;
      else if (bits == 4) out[x] = (x & 1) ? b & 15 : b >> 4;
      else out[x] = (b >> (7 - (x & 7))) & 1;
    }
  }
}

// Reads byte pairs. A nonzero first byte repeats the second that many times. After a zero first
// byte, 0 ends the line, 1 ends the picture, 2 moves the position, and 3 or more counts literal
// pixels that follow.
void loadbmprle(Frame* f, const std::vector<std::uint8_t>& data, bool four_bits) {
  std::size_t i = 0, n = data.size();
  std::int32_t x = 0, y = f->h - 1;
  // x only grows within a line and y only falls, so both stop at the edge
  // they pass (where nothing is drawn) instead of counting on unbounded.
  auto put = [&](std::uint8_t v) {
    PUTPIXEL(f, x, y, v);
    x = std::min(x + 1, f->w);
  };
  // Also stops when the data runs out or y passes the top row, so an end marker is not required.
  while (i + 1 < n && y >= 0) {
    std::uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      // Four-bit runs alternate the two halves: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; k++) put(four_bits ? ((k & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) {
      x = 0;
      y--;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (i + 1 >= n) return;
      x = std::min(x + data[i], f->w);
      y -= data[i + 1];
      i += 2;
    } else {
      // Literals are padded to an even number of bytes: five 4-bit pixels take 3 bytes and i moves
      // on by 4. Without the padding the next pair would be read one byte off.
      std::size_t bytes = four_bits ? (value + 1u) / 2 : value;
      for (int k = 0; k < value; k++) {
        std::size_t at = i + (four_bits ? std::size_t(k) / 2 : std::size_t(k));
        if (at >= n) return;
        put(four_bits ? ((k & 1) ? data[at] & 15 : data[at] >> 4) : data[at]);
      }
      i += bytes + (bytes & 1);
    }
  }
}

// Expects 24 or 32 bits and, for bit fields, masks that open_bmp_and_read_header has accepted,
// since a shift of -1 is undefined. RGBcolor is filled in the order blue, green, red, alpha.
void loadbmp_truecolour(Surface* s, const std::vector<std::uint8_t>& data, const BitmapInfoHeader& ih) {
  const bool fields = ih.biBitCount == 32 && ih.biCompression == 3;
  const int rs = mask_shift(ih.biRedMask), gs = mask_shift(ih.biGreenMask), bs = mask_shift(ih.biBlueMask);
  const int as = ih.biAlphaMask ? mask_shift(ih.biAlphaMask) : -1;
  const std::size_t bpp = std::size_t(ih.biBitCount / 8);
  const std::size_t stride = std::size_t(row_bytes(s->width, ih.biBitCount));
  for (std::int32_t r = 0; r < s->height; r++) {
    std::size_t at = std::size_t(r) * stride;
    RGBcolor* out = s->pixels32() + std::size_t(s->height - 1 - r) * std::size_t(s->pitch);
    for (std::int32_t x = 0; x < s->width; x++, at += bpp) {
      // Rows come bottom first, so when the data is short it is the upper part of the picture that
      // is not filled.
      if (at + bpp > data.size()) return;
      const std::uint8_t* p = &data[at];
      if (bpp == 3) {
        out[x] = RGBcolor{p[0], p[1], p[2], 255};
      } else if (!fields) {
        out[x] = RGBcolor{p[0], p[1], p[2], p[3]};
      } else {
        // The casts to eight bits cut off the channels above the wanted one. A red mask of
        // 0x000000FF gives rs = 0, so red is the first byte. Without an alpha mask the pixel is
        // opaque.
        std::uint32_t w = le32(p);
        out[x] = RGBcolor{std::uint8_t(w >> bs), std::uint8_t(w >> gs), std::uint8_t(w >> rs),
                          as < 0 ? std::uint8_t(255) : std::uint8_t(w >> as)};
      }
    }
  }
}

}  // namespace

// The loop body runs once even for 0, which gives "0". Digits come out lowest first, so each goes
// in at the front.
std::string upper_hex(std::uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return s;
}

// On success returns the open file, which the caller must close, positioned just after the DIB
// header, where loadbmppal reads the colours. A negative result leaves nothing open and a reason
// in errmsg.
int open_bmp_and_read_header(const std::string& filename, BitmapFileHeader& fh, BitmapInfoHeader& ih,
                             std::string& errmsg) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "open_bmp_and_read_header: couldn't open " + filename);
    errmsg = "Couldn't open file";
    return -1;
  }
  std::uint8_t b[56] = {};
  // The letters B and M, read low byte first, make 0x4D42, which is 19778.
  if (file_read(fnum, b, 14) != 14 || le16(b) != 19778)
    return refuse(fnum, filename, errmsg, "Is not a BMP file", -1);
  fh = BitmapFileHeader{le16(b), le32(b + 2), le16(b + 6), le16(b + 8), le32(b + 10)};
  // Whatever a short file does not supply must read as zero, not as leftovers of the first header.
  std::memset(b, 0, sizeof b);
  file_read(fnum, b, 56);
  std::uint32_t size = le32(b);
  ih = BitmapInfoHeader{};
  if (size == 12) {
    ih.biSize = 12;
    ih.biWidth = std::int16_t(le16(b + 4));
    ih.biHeight = std::int16_t(le16(b + 6));
    ih.biPlanes = le16(b + 8);
    ih.biBitCount = std::int16_t(le16(b + 10));
  } else if (size < 40) {
    return refuse(fnum, filename, errmsg, "Unsupported DIB header size " + std::to_string(size), -2);
  } else {
    ih.biSize = size;
    ih.biWidth = std::int32_t(le32(b + 4));
    ih.biHeight = std::int32_t(le32(b + 8));
    ih.biPlanes = le16(b + 12);
    ih.biBitCount = std::int16_t(le16(b + 14));
    ih.biCompression = le32(b + 16);
    ih.biSizeImage = le32(b + 20);
    ih.biXPelsPerMeter = std::int32_t(le32(b + 24));
    ih.biYPelsPerMeter = std::int32_t(le32(b + 28));
    ih.biClrUsed = le32(b + 32);
    ih.biClrImportant = le32(b + 36);
    ih.biRedMask = le32(b + 40);
    ih.biGreenMask = le32(b + 44);
    ih.biBlueMask = le32(b + 48);
    ih.biAlphaMask = le32(b + 52);
    // Colour masks are part of the header from 52 bytes on and the alpha mask from 56. In a
    // shorter header the bytes read there belong to whatever follows it.
    if (size < 56) {
      ih.biAlphaMask = 0;
      if (size != 52) ih.biRedMask = ih.biGreenMask = ih.biBlueMask = 0;
    }
  }
  const std::int32_t bits = ih.biBitCount;
  const std::string bits_text = std::to_string(bits);
  const std::string comp_text = std::to_string(ih.biCompression);
  // A missing count becomes the full table, 16 for 4 bits. The bit depth is not checked yet, so
  // the range test keeps the shift valid.
  if (std::int32_t(ih.biClrUsed) <= 0 && bits >= 0 && bits <= 8) ih.biClrUsed = 1u << bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return refuse(fnum, filename, errmsg, "Unsupported bitdepth " + bits_text, bits == 2 || bits == 16 ? -2 : -1);
  // From here on, compression 1 implies 8 bits and 2 implies 4. frame_import_bmp_raw relies on
  // this when it picks the RLE mode from the compression alone.
  if ((ih.biCompression == 1 && bits != 8) || (ih.biCompression == 2 && bits != 4))
    return refuse(fnum, filename, errmsg, "Invalid compression scheme " + comp_text + " in " + bits_text + "bpp BMP",
                  -1);
  if (ih.biCompression == 3 && bits == 32) {
    if (mask_shift(ih.biRedMask) < 0 || mask_shift(ih.biGreenMask) < 0 || mask_shift(ih.biBlueMask) < 0 ||
        (ih.biAlphaMask && mask_shift(ih.biAlphaMask) < 0))
      return refuse(fnum, filename, errmsg,
                    "Unsupported BMP RGBA bitmasks " + upper_hex(ih.biRedMask) + " " + upper_hex(ih.biGreenMask) + " " +
                        upper_hex(ih.biBlueMask) + " " + upper_hex(ih.biAlphaMask),
                    -2);
  } else if (ih.biCompression > 2) {
    return refuse(fnum, filename, errmsg,
                  "Unsupported compression scheme " + comp_text + " in " + bits_text + "-bit BMP", -2);
  }
  if (ih.biHeight < 0) return refuse(fnum, filename, errmsg, "Unsupported non-flipped image", -2);
  // A picture of no pixels cannot be made; it is a damaged header.
  if (ih.biWidth < 1 || ih.biHeight < 1)
    return refuse(fnum, filename, errmsg, "Invalid size " + xypair_size_str({ih.biWidth, ih.biHeight}), -1);
  // The read above took up to 56 bytes whatever the header's size, so the position is set again:
  // 54 for a 40-byte header.
  file_seek(fnum, 14 + std::int64_t(size));
  return fnum;
}

void bmp_file_info(const std::string& filename, ImageFileInfo& info) {
  info.imagetype = imBMP;
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  int r = open_bmp_and_read_header(filename, fh, ih, info.error);
  // With -1 neither flag is touched, so the values the caller put there stand.
  if (r == -2) {
    info.valid = true;
  } else if (r >= 0) {
    info.valid = info.supported = true;
    lazyclose(r);
  }
  info.size = XYPair{ih.biWidth, ih.biHeight};
  info.bpp = ih.biBitCount;
  info.paletted = info.bpp <= 8;
  info.alpha = info.bpp == 32;
}

// Returns the bit depth, or 0 with pal untouched if the header is refused. Entries past the file's
// table get 0 in r, g and b and keep their a.
std::int32_t loadbmppal(const std::string& filename, RGBcolor* pal) {
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, fh, ih, errmsg);
  if (fnum < 0) return 0;
  OpenedFile opened(fnum, OpenedFile::Close::Lazily);
  for (int i = 0; i < 256; i++) pal[i].r = pal[i].g = pal[i].b = 0;
  if (ih.biBitCount > 8) {
    debug_at_errlvl(ErrorLevel::BugLine, "loadbmppal shouldn't have been called!");
    return ih.biBitCount;
  }
  // The 12-byte header goes with entries of three bytes: at 4 bits that is 16 * 3 = 48. Entries
  // missing from a short file come out black, as the buffer starts zeroed.
  const std::size_t entry = ih.biSize == 12 ? 3 : 4;
  const int count = 1 << ih.biBitCount;
  std::uint8_t bytes[256 * 4] = {};
  file_read(fnum, bytes, entry * std::size_t(count));
  for (int i = 0; i < count; i++) {
    const std::uint8_t* p = bytes + entry * std::size_t(i);
    pal[i].b = p[0];
    pal[i].g = p[1];
    pal[i].r = p[2];
    pal[i].a = 255;
  }
  return ih.biBitCount;
}

Frame* frame_import_bmp_raw(const std::string& filename) {
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, fh, ih, errmsg);
  if (fnum < 0) return nullptr;
  OpenedFile opened(fnum, OpenedFile::Close::Lazily);
  if (ih.biBitCount > 8) {
    showerror_at_caller("frame_import_bmp_raw should not have been called!", false, true);
    return nullptr;
  }
  // Judged from the header alone, before the pixel data and the frame take any memory.
  if (import_refuses_size(filename, {ih.biWidth, ih.biHeight})) return nullptr;
  std::vector<std::uint8_t> data = read_pixel_data(fnum, fh);
  Frame* f = frame_new(ih.biWidth, ih.biHeight, 1, true);
  if (!f) return nullptr;
  const std::uint32_t c = ih.biCompression;
  if (ih.biBitCount == 4 && c != 0 && c != 2) {
    debug_at_errlvl(ErrorLevel::DebugLine, "frame_import_bmp_raw should not have been called, bad 4-bit compression");
  } else if (ih.biBitCount == 8 && c != 0 && c != 1) {
    debug_at_errlvl(ErrorLevel::DebugLine, "frame_import_bmp_raw should not have been called, bad 8-bit compression");
  } else if (c == 1 || c == 2) {
    // Moves and early line ends skip pixels, so these need a defined value beforehand.
    frame_clear(f, 0);
    loadbmprle(f, data, c == 2);
  } else {
    load_packed(f, data, ih.biBitCount);
  }
  return f;
}

// True colour gives a 32-bit surface whatever always_32bit says. A paletted picture becomes a view
// of its frame or, if asked, is converted through its palette.
Surface* SURFACE_IMPORT_BMP(const std::string& filename, bool always_32bit) {
  BitmapFileHeader fh;
  BitmapInfoHeader ih;
  std::string errmsg;
  int fnum = open_bmp_and_read_header(filename, fh, ih, errmsg);
  if (fnum < 0) return nullptr;
  if (ih.biBitCount >= 24) {
    OpenedFile opened(fnum, OpenedFile::Close::Lazily);
    if (import_refuses_size(filename, {ih.biWidth, ih.biHeight})) return nullptr;
    std::vector<std::uint8_t> data = read_pixel_data(fnum, fh);
    Surface* s = nullptr;
    if (gfx_surfaceCreate(ih.biWidth, ih.biHeight, SF_32bit, 2, &s) != 0 || !s) return nullptr;
    loadbmp_truecolour(s, data, ih);
    return s;
  }
  // frame_import_bmp_raw and loadbmppal open the file again by name, so this handle has done its
  // work.
  lazyclose(fnum);
  FramePtr frame(frame_import_bmp_raw(filename));
  if (!frame) return nullptr;
  Surface* s = nullptr;
  if (always_32bit) {
    RGBcolor pal[256];
    loadbmppal(filename, pal);
    s = frame_to_surface32(frame.get(), pal, nullptr);
  } else if (gfx_surfaceCreateFrameView(frame.get(), &s) != 0) {
    s = nullptr;
  }
  return s;
}
