/*
 * Turns packed 8-bit pixels into a baseline JPEG stream and hands it to a callback in chunks.
 * jpeg_write builds an Encoder for the quality, which scales the quantisation tables and derives
 * the Huffman codes, writes the headers, then walks the picture in 8x8 blocks of luma and two
 * chroma planes. Blocks must be coded in picture order, because a DC value is stored as the
 * difference from the previous block of its component and leftover bits run on into the next
 * block. Output goes through one buffer that remembers a failed write; jpeg_write_file uses a file
 * as the receiver.
 */
#include "graphics/images/jpeg_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "graphics/images/jpeg_zigzag.h"

namespace {

// The example tables of the JPEG standard, in row order.
constexpr std::uint8_t kLumaQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35,  55,  64,
    81, 104, 113, 92, 49, 64, 78,  87,  103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::uint8_t kChromaQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Entry i counts the codes that are i + 1 bits long. The counts must add up to the length of the
// matching value table, here 1 + 5 + 6 = 12, since build_codes and count_of rely on it.
constexpr std::uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr std::uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr std::uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// bits and values point at the constant tables above and are not owned. code and size are indexed
// by symbol, not by position in values, and stay 0 for a symbol the table doesn't have.
struct HuffTable {
  const std::uint8_t* bits;
  const std::uint8_t* values;
  std::uint16_t code[256] = {};
  std::uint8_t size[256] = {};
};

// Codes of one length are consecutive, and the counter doubles when the length grows. With
// kDcLumaBits, symbol 0 gets 00, the counter goes 1 to 2, symbols 1 to 5 get 010 to 110, then 7
// doubles to 14 and symbol 6 gets 1110.
void build_codes(HuffTable& t) {
  std::uint16_t code = 0;
  int k = 0;
  for (int len = 1; len <= 16; len++) {
    for (int i = 0; i < t.bits[len - 1]; i++, k++) {
      t.code[t.values[k]] = code++;
      t.size[t.values[k]] = std::uint8_t(len);
    }
    code = std::uint16_t(code << 1);
  }
}

int count_of(const std::uint8_t* bits) {
  int n = 0;
  for (int i = 0; i < 16; i++) n += bits[i];
  return n;
}

class Output {
 public:
  Output(JpegWriteFn fn, void* context) : fn_(fn), context_(context) { buf_.reserve(kChunk); }
  // Goes straight to the buffer, past the bit accumulator and without stuffing, so it suits
  // markers and headers. Call it only while no bits are pending: before the first block or after
  // pad_with_ones.
  void byte(std::uint8_t b) {
    buf_.push_back(b);
    if (buf_.size() >= kChunk) flush();
  }
  void word(int v) {
    byte(std::uint8_t((v >> 8) & 0xFF));
    byte(std::uint8_t(v & 0xFF));
  }
  void bytes(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; i++) byte(p[i]);
  }
  // Entropy-coded bits, most significant first, with 0xFF stuffing.
  void bits(std::uint32_t value, int count) {
    // Only the low nacc_ bits of acc_ are still to be written; older ones above them are harmless
    // and shift out. The mask matters for negative numbers, whose cast to unsigned sets the upper
    // bits too.
    acc_ = (acc_ << count) | (value & ((1u << count) - 1));
    nacc_ += count;
    while (nacc_ >= 8) {
      nacc_ -= 8;
      std::uint8_t b = std::uint8_t((acc_ >> nacc_) & 0xFF);
      buf_.push_back(b);
      // A 0xFF in the coded data would read as the start of a marker; the zero after it tells a
      // decoder that it is data.
      if (b == 0xFF) buf_.push_back(0);
    }
    if (buf_.size() >= kChunk) flush();
  }
  // Fills the last partial byte: with 3 bits pending it adds five ones (31, count 5). On a byte
  // boundary it does nothing.
  void pad_with_ones() {
    if (nacc_ > 0) bits((1u << (8 - nacc_)) - 1, 8 - nacc_);
  }
  // After one failure the callback is not called again, yet the buffer is still emptied, so it
  // can't grow while the current row of blocks is finished.
  bool flush() {
    if (ok_ && !buf_.empty()) ok_ = fn_(context_, buf_.data(), buf_.size());
    buf_.clear();
    return ok_;
  }
  bool ok() const { return ok_; }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  JpegWriteFn fn_;
  void* context_;
  std::vector<std::uint8_t> buf_;
  std::uint64_t acc_ = 0;
  int nacc_ = 0;
  bool ok_ = true;
};

// The scaled forward DCT of Arai, Agui and Nakajima on eight values, which
// leaves each output multiplied by 8 x aan(k) (folded into the divisors).
void fdct8(float* d, int stride) {
  // Sums of mirrored inputs lead to the even outputs, differences to the odd ones. The inputs are
  // read completely before the first store, so the transform works in place. Eight values of 10
  // give 80 in d[0] and 0 elsewhere.
  float t0 = d[0] + d[7 * stride], t7 = d[0] - d[7 * stride];
  float t1 = d[stride] + d[6 * stride], t6 = d[stride] - d[6 * stride];
  float t2 = d[2 * stride] + d[5 * stride], t5 = d[2 * stride] - d[5 * stride];
  float t3 = d[3 * stride] + d[4 * stride], t4 = d[3 * stride] - d[4 * stride];
  float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
  d[0] = t10 + t11;
  d[4 * stride] = t10 - t11;
  float z1 = (t12 + t13) * 0.707106781f;
  d[2 * stride] = t13 + z1;
  d[6 * stride] = t13 - z1;
  t10 = t4 + t5;
  t11 = t5 + t6;
  t12 = t6 + t7;
  float z5 = (t10 - t12) * 0.382683433f;
  float z2 = 0.541196100f * t10 + z5;
  float z4 = 1.306562965f * t12 + z5;
  float z3 = t11 * 0.707106781f;
  float z11 = t7 + z3, z13 = t7 - z3;
  d[5 * stride] = z13 + z2;
  d[3 * stride] = z13 - z2;
  d[stride] = z11 + z4;
  d[7 * stride] = z11 - z4;
}

// Index 0 of the paired tables serves luma, index 1 both chroma components. last_dc starts at zero
// and carries over from block to block, so an Encoder is good for one picture.
struct Encoder {
  std::uint8_t quant[2][64];  // row order
  float reciprocal[2][64];  // of the divisors
  HuffTable dc[2] = {{kDcLumaBits, kDcValues}, {kDcChromaBits, kDcValues}};
  HuffTable ac[2] = {{kAcLumaBits, kAcLumaValues}, {kAcChromaBits, kAcChromaValues}};
  int last_dc[3] = {0, 0, 0};

  explicit Encoder(std::int32_t quality) {
    // Must come before the clamp, which would turn 0 into the lowest quality.
    if (quality == 0) quality = 90;
    quality = std::clamp(quality, 1, 100);
    // A percentage applied to the base tables. Quality 90 gives 20, so the entry 16 becomes (320 +
    // 50) / 100 = 3; quality 50 gives 100 and leaves the tables alone; quality 100 gives 0, where
    // the lower clamp makes every divisor 1 and prevents a division by zero below.
    int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    const std::uint8_t* base[2] = {kLumaQuant, kChromaQuant};
    double aan[8];
    aan[0] = 1.0;
    for (int k = 1; k < 8; k++) aan[k] = std::sqrt(2.0) * std::cos(k * std::numbers::pi / 16.0);
    for (int t = 0; t < 2; t++)
      for (int i = 0; i < 64; i++) {
        quant[t][i] = std::uint8_t(std::clamp((base[t][i] * scale + 50) / 100, 1, 255));
        // Quantises and removes the scale left by the two fdct8 passes in one multiplication. A
        // flat block of 10 has 640 as its first value; with a quantiser of 3 the divisor is 24,
        // giving 26.67, which rounds to 27.
        reciprocal[t][i] = float(1.0 / (quant[t][i] * 8.0 * aan[i / 8] * aan[i % 8]));
      }
    for (HuffTable& h : dc) build_codes(h);
    for (HuffTable& h : ac) build_codes(h);
  }

  void header(Output& out, std::int32_t width, std::int32_t height) {
    const std::uint8_t app0[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    out.bytes(app0, sizeof app0);
    out.word(0xFFDB);
    // The length counts its own two bytes but not the marker. Each of the two tables takes an id
    // byte and 64 entries, 132 in total.
    out.word(2 + 2 * 65);
    for (int t = 0; t < 2; t++) {
      out.byte(std::uint8_t(t));
      // The file wants zig-zag order, while quant is kept in row order to match the transformed
      // data.
      for (int k = 0; k < 64; k++) out.byte(quant[t][kZigzag[k]]);
    }
    out.word(0xFFC0);
    out.word(17);
    out.byte(8);
    // Height goes before width, each in 16 bits, which is why jpeg_write refuses sides above
    // 65535.
    out.word(height);
    out.word(width);
    out.byte(3);
    // Three bytes per component: id, sampling factors (0x11 is one by one, so no subsampling) and
    // quantisation table.
    const std::uint8_t comps[] = {1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    out.bytes(comps, sizeof comps);
    out.word(0xFFC4);
    int len = 2;
    // Each table has a class byte, 16 counts and its values. A pair takes 34 + 12 + 162 = 208
    // bytes, so the segment length is 2 + 2 * 208 = 418.
    for (int t = 0; t < 2; t++) len += 2 * 17 + count_of(dc[t].bits) + count_of(ac[t].bits);
    out.word(len);
    for (int t = 0; t < 2; t++) {
      const HuffTable* pair[2] = {&dc[t], &ac[t]};
      for (int c = 0; c < 2; c++) {
        // The high half tells DC (0) from AC (1), the low half is the table number that the scan
        // header refers to.
        out.byte(std::uint8_t(c << 4 | t));
        out.bytes(pair[c]->bits, 16);
        out.bytes(pair[c]->values, std::size_t(count_of(pair[c]->bits)));
      }
    }
    const std::uint8_t sos[] = {0xFF, 0xDA, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    out.bytes(sos, sizeof sos);
  }

  // Bits needed for the absolute value: 5 and -5 both give 3. Zero is handled apart because
  // __builtin_clz is undefined for it.
  static int magnitude_bits(int v) {
    unsigned a = unsigned(v < 0 ? -v : v);
    return a ? 32 - __builtin_clz(a) : 0;
  }

  // Codes one 8x8 plane and overwrites data with its transform, rows first and then columns. comp
  // picks the DC predictor; components 1 and 2 share the chroma tables.
  void block(Output& out, float* data, int comp) {
    int t = comp ? 1 : 0;
    for (int r = 0; r < 8; r++) fdct8(data + 8 * r, 1);
    for (int c = 0; c < 8; c++) fdct8(data + c, 8);
    // In row order without branches (the compiler makes it vector code),
    // then into zig-zag order. Truncating after adding a signed half
    // rounds half away from zero.
    int natural[64], q[64];
    for (int i = 0; i < 64; i++) {
      float v = data[i] * reciprocal[t][i];
      natural[i] = int(v + std::copysign(0.5f, v));
    }
    for (int k = 0; k < 64; k++) q[k] = natural[kZigzag[k]];
    int diff = q[0] - last_dc[comp];
    // Keeps the quantised value, the one a decoder can rebuild, so that rounding errors do not add
    // up from block to block.
    last_dc[comp] = q[0];
    int n = magnitude_bits(diff);
    out.bits(dc[t].code[n], dc[t].size[n]);
    // Negative numbers are stored less one, which clears the leading bit of the n written. For 5
    // the bits are 101; for -5, n is 3 and the low bits of -6 are 010. A difference of 0 needs no
    // bits after its code.
    if (n) out.bits(std::uint32_t(diff < 0 ? diff - 1 : diff), n);
    int run = 0;
    for (int k = 1; k < 64; k++) {
      if (q[k] == 0) {
        run++;
        continue;
      }
      // A symbol has room for a run of 15 at most, so longer runs use 0xF0 for sixteen zeros. A
      // run of 35 before the value 3 gives 0xF0 twice, then run 3 and size 2 as symbol 0x32. Doing
      // this only once a nonzero value turns up leaves trailing zeros to the end-of-block code.
      while (run > 15) {
        out.bits(ac[t].code[0xF0], ac[t].size[0xF0]);
        run -= 16;
      }
      int s = magnitude_bits(q[k]);
      int sym = run << 4 | s;
      out.bits(ac[t].code[sym], ac[t].size[sym]);
      out.bits(std::uint32_t(q[k] < 0 ? q[k] - 1 : q[k]), s);
      run = 0;
    }
    // End of block, left out when the last coefficient is nonzero, as the decoder then has its 64
    // values already.
    if (run > 0) out.bits(ac[t].code[0], ac[t].size[0]);
  }
};

struct FileSink {
  int fnum;
};
bool to_file(void* context, const std::uint8_t* bytes, std::size_t count) {
  return file_write(static_cast<FileSink*>(context)->fnum, bytes, count) == 0;
}

}  // namespace

bool jpeg_write(JpegWriteFn write_fn, void* context, const std::uint8_t* pixels, std::int32_t width,
                std::int32_t height, std::int32_t components, std::int32_t quality) {
  if (!write_fn || !pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  if (components != 1 && components != 3 && components != 4) return false;
  Encoder enc(quality);
  Output out(write_fn, context);
  enc.header(out, width, height);
  // Grey reads the same byte three times; the chroma weights sum to zero, so both chroma planes
  // come out at about 0.
  const int green = components == 1 ? 0 : 1, blue = components == 1 ? 0 : 2;
  float ycc[3][64];
  // A failed write is noticed between rows of blocks; the rest of the current row is still coded,
  // but its output is dropped.
  for (std::int32_t by = 0; by < height && out.ok(); by += 8)
    for (std::int32_t bx = 0; bx < width; bx += 8) {
      for (int y = 0; y < 8; y++) {
        // Blocks reaching past the edge repeat the last row and column: at width 10 the second
        // block reads columns 8, 9, 9 and so on. The size_t casts keep the offset from overflowing
        // 32 bits in a large picture.
        const std::uint8_t* row = pixels + std::size_t(std::min(by + y, height - 1)) * std::size_t(width) * components;
        for (int x = 0; x < 8; x++) {
          const std::uint8_t* p = row + std::size_t(std::min(bx + x, width - 1)) * components;
          float r = p[0], g = p[green], b = p[blue];
          // Centres luma on zero, as the transform expects. The chroma sums are centred already
          // and take no offset.
          ycc[0][y * 8 + x] = 0.299f * r + 0.587f * g + 0.114f * b - 128.0f;
          ycc[1][y * 8 + x] = -0.16874f * r - 0.33126f * g + 0.5f * b;
          ycc[2][y * 8 + x] = 0.5f * r - 0.41869f * g - 0.08131f * b;
        }
      }
      for (int c = 0; c < 3; c++) enc.block(out, ycc[c], c);
    }
  // The pending bits must be out before the end marker, since byte does not go through the
  // accumulator.
  out.pad_with_ones();
  out.byte(0xFF);
  out.byte(0xD9);
  return out.flush();
}

bool jpeg_write_file(const std::string& filename, const std::uint8_t* pixels, std::int32_t width,
                     std::int32_t height, std::int32_t components, std::int32_t quality) {
  // Repeats the checks of jpeg_write before opening, so that a refused call does not touch the
  // file on disk.
  if (filename.empty() || !pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535) return false;
  if (components != 1 && components != 3 && components != 4) return false;
  FileSink sink{0};
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, sink.fnum) != 0) return false;
  bool ok = jpeg_write(to_file, &sink, pixels, width, height, components, quality);
  // Closed before the deletion, and also after a failed encode. A failing close counts as a failed
  // write, since data may be lost there.
  if (file_close(sink.fnum) != 0) ok = false;
  if (!ok) delete_file_if_present(filename);
  return ok;
}
