/*
 * Writes animated GIFs frame by frame and reduces images to a palette by dithering. GifBegin
 * writes the header, each frame call turns pixels into indices, and GifEnd finishes and closes the
 * file. The GifWriter links them: in oldimage, r, g and b hold the colour last written for a pixel
 * and a holds the index to encode, where 0 is transparent. Bytes gather in out until flush, and a
 * failed write sets write_failed, after which further frames are turned away.
 */
#include "graphics/images/gifwriter.h"

#include <algorithm>
#include <cstring>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "graphics/draw/palette_tree.h"

namespace {

// GIF codes are at most 12 bits wide, so this is the last code there can be.
constexpr std::int32_t kMaxCode = 4095;

bool same_colour(RGBcolor p, RGBcolor q) { return p.b == q.b && p.g == q.g && p.r == q.r; }

// A squared distance with green weighted most, then blue, then red. It only serves to compare
// candidates, so no root is taken.
std::int64_t colour_distance(RGBcolor p, RGBcolor q) {
  std::int64_t dr = p.r - q.r, dg = p.g - q.g, db = p.b - q.b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

void put(GifWriter& w, std::uint8_t b) { w.out.push_back(b); }
void put16(GifWriter& w, std::int32_t v) {
  put(w, std::uint8_t(v & 0xFF));
  put(w, std::uint8_t((v >> 8) & 0xFF));
}

// Entry 0 goes out as black whatever the palette holds, because write_frame marks index 0 as
// transparent.
void put_table(GifWriter& w, const GifPalette& pal) {
  put(w, 0);
  put(w, 0);
  put(w, 0);
  for (int i = 1; i < (1 << pal.bitdepth); i++) {
    put(w, pal.colors[i].r);
    put(w, pal.colors[i].g);
    put(w, pal.colors[i].b);
  }
}

// Writes the collected bytes at the writer's position.
bool flush(GifWriter& w) {
  // Seeks first, since write_at may have left the file position elsewhere. pos advances only after
  // a full success, and out is emptied in either case.
  if (!w.out.empty() && !w.write_failed) {
    if (!file_seek(w.f, w.pos) || file_write(w.f, w.out.data(), w.out.size()) != 0)
      w.write_failed = true;
    else
      w.pos += std::int64_t(w.out.size());
  }
  w.out.clear();
  return !w.write_failed;
}

// Patches bytes already in the file and leaves pos alone, so the next flush still appends.
bool write_at(GifWriter& w, std::int64_t at, const std::uint8_t* bytes, std::size_t n) {
  if (w.write_failed) return false;
  if (!file_seek(w.f, at) || file_write(w.f, bytes, n) != 0) w.write_failed = true;
  return !w.write_failed;
}

// Encodes one frame's indices, packing codes lowest bit first into blocks of up to 255 bytes. The
// dictionary lives in the writer to be reused: codes[prefix * 256 + index] is the code of the
// longer string. 0 can mean "none", as new codes start at clear_ + 2.
class LzwCoder {
 public:
  LzwCoder(GifWriter& w, int mincode) : w_(w), min_(mincode), clear_(1 << mincode) {
    if (w_.codes.size() != std::size_t(4096) * 256) {
      w_.codes.assign(std::size_t(4096) * 256, 0);
      w_.codes_used.clear();
    }
    reset_dictionary();
  }

  void encode(const RGBcolor* indexed, std::size_t n) {
    code(clear_, size_);
    std::int32_t cur = -1;
    for (std::size_t i = 0; i < n; i++) {
      std::uint8_t index = indexed[i].a;
      if (cur < 0) {
        cur = index;
        continue;
      }
      // While the dictionary knows the string, it grows. At the first miss the known part is sent,
      // the longer string gets the next code, and index starts a new string.
      std::size_t slot = std::size_t(cur) * 256 + index;
      if (w_.codes[slot]) {
        cur = w_.codes[slot];
        continue;
      }
      code(cur, size_);
      std::int32_t added = next_++;
      w_.codes[slot] = std::uint16_t(added);
      w_.codes_used.push_back(std::uint32_t(slot));
      // Widens as soon as the new code no longer fits. With min_ = 2, codes start at 3 bits and
      // entries at 6; adding 8 moves to 4 bits.
      if (added >= (1 << size_)) size_++;
      // The dictionary starts over before a code of 13 bits could be needed.
      if (added == kMaxCode) {
        code(clear_, size_);
        reset_dictionary();
      }
      cur = index;
    }
    if (cur >= 0) code(cur, size_);
    // A decoder adds an entry for that last code too (unless it followed a
    // clear) and may widen its codes for it: the closing clear must come at
    // the width it will read.
    if (cur >= 0 && next_ > clear_ + 2 && next_ >= (1 << size_) && size_ < 12) size_++;
    code(clear_, size_);
    // The clear just sent puts the decoder back to its starting width, so the end code uses that
    // width.
    code(clear_ + 1, min_ + 1);
    if (nbits_ > 0) byte(std::uint8_t(bits_));
    if (block_len_ > 0) end_block();
    put(w_, 0);
  }

 private:
  void reset_dictionary() {
    // Visiting only the used slots spares a pass over 4096 * 256 entries. It also removes what an
    // earlier frame left behind.
    for (std::uint32_t slot : w_.codes_used) w_.codes[slot] = 0;
    w_.codes_used.clear();
    size_ = min_ + 1;
    next_ = clear_ + 2;
  }
  void code(std::int32_t c, int size) {
    // At most 7 bits are waiting and a code adds up to 12, so 32 bits are enough.
    bits_ |= std::uint32_t(c) << nbits_;
    nbits_ += size;
    while (nbits_ >= 8) {
      byte(std::uint8_t(bits_ & 0xFF));
      bits_ >>= 8;
      nbits_ -= 8;
    }
  }
  void byte(std::uint8_t b) {
    block_[block_len_++] = b;
    if (block_len_ == 255) end_block();
  }
  void end_block() {
    put(w_, std::uint8_t(block_len_));
    w_.out.insert(w_.out.end(), block_, block_ + block_len_);
    block_len_ = 0;
  }

  GifWriter& w_;
  int min_, clear_;
  int size_ = 0;
  std::int32_t next_ = 0;
  std::uint32_t bits_ = 0;
  int nbits_ = 0;
  std::uint8_t block_[255];
  int block_len_ = 0;
};

// The size handling both frame writers do first; true when the previous
// frame may serve as the base of this one.
bool prepare_frame(GifWriter& w, std::int32_t width, std::int32_t height) {
  bool changed = width != w.width || height != w.height;
  if (changed) {
    // A smaller frame cannot cover the previous one, so that frame's flags, 3 bytes into its
    // control block, are patched to have it cleared after display.
    if ((width < w.width || height < w.height) && w.lastframepos >= 0) {
      std::uint8_t restore = 9;
      write_at(w, w.lastframepos + 3, &restore, 1);
    }
    w.maxwidth = std::max(w.maxwidth, width);
    w.maxheight = std::max(w.maxheight, height);
    w.width = width;
    w.height = height;
    w.resized = true;
  }
  std::size_t n = std::size_t(width) * std::size_t(height);
  // Going from 10x20 to 20x10 keeps the old pixels, as the count is equal; changed then rules out
  // their use.
  if (w.oldimage.size() != n) w.oldimage.assign(n, RGBcolor{});
  bool use_previous = w.delta && !w.firstframe && !changed;
  w.firstframe = false;
  return use_previous;
}

bool write_frame(GifWriter& w, std::int32_t delay, const GifPalette* local, std::int32_t bitdepth) {
  // Must come before the first put: with out empty, pos is where this frame's control block will
  // start, as prepare_frame expects.
  w.lastframepos = w.pos;
  put(w, 0x21);
  put(w, 0xF9);
  put(w, 4);
  // Both values declare a transparent index. 5 leaves the frame in place for the next to draw
  // over, 9 clears it to the background.
  put(w, w.delta ? 5 : 9);
  put16(w, delay);
  put(w, 0);
  put(w, 0);
  put(w, 0x2C);
  put16(w, 0);
  put16(w, 0);
  put16(w, w.width);
  put16(w, w.height);
  if (local) {
    // The low bits hold the depth less one: 8 gives 0x87, a table of 256 colours.
    put(w, std::uint8_t(0x80 + local->bitdepth - 1));
    put_table(w, *local);
  } else {
    put(w, 0);
  }
  // GIF has no minimum code size below 2, so one-bit images are coded as if they had two.
  int mincode = std::max(bitdepth, 2);
  put(w, std::uint8_t(mincode));
  LzwCoder(w, mincode).encode(w.oldimage.data(), w.oldimage.size());
  return flush(w);
}

// The carried error of the pixels still to come: the next one and the
// following row reach at most width + 1 ahead.
class ErrorDiffusion {
 public:
  // Errors are kept in 256ths of a colour step. The width + 2 slots cover pixels i to i + width +
  // 1, so no two pending pixels share one.
  ErrorDiffusion(std::int32_t width, std::size_t count, std::int32_t maxerror)
      : width_(width), count_(count), limit_(maxerror * 256), ring_(std::size_t(width) + 2) {}

  // The adjusted colour of pixel i with value v; remembers the error.
  RGBcolor adjust(std::size_t i, RGBcolor v) {
    Err& e = ring_[i % ring_.size()];
    const std::uint8_t in[3] = {v.b, v.g, v.r};
    std::uint8_t out[3];
    for (int ch = 0; ch < 3; ch++) {
      std::int32_t err = std::clamp(e.ch[ch], -limit_, limit_);
      // With input 100 and a carried error of 200, cur_ is 25800 and the output is (25800 + 127) /
      // 256 = 101.
      cur_[ch] = err + 256 * in[ch];
      out[ch] = std::uint8_t(std::clamp((cur_[ch] + 127) / 256, 0, 255));
    }
    e = Err{};
    return RGBcolor{out[0], out[1], out[2], 0};
  }
  // Call after adjust for the same pixel, whose unrounded value is in cur_. The right, lower left,
  // lower and lower right neighbours get 6, 3, 4 and 1 sixteenths: an error of 1224 passes on 459,
  // 229, 306 and 76.
  void pass_on(std::size_t i, RGBcolor chosen) {
    const std::uint8_t c[3] = {chosen.b, chosen.g, chosen.r};
    std::size_t w = std::size_t(width_);
    for (int ch = 0; ch < 3; ch++) {
      std::int32_t e = cur_[ch] - 256 * c[ch];
      add(i + 1, ch, 3 * e * 2 / 16);
      if (w > 0) add(i + w - 1, ch, 3 * e / 16);
      add(i + w, ch, e / 4);
      add(i + w + 1, ch, e / 16);
    }
  }

 private:
  struct Err {
    std::int32_t ch[3] = {0, 0, 0};
  };
  void add(std::size_t at, int ch, std::int32_t e) {
    if (at < count_) ring_[at % ring_.size()].ch[ch] += e;
  }
  std::int32_t width_;
  std::size_t count_;
  std::int32_t limit_;
  std::vector<Err> ring_;
  std::int32_t cur_[3] = {0, 0, 0};
};

struct TreeFree {
  void operator()(GifPaletteTree* t) const { free_palette_tree(t); }
};
using TreePtr = std::unique_ptr<GifPaletteTree, TreeFree>;

}  // namespace

// Takes over the open file and closes it if the header cannot be written; a file of 0 is refused
// with w untouched. With transparent set, delta is off and frames do not build on each other.
bool GifBegin(GifWriter& w, int file, std::int32_t width, std::int32_t height, std::int32_t delay,
              bool transparent, const GifPalette* globalpal) {
  if (!file) return false;
  w = GifWriter{};
  w.f = file;
  w.delta = !transparent;
  w.width = w.maxwidth = width;
  w.height = w.maxheight = height;
  w.oldimage.assign(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)), RGBcolor{});
  if (globalpal) w.globalpal = std::make_unique<GifPalette>(*globalpal);
  const char* sig = "GIF89a";
  w.out.insert(w.out.end(), sig, sig + 6);
  put16(w, width);
  put16(w, height);
  if (globalpal) {
    put(w, std::uint8_t(0xF0 + globalpal->bitdepth - 1));
    put(w, 0);
    put(w, 0);
    put_table(w, *globalpal);
  } else {
    put(w, 0xF0);
    put(w, 0);
    put(w, 0);
    // The header declares a global table here too, so its two entries must follow: six zero bytes.
    for (int i = 0; i < 6; i++) put(w, 0);
  }
  // The repeat count of zero at the end of this block means looping without end. A delay of 0
  // leaves the block out.
  if (delay != 0) {
    const std::uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    w.out.insert(w.out.end(), loop, loop + sizeof loop);
  }
  if (!flush(w)) {
    file_close(w.f);
    w = GifWriter{};
    return false;
  }
  return true;
}

bool GifBeginFile(GifWriter& writer, const std::string& filename, std::int32_t width, std::int32_t height,
                  std::int32_t delay, bool transparent, const GifPalette* globalpal) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != 0) return false;
  if (GifBegin(writer, fnum, width, height, delay, transparent, globalpal)) return true;
  delete_file_if_present(filename);
  return false;
}

bool GifWriteFrame(GifWriter& w, const RGBcolor* pixels, std::int32_t width, std::int32_t height,
                   std::int32_t delay, std::int32_t bitdepth, bool dither) {
  if (!w.f || w.write_failed || bitdepth < 1 || bitdepth > 8 || !pixels || width < 0 || height < 0) return false;
  bool use_previous = prepare_frame(w, width, height);
  std::size_t n = w.oldimage.size();
  RGBcolor* old = w.oldimage.data();

  TreePtr tree;
  // Unchanged pixels will be written as transparent, so without dithering the palette is spent on
  // the changed ones alone. Dithering may alter the colour of any pixel, so it works from the
  // whole image.
  if (dither || !use_previous) {
    tree.reset(median_cut_palette_tree(pixels, n, bitdepth));
  } else {
    std::vector<RGBcolor> changed;
    for (std::size_t i = 0; i < n; i++)
      if (!same_colour(pixels[i], old[i])) changed.push_back(pixels[i]);
    tree.reset(median_cut_palette_tree(changed.data(), changed.size(), bitdepth));
  }
  if (!tree) return false;
  GifPalette pal;
  pal.bitdepth = bitdepth;
  std::memcpy(pal.colors, palette_tree_palette(tree.get()), sizeof pal.colors);

  if (!dither) {
    for (std::size_t i = 0; i < n; i++) {
      // Compares with the palette colour written before, not the earlier source pixel, so a source
      // colour that had no exact entry is encoded again.
      if (use_previous && same_colour(pixels[i], old[i])) {
        old[i].a = 0;
        continue;
      }
      std::int32_t index = palette_tree_nearest_from(tree.get(), pixels[i], 1);
      old[i] = pal.colors[index];
      old[i].a = std::uint8_t(index);
    }
  } else {
    ErrorDiffusion diffusion(width, n, 50);
    for (std::size_t i = 0; i < n; i++) {
      RGBcolor adjusted = diffusion.adjust(i, pixels[i]);
      if (use_previous && same_colour(adjusted, old[i])) {
        old[i].a = 0;
      } else {
        std::int32_t index = palette_tree_nearest_from(tree.get(), adjusted, 0);
        old[i] = pal.colors[index];
        old[i].a = std::uint8_t(index);
      }
      // In both branches old[i] is the colour the viewer will see, so the error is measured
      // against that.
      diffusion.pass_on(i, old[i]);
    }
  }
  return write_frame(w, delay, &pal, bitdepth);
}

bool GifWriteFrame8(GifWriter& w, const std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                    std::int32_t delay, const GifPalette* pal) {
  if (!w.f || w.write_failed || !pixels || width < 0 || height < 0) return false;
  const GifPalette* use = pal;
  const GifPalette* local = pal;
  if (w.globalpal) {
    // A null pal stands for the global palette. One that matches it in depth and colours needs no
    // table in the frame.
    bool equal = !pal || pal->bitdepth == w.globalpal->bitdepth;
    for (int i = 0; pal && equal && i < (1 << w.globalpal->bitdepth); i++)
      equal = same_colour(pal->colors[i], w.globalpal->colors[i]);
    if (equal) {
      use = w.globalpal.get();
      local = nullptr;
    }
  }
  if (!use || use->bitdepth < 1 || use->bitdepth > 8) return false;
  bool use_previous = prepare_frame(w, width, height);
  std::size_t n = w.oldimage.size();
  RGBcolor* old = w.oldimage.data();
  int entries = 1 << use->bitdepth;

  // In delta mode index 0 would let the old pixel show through, so such pixels go to the closest
  // other entry. Otherwise zero_to stays 0 and they are transparent.
  std::uint8_t zero_to = 0;
  if (w.delta) {
    std::int64_t best = -1;
    for (int i = 1; i < entries; i++) {
      std::int64_t d = colour_distance(use->colors[i], use->colors[0]);
      if (best < 0 || d < best) {
        best = d;
        zero_to = std::uint8_t(i);
      }
    }
  }
  // With 16 entries, a pixel of 18 becomes 18 & 15 = 2.
  for (std::size_t i = 0; i < n; i++) {
    // An index past the table would read as a control code.
    std::uint8_t index = pixels[i] ? std::uint8_t(pixels[i] & (entries - 1)) : zero_to;
    RGBcolor c = use->colors[index];
    if (use_previous && same_colour(c, old[i])) {
      old[i].a = 0;
      continue;
    }
    old[i] = c;
    old[i].a = index;
  }
  return write_frame(w, delay, local, use->bitdepth);
}

bool GifEnd(GifWriter& w) {
  if (!w.f) return false;
  put(w, 0x3B);
  flush(w);
  // The header, written by GifBegin, holds the starting size. The largest width and height seen
  // replace it at byte 6, just after the signature.
  if (w.resized) {
    std::uint8_t size[4] = {std::uint8_t(w.maxwidth & 0xFF), std::uint8_t((w.maxwidth >> 8) & 0xFF),
                            std::uint8_t(w.maxheight & 0xFF), std::uint8_t((w.maxheight >> 8) & 0xFF)};
    write_at(w, 6, size, 4);
  }
  bool ok = !w.write_failed;
  // Closing can fail as well, and then the file does not count as written.
  if (file_close(w.f) != 0) ok = false;
  w = GifWriter{};
  return ok;
}

void dither_image(const RGBcolor* pixels, std::int32_t width, std::int32_t height, std::uint8_t* out8,
                  bool compute_palette, RGBcolor* pal, std::int32_t bitdepth, std::int32_t firstindex,
                  std::int32_t maxerror) {
  if (!pixels || !out8 || !pal || width <= 0 || height <= 0) return;
  std::size_t n = std::size_t(width) * std::size_t(height);
  TreePtr tree(compute_palette ? median_cut_palette_tree(pixels, n, bitdepth)
                               : new_palette_tree(pal, bitdepth, firstindex));
  if (!tree) return;
  // In the computed case colours points into the tree, which must therefore live until pal is
  // filled below.
  const RGBcolor* colours = compute_palette ? palette_tree_palette(tree.get()) : pal;
  ErrorDiffusion diffusion(width, n, maxerror);
  for (std::size_t i = 0; i < n; i++) {
    RGBcolor adjusted = diffusion.adjust(i, pixels[i]);
    std::int32_t index = palette_tree_nearest_from(tree.get(), adjusted, 0);
    out8[i] = std::uint8_t(index);
    diffusion.pass_on(i, colours[index]);
  }
  if (compute_palette)
    for (int i = 0; i < (1 << bitdepth); i++) {
      pal[i] = colours[i];
      pal[i].a = 255;
    }
}
