/*
 * Turns baseline JPEG bytes into packed grey or RGB rows held by a context. decode() walks the
 * marker segments, which fill the context's tables and frame layout; each scan then runs the bit
 * reader, Huffman decoding and inverse DCT block by block into one padded plane per component.
 * After the last scan finish_pixels() brings the planes to one size and converts colour to RGB. A
 * parse step that fails sets the shared error code and returns false, which ends decode(). The
 * context owns planes and pixels, so what a failed decode leaves behind is freed by clear_result()
 * or ujDestroy().
 */
#include "graphics/images/jpeg_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/fileio.h"
#include "graphics/images/jpeg_zigzag.h"

namespace {

// Shared by all contexts and written by the getters too, so a caller must read ujError() right
// after the call it asks about.
std::int32_t g_error = UJ_OK;

// Codes up to this length resolve in one lookup; longer ones take the search by length in
// decode_symbol().
constexpr int kFastBits = 9;

// One canonical Huffman table: codes of a length are consecutive numbers, so a largest code and an
// offset per length are enough to find the symbol.
struct Huffman {
  bool defined = false;
  // Entry of the first kFastBits bits: length << 8 | symbol, 0 when longer.
  std::uint16_t fast[1 << kFastBits] = {};
  std::int32_t maxcode[18] = {};  // largest code of each length, -1 when none
  // Added to a code of that length to give its index in symbols; it can be negative.
  std::int32_t valoffset[17] = {};
  std::uint8_t symbols[256] = {};
  // For AC tables: a whole coefficient (code and extra bits) of at most
  // kFastBits bits by those bits; len 0 when it does not fit.
  struct Coefficient {
    // Already sign-extended. At least one of the nine bits belongs to the code, so the value stays
    // within -255 to 255.
    std::int16_t value;
    std::uint8_t run, len;
  } fast_ac[1 << kFastBits] = {};
};

struct Component {
  int id = 0, h = 1, v = 1, tq = 0;
  int td = 0, ta = 0;  // the current scan's tables
  // DC values are coded as differences from the component's previous block; this is the running
  // sum, cleared at each scan start and restart.
  int dcpred = 0;
  int stride = 0, rows = 0;  // of the plane, padded to whole MCUs
  std::uint8_t* plane = nullptr;
};

// Thrown-free error exit: every parse step returns false with g_error set.
bool fail(std::int32_t code) {
  g_error = code;
  return false;
}

}  // namespace

struct UjContext {
  bool header_only = false;
  // Set once the first scan header has parsed, before any pixel is decoded. It stays true if that
  // scan then fails, so only decoded vouches for pixels.
  bool valid = false;
  bool decoded = false;
  bool cosited = false;
  int width = 0, height = 0, ncomp = 0;
  // Largest sampling factors of the frame, and its size in MCUs rounded up.
  int hmax = 1, vmax = 1, mcux = 0, mcuy = 0;
  int restart_interval = 0;
  float qt[4][64] = {};  // natural order, scaled for the IDCT
  bool qt_defined[4] = {};
  Huffman dc[4], ac[4];
  Component comp[3];
  std::uint8_t* pixels = nullptr;
  // Bit reader over the entropy-coded data.
  const std::uint8_t* data = nullptr;
  std::size_t size = 0, pos = 0;
  // The next bit is the topmost. Bits below the nbits buffered ones are zero, which lets
  // fill_bits() OR new bytes in.
  std::uint64_t bits = 0;
  int nbits = 0;
  std::int64_t fake_bits = 0;  // zero bits fed past a marker or the end

  // Frees whatever a decode got as far as allocating; unused pointers are null, which free()
  // accepts.
  ~UjContext() {
    std::free(pixels);
    for (Component& c : comp) std::free(c.plane);
  }
};

namespace {

// Tops the buffer up to at least 57 bits. At a marker or the end of the data it feeds zero bytes
// instead and counts them in fake_bits, so decoding can run on and overran() tells later whether
// any were used.
void fill_bits(UjContext* uj) {
  while (uj->nbits <= 56) {
    std::uint64_t b = 0;
    if (uj->pos < uj->size) {
      b = uj->data[uj->pos];
      if (b == 0xFF) {
        // An FF as the very last byte is treated as standing before an end marker.
        std::uint8_t next = uj->pos + 1 < uj->size ? uj->data[uj->pos + 1] : 0xD9;
        if (next == 0x00) {
          // FF 00 is a stuffed data byte FF: both bytes are passed, and b keeps the FF.
          uj->pos += 2;
        } else {
          // pos stays on the marker, where restart() and the end of decode_scan() expect to find
          // it.
          b = 0;
          uj->fake_bits += 8;
        }
      } else {
        uj->pos++;
      }
    } else {
      uj->fake_bits += 8;
    }
    uj->bits |= b << (56 - uj->nbits);
    uj->nbits += 8;
  }
}

// Sign-extends the s extra bits of a coefficient: a leading 0 bit means negative. With s = 3, v =
// 5 stays 5, while v = 2 gives 2 - 8 + 1 = -5.
inline int extend(std::uint32_t v, int s) {
  return s && v < (1u << (s - 1)) ? int(v) - (1 << s) + 1 : int(v);
}

// -1 for a code no table holds. The caller has at least 16 bits buffered.
inline int decode_symbol(UjContext* uj, const Huffman& h) {
  unsigned peek = unsigned(uj->bits >> (64 - kFastBits));
  // An entry of 0 means a longer code or none; a real entry has a length of at least 1 in its high
  // byte, even for symbol 0.
  if (unsigned e = h.fast[peek]) {
    int len = int(e >> 8);
    uj->bits <<= len;
    uj->nbits -= len;
    return int(e & 0xFF);
  }
  // Works on 16 bits and compares their leading len bits with the largest code of that length.
  // Shorter codes were ruled out before, so the first length that fits is the right one.
  auto code = std::int32_t(uj->bits >> 48);
  for (int len = kFastBits + 1; len <= 16; len++) {
    std::int32_t c = code >> (16 - len);
    if (c <= h.maxcode[len]) {
      uj->bits <<= len;
      uj->nbits -= len;
      return h.symbols[h.valoffset[len] + c];
    }
  }
  return -1;
}

// n from 1 to 16 bits, with at least n buffered.
inline std::uint32_t take_bits(UjContext* uj, int n) {
  auto v = std::uint32_t(uj->bits >> (64 - n));
  uj->bits <<= n;
  uj->nbits -= n;
  return v;
}

// Needs the finished fast table. For a 4-bit code with symbol 0x13 (run 1, size 3), 4 + 3 bits fit
// into 9, so the entry holds the extended 3 bits, run 1 and len 7.
void build_fast_ac(Huffman& h) {
  for (unsigned peek = 0; peek < (1u << kFastBits); peek++) {
    unsigned e = h.fast[peek];
    if (!e) continue;
    int len = int(e >> 8), rs = int(e & 0xFF), size = rs & 15;
    // Size 0 marks end of block or a run of 16 zeros, which decode_block() handles on its slow
    // path.
    if (size == 0 || len + size > kFastBits) continue;
    unsigned extra = (peek >> (kFastBits - len - size)) & ((1u << size) - 1);
    h.fast_ac[peek] = {std::int16_t(extend(extra, size)), std::uint8_t(rs >> 4), std::uint8_t(len + size)};
  }
}

// One segment may hold several tables, each 17 bytes of class, slot and counts followed by its
// symbols.
bool read_dht(UjContext* uj, const std::uint8_t* p, std::size_t len) {
  while (len > 0) {
    if (len < 17) return fail(UJ_SYNTAX_ERROR);
    int tc = p[0] >> 4, th = p[0] & 15;
    if (tc > 1 || th > 3) return fail(UJ_SYNTAX_ERROR);
    Huffman& h = tc ? uj->ac[th] : uj->dc[th];
    // A slot may be redefined between scans, so entries of the former table must go.
    h = Huffman{};
    int total = 0;
    for (int i = 0; i < 16; i++) total += p[1 + i];
    if (total > 256 || len < std::size_t(17 + total)) return fail(UJ_SYNTAX_ERROR);
    std::memcpy(h.symbols, p + 17, std::size_t(total));
    std::int32_t code = 0;
    int k = 0;
    for (int l = 1; l <= 16; l++) {
      int n = p[l];
      // With no 1-bit codes and two 2-bit codes (00, 01), the 3-bit codes start at 4 with k = 2.
      // The offset is then -2, and code 4 finds symbol 2.
      h.valoffset[l] = k - code;
      for (int i = 0; i < n; i++, k++, code++) {
        if (code >= (1 << l)) return fail(UJ_SYNTAX_ERROR);  // more codes than the length has
        if (l <= kFastBits) {
          int shift = kFastBits - l;
          // Every 9-bit pattern that starts with this code gets the entry: a 2-bit code fills 128
          // of them.
          for (int j = 0; j < 1 << shift; j++) h.fast[(code << shift) | j] = std::uint16_t(l << 8 | h.symbols[k]);
        }
      }
      // No code is below 0, so -1 makes the search pass over an unused length.
      h.maxcode[l] = n ? code - 1 : -1;
      code <<= 1;
    }
    h.maxcode[17] = 0x7FFFFFFF;
    h.defined = true;
    if (tc == 1) build_fast_ac(h);
    p += 17 + total;
    len -= std::size_t(17 + total);
  }
  return true;
}

// Stores each step already multiplied by the scale factors of the AAN transform and by 1/8, so
// that decode_block() dequantises and scales with a single multiplication.
bool read_dqt(UjContext* uj, const std::uint8_t* p, std::size_t len) {
  static const float scale[8] = {1.0f,         1.387039845f, 1.306562965f, 1.175875602f,
                                 1.0f,         0.785694958f, 0.541196100f, 0.275899379f};
  while (len > 0) {
    int pq = p[0] >> 4, tq = p[0] & 15;
    // One byte of precision and slot, then 64 steps of one or two bytes.
    std::size_t need = pq ? 129 : 65;
    if (pq > 1 || tq > 3 || len < need) return fail(UJ_SYNTAX_ERROR);
    for (int k = 0; k < 64; k++) {
      int q = pq ? (p[1 + 2 * k] << 8 | p[2 + 2 * k]) : p[1 + k];
      // The file lists the steps in zigzag order; the table is kept in natural order, row n >> 3
      // and column n & 7.
      int n = kZigzag[k];
      uj->qt[tq][n] = float(q) * scale[n >> 3] * scale[n & 7] / 8.0f;
    }
    uj->qt_defined[tq] = true;
    p += need;
    len -= need;
  }
  return true;
}

// Factors limited to these make hmax / h and vmax / v exact divisions in upsample().
bool is_power_of_two(int f) { return f == 1 || f == 2 || f == 4; }

// Frame header of a baseline or progressive frame.
bool read_sof(UjContext* uj, const std::uint8_t* p, std::size_t len, bool progressive) {
  if (len < 6) return fail(UJ_SYNTAX_ERROR);
  uj->height = p[1] << 8 | p[2];
  uj->width = p[3] << 8 | p[4];
  uj->ncomp = p[5];
  // Comes after size and component count are stored, so that ujWidth(), ujHeight() and
  // ujIsColour() can still report them for a progressive file.
  if (progressive) return fail(UJ_UNSUPPORTED);
  if (p[0] != 8 || (uj->ncomp != 1 && uj->ncomp != 3) || len < std::size_t(6 + 3 * uj->ncomp) ||
      uj->width == 0 || uj->height == 0)
    return fail(UJ_SYNTAX_ERROR);
  for (int i = 0; i < uj->ncomp; i++) {
    Component& c = uj->comp[i];
    c.id = p[6 + 3 * i];
    c.h = p[7 + 3 * i] >> 4;
    c.v = p[7 + 3 * i] & 15;
    c.tq = p[8 + 3 * i];
    if (!is_power_of_two(c.h) || !is_power_of_two(c.v) || c.tq > 3) return fail(UJ_SYNTAX_ERROR);
    uj->hmax = std::max(uj->hmax, c.h);
    uj->vmax = std::max(uj->vmax, c.v);
  }
  // A lone component is coded as plain rows of single blocks whatever factors it declares, so they
  // are set to 1.
  if (uj->ncomp == 1) uj->comp[0].h = uj->comp[0].v = uj->hmax = uj->vmax = 1;
  // Rounded up: 17 pixels with hmax 2 give (17 + 15) / 16 = 2 MCUs.
  uj->mcux = (uj->width + 8 * uj->hmax - 1) / (8 * uj->hmax);
  uj->mcuy = (uj->height + 8 * uj->vmax - 1) / (8 * uj->vmax);
  return true;
}

// The chroma-positioning tag of an Exif segment: 2 is co-sited chroma.
void read_exif(UjContext* uj, const std::uint8_t* p, std::size_t len) {
  // A segment that is too short or not Exif is ignored without an error, and chroma stays centred.
  // After the 6-byte tag at least the 8-byte TIFF header remains.
  if (len < 14 || std::memcmp(p, "Exif\0\0", 6) != 0) return;
  p += 6;
  len -= 6;
  // The byte order mark: "II" is little-endian, otherwise big-endian is assumed.
  bool le = p[0] == 'I';
  auto u16 = [&](std::size_t at) { return le ? p[at] | p[at + 1] << 8 : p[at] << 8 | p[at + 1]; };
  auto u32 = [&](std::size_t at) {
    return le ? std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16
              : std::uint32_t(u16(at)) << 16 | std::uint32_t(u16(at + 2));
  };
  // Offsets count from the TIFF header, which is why p was moved past the tag.
  std::uint32_t ifd = u32(4);
  if (ifd > len - 2) return;
  int count = u16(ifd);
  for (int i = 0; i < count; i++) {
    std::size_t e = ifd + 2 + 12 * std::size_t(i);
    // Entries take 12 bytes each; a count that reaches past the segment ends the search.
    if (e + 12 > len) return;
    if (u16(e) == 0x0213) uj->cosited = u16(e + 8) == 2;
  }
}

// The separable AAN inverse DCT; the factors of its first stage are in the
// dequantisation tables. Columns are done eight at a time so that the
// compiler can keep them in vector registers.
void idct_store(float* v, std::uint8_t* out, int stride) {
  // Holds the half-finished columns: t[0] to t[3] from the even rows, t[4] to t[7] from the odd
  // ones.
  float t[8][8];
  for (int i = 0; i < 8; i++) {
    float t0 = v[i], t1 = v[16 + i], t2 = v[32 + i], t3 = v[48 + i];
    float t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
    t[0][i] = t10 + t13;
    t[3][i] = t10 - t13;
    t[1][i] = t11 + t12;
    t[2][i] = t11 - t12;
    float z13 = v[40 + i] + v[24 + i], z10 = v[40 + i] - v[24 + i];
    float z11 = v[8 + i] + v[56 + i], z12 = v[8 + i] - v[56 + i];
    t[7][i] = z11 + z13;
    t[4][i] = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    t[5][i] = z5 - z12 * 1.082392200f;
    t[6][i] = z5 - z10 * 2.613125930f;
  }
  // Combines the even and odd halves and writes the columns back into v, which the row pass then
  // reads. The input coefficients are lost.
  for (int i = 0; i < 8; i++) {
    float u6 = t[6][i] - t[7][i], u5 = t[4][i] - u6, u4 = t[5][i] - u5;
    float a0 = t[0][i], a1 = t[1][i], a2 = t[2][i], a3 = t[3][i], a7 = t[7][i];
    v[i] = a0 + a7;
    v[56 + i] = a0 - a7;
    v[8 + i] = a1 + u6;
    v[48 + i] = a1 - u6;
    v[16 + i] = a2 + u5;
    v[40 + i] = a2 - u5;
    v[24 + i] = a3 + u4;
    v[32 + i] = a3 - u4;
  }
  // The same transform along each row. A block with only a DC value of 10 and step 16 enters as 10
  // * 16 / 8 = 20 and leaves as 64 samples of 148.
  for (int y = 0; y < 8; y++) {
    float* d = v + 8 * y;
    float t0 = d[0], t1 = d[2], t2 = d[4], t3 = d[6];
    float t10 = t0 + t2, t11 = t0 - t2, t13 = t1 + t3, t12 = (t1 - t3) * 1.414213562f - t13;
    t0 = t10 + t13;
    t3 = t10 - t13;
    t1 = t11 + t12;
    t2 = t11 - t12;
    float z13 = d[5] + d[3], z10 = d[5] - d[3], z11 = d[1] + d[7], z12 = d[1] - d[7];
    float t7 = z11 + z13;
    float u11 = (z11 - z13) * 1.414213562f;
    float z5 = (z10 + z12) * 1.847759065f;
    float u10 = z5 - z12 * 1.082392200f;
    float u12 = z5 - z10 * 2.613125930f;
    float u6 = u12 - t7, u5 = u11 - u6, u4 = u10 - u5;
    float r[8] = {t0 + t7, t1 + u6, t2 + u5, t3 + u4, t3 - u4, t2 - u5, t1 - u6, t0 - t7};
    std::uint8_t* o = out + y * stride;
    for (int x = 0; x < 8; x++) {
      // Truncation rounds here: below 0 the sample is clamped anyway.
      int sample = int(r[x] + 128.5f);
      o[x] = std::uint8_t(std::clamp(sample, 0, 255));
    }
  }
}

// Decodes one 8x8 block to out, which must have room for eight rows of c.stride. It advances the
// bit reader and the component's DC prediction.
bool decode_block(UjContext* uj, Component& c, std::uint8_t* out) {
  const float* q = uj->qt[c.tq];
  float coef[64] = {};
  // A symbol and its extra bits take at most 16 + 16 bits.
  if (uj->nbits < 32) fill_bits(uj);
  int s = decode_symbol(uj, uj->dc[c.td]);
  // Differences in 8-bit baseline data have at most 11 bits; -1 is a code not in the table.
  if (s < 0 || s > 11) return fail(UJ_INTERNAL_ERR);
  c.dcpred += s ? extend(take_bits(uj, s), s) : 0;
  coef[0] = float(c.dcpred) * q[0];
  const Huffman& ac = uj->ac[c.ta];
  for (int k = 1; k < 64;) {
    if (uj->nbits < 32) fill_bits(uj);
    // Most work is saved here: one lookup gives zero run, value and total length when code and
    // extra bits fit into nine bits.
    const Huffman::Coefficient& fc = ac.fast_ac[uj->bits >> (64 - kFastBits)];
    if (fc.len) {
      uj->bits <<= fc.len;
      uj->nbits -= fc.len;
      k += fc.run;
      // The run can carry k past the block, so it is checked before it indexes kZigzag.
      if (k > 63) return fail(UJ_INTERNAL_ERR);
      int n = kZigzag[k++];
      coef[n] = float(fc.value) * q[n];
      continue;
    }
    int rs = decode_symbol(uj, ac);
    if (rs < 0) return fail(UJ_INTERNAL_ERR);
    int r = rs >> 4, sz = rs & 15;
    // Without a value, run 15 skips 16 zero coefficients; another run ends the block and leaves
    // the rest at zero.
    if (sz == 0) {
      if (r != 15) break;
      k += 16;
      continue;
    }
    k += r;
    if (k > 63) return fail(UJ_INTERNAL_ERR);
    int n = kZigzag[k++];
    coef[n] = float(extend(take_bits(uj, sz), sz)) * q[n];
  }
  idct_store(coef, out, c.stride);
  return true;
}

// Bits taken that the data did not hold: a truncated or damaged scan.
bool overran(const UjContext* uj) { return uj->fake_bits > uj->nbits; }

// At a restart: the marker RSTn must follow, then the predictions start anew.
bool restart(UjContext* uj, int& expected) {
  if (overran(uj)) return fail(UJ_SYNTAX_ERROR);
  // Drops the padding bits before the marker and any zeros fed at it. The real data must be used
  // up by now, or pos would not be on the marker.
  uj->bits = 0;
  uj->nbits = 0;
  uj->fake_bits = 0;
  if (uj->pos + 1 >= uj->size || uj->data[uj->pos] != 0xFF || uj->data[uj->pos + 1] != 0xD0 + expected)
    return fail(UJ_SYNTAX_ERROR);
  uj->pos += 2;
  // Restart markers count from 0 to 7 and start over.
  expected = (expected + 1) & 7;
  for (Component& c : uj->comp) c.dcpred = 0;
  return true;
}

bool allocate_planes(UjContext* uj, std::size_t bytes_left) {
  // Every coded block takes at least two bits, so the data bounds the size.
  std::int64_t blocks = 0;
  for (int i = 0; i < uj->ncomp; i++)
    blocks += std::int64_t(uj->mcux) * uj->comp[i].h * uj->mcuy * uj->comp[i].v;
  // A single component is coded without MCU padding, so its blocks are counted directly.
  if (uj->ncomp == 1) blocks = std::int64_t((uj->width + 7) / 8) * ((uj->height + 7) / 8);
  // Two bits a block make four blocks a byte. Checking this before allocating keeps a tiny file
  // from claiming a huge picture.
  if (blocks > std::int64_t(bytes_left) * 4) return fail(UJ_SYNTAX_ERROR);
  for (int i = 0; i < uj->ncomp; i++) {
    Component& c = uj->comp[i];
    c.stride = uj->mcux * c.h * 8;
    c.rows = uj->mcuy * c.v * 8;
    // Zeroed because some blocks may never be written: those of a component without a scan, or the
    // padding that a single-component scan leaves out.
    c.plane = static_cast<std::uint8_t*>(std::calloc(std::size_t(c.stride) * std::size_t(c.rows), 1));
    if (!c.plane) return fail(UJ_OUT_OF_MEM);
  }
  return true;
}

// One scan from uj->pos; leaves pos after its entropy-coded data.
bool decode_scan(UjContext* uj, Component* const* sc, int ns) {
  for (int i = 0; i < ns; i++) {
    // Each scan starts its predictions anew and needs its tables defined before it.
    sc[i]->dcpred = 0;
    if (!uj->dc[sc[i]->td].defined || !uj->ac[sc[i]->ta].defined || !uj->qt_defined[sc[i]->tq])
      return fail(UJ_SYNTAX_ERROR);
  }
  int bx, by;
  // A scan of one component covers only the blocks its own samples need. At width 17 with h = hmax
  // = 2 that is 3 blocks a row, though the plane has room for 4.
  if (ns == 1) {
    bx = (((uj->width * sc[0]->h + uj->hmax - 1) / uj->hmax) + 7) / 8;
    by = (((uj->height * sc[0]->v + uj->vmax - 1) / uj->vmax) + 7) / 8;
  } else {
    bx = uj->mcux;
    by = uj->mcuy;
  }
  uj->bits = 0;
  uj->nbits = 0;
  uj->fake_bits = 0;
  int todo = uj->restart_interval, rst = 0;
  for (int my = 0; my < by; my++) {
    for (int mx = 0; mx < bx; mx++) {
      // Tested before an MCU rather than after one, so no marker is demanded behind the last MCU.
      if (uj->restart_interval && todo == 0) {
        if (!restart(uj, rst)) return false;
        todo = uj->restart_interval;
      }
      for (int i = 0; i < ns; i++) {
        Component& c = *sc[i];
        if (ns == 1) {
          if (!decode_block(uj, c, c.plane + std::size_t(my) * 8 * c.stride + mx * 8)) return false;
          continue;
        }
        // In an interleaved scan each MCU holds h x v blocks of every component, row by row.
        for (int v = 0; v < c.v; v++)
          for (int h = 0; h < c.h; h++) {
            std::uint8_t* out = c.plane + (std::size_t(my) * c.v + v) * 8 * c.stride + (mx * c.h + h) * 8;
            if (!decode_block(uj, c, out)) return false;
          }
      }
      todo--;
    }
    // Checked once a row, so a truncated scan stops early instead of decoding fed zeros to the
    // bottom.
    if (overran(uj)) return fail(UJ_SYNTAX_ERROR);
  }
  if (overran(uj)) return fail(UJ_SYNTAX_ERROR);
  // The bit reader never passes a marker; skip to the one ending the scan.
  while (uj->pos + 1 < uj->size && !(uj->data[uj->pos] == 0xFF && uj->data[uj->pos + 1] != 0 &&
                                      (uj->data[uj->pos + 1] < 0xD0 || uj->data[uj->pos + 1] > 0xD7)))
    uj->pos++;
  return true;
}

// Matches the scan's components to those of the frame by id and notes their table slots. Fills
// sc[0] to sc[ns - 1].
bool read_sos(UjContext* uj, const std::uint8_t* p, std::size_t len, Component** sc, int& ns) {
  if (len < 1) return fail(UJ_SYNTAX_ERROR);
  ns = p[0];
  // The length covers the count, two bytes a component and three closing bytes, which are not
  // read.
  if (ns < 1 || ns > uj->ncomp || len < std::size_t(4 + 2 * ns)) return fail(UJ_SYNTAX_ERROR);
  int blocks = 0;
  for (int i = 0; i < ns; i++) {
    int id = p[1 + 2 * i];
    Component* c = nullptr;
    for (int j = 0; j < uj->ncomp; j++)
      if (uj->comp[j].id == id) c = &uj->comp[j];
    if (!c || (p[2 + 2 * i] >> 4) > 3 || (p[2 + 2 * i] & 15) > 3) return fail(UJ_SYNTAX_ERROR);
    c->td = p[2 + 2 * i] >> 4;
    c->ta = p[2 + 2 * i] & 15;
    sc[i] = c;
    blocks += c->h * c->v;
  }
  // The standard's limit of ten blocks in an interleaved MCU.
  if (ns > 1 && blocks > 10) return fail(UJ_SYNTAX_ERROR);
  return true;
}

// Chroma plane to full size: linear between samples, at sample centres or,
// for co-sited chroma, at the first pixel each sample covers.
void upsample(const UjContext* uj, const Component& c, std::uint8_t* out, int ostride, int orows) {
  int fx = uj->hmax / c.h, fy = uj->vmax / c.v;
  if (fx == 1 && fy == 1) {
    for (int y = 0; y < orows; y++) std::memcpy(out + std::size_t(y) * ostride, c.plane + std::size_t(y) * c.stride, std::size_t(ostride));
    return;
  }
  const int cw = c.stride, ch = c.rows;
  auto source = [&](int o, int f, int n, int& i0, int& i1, int& w) {  // w in 1/256
    // At f = 2, pixel 1 of centred chroma gives 1 / 4: sample 0 with weight 192 and sample 1 with
    // 64. Co-sited it gives 2 / 4, an even mix.
    int num = uj->cosited ? 2 * o : 2 * o + 1 - f;  // 2f * source position
    int den = 2 * f;
    // Rounds down for negative positions too: pixel 0 has num = -1, so base is -1 and w = 192.
    // Clamping then makes both neighbours sample 0.
    int base = num >= 0 ? num / den : -((-num + den - 1) / den);
    w = (num - base * den) * 256 / den;
    i0 = std::clamp(base, 0, n - 1);
    i1 = std::clamp(base + 1, 0, n - 1);
  };
  // The horizontal positions are the same for each row, so they are worked out once.
  std::vector<int> x0(std::size_t{0} + std::size_t(ostride)), x1(x0), wx(x0);
  for (int x = 0; x < ostride; x++) source(x, fx, cw, x0[std::size_t(x)], x1[std::size_t(x)], wx[std::size_t(x)]);
  std::vector<int> row(std::size_t{0} + std::size_t(cw));
  for (int y = 0; y < orows; y++) {
    int y0, y1, wy;
    source(y, fy, ch, y0, y1, wy);
    const std::uint8_t* r0 = c.plane + std::size_t(y0) * cw;
    const std::uint8_t* r1 = c.plane + std::size_t(y1) * cw;
    // Blends two source rows first, with results scaled by 256; the horizontal step scales by 256
    // again, hence the rounded shift by 16 below.
    for (int x = 0; x < cw; x++) row[std::size_t(x)] = r0[x] * (256 - wy) + r1[x] * wy;
    std::uint8_t* o = out + std::size_t(y) * ostride;
    for (int x = 0; x < ostride; x++) {
      auto i = std::size_t(x);
      int v = row[std::size_t(x0[i])] * (256 - wx[i]) + row[std::size_t(x1[i])] * wx[i];
      o[x] = std::uint8_t((v + (1 << 15)) >> 16);
    }
  }
}

// Makes the final picture from the planes, cutting off the MCU padding. Rows are packed without
// gaps.
bool finish_pixels(UjContext* uj) {
  const int w = uj->width, h = uj->height;
  const bool colour = uj->ncomp == 3;
  std::size_t n = std::size_t(w) * std::size_t(h) * (colour ? 3 : 1);
  uj->pixels = static_cast<std::uint8_t*>(std::malloc(n));
  if (!uj->pixels) return fail(UJ_OUT_OF_MEM);
  if (!colour) {
    const Component& c = uj->comp[0];
    for (int y = 0; y < h; y++) std::memcpy(uj->pixels + std::size_t(y) * w, c.plane + std::size_t(y) * c.stride, std::size_t(w));
    return true;
  }
  // The padded size, which equals the stride and rows of a component with the largest factors, so
  // such a plane is used in place.
  const int fw = uj->mcux * uj->hmax * 8, fh = uj->mcuy * uj->vmax * 8;
  std::uint8_t* full[3] = {};
  // Only the enlarged planes are listed for freeing; the others still belong to their components.
  std::vector<std::uint8_t*> owned;
  for (int i = 0; i < 3; i++) {
    const Component& c = uj->comp[i];
    if (c.h == uj->hmax && c.v == uj->vmax) {
      full[i] = c.plane;
      continue;
    }
    full[i] = static_cast<std::uint8_t*>(std::malloc(std::size_t(fw) * std::size_t(fh)));
    if (!full[i]) {
      for (std::uint8_t* p : owned) std::free(p);
      return fail(UJ_OUT_OF_MEM);
    }
    owned.push_back(full[i]);
    upsample(uj, c, full[i], fw, fh);
  }
  for (int y = 0; y < h; y++) {
    const std::uint8_t* py = full[0] + std::size_t(y) * fw;
    const std::uint8_t* pb = full[1] + std::size_t(y) * fw;
    const std::uint8_t* pr = full[2] + std::size_t(y) * fw;
    std::uint8_t* o = uj->pixels + std::size_t(y) * w * 3;
    for (int x = 0; x < w; x++) {
      // The JFIF conversion in 16.16 fixed point, 32768 rounding. Y 100 with Cr 228 gives r = 100
      // + 1.402 * 100, so 240. Results can leave 0 to 255 and are clamped.
      int yy = py[x] << 16, cb = pb[x] - 128, cr = pr[x] - 128;
      int r = (yy + 91881 * cr + 32768) >> 16;
      int g = (yy - 22554 * cb - 46802 * cr + 32768) >> 16;
      int b = (yy + 116130 * cb + 32768) >> 16;
      o[3 * x] = std::uint8_t(std::clamp(r, 0, 255));
      o[3 * x + 1] = std::uint8_t(std::clamp(g, 0, 255));
      o[3 * x + 2] = std::uint8_t(std::clamp(b, 0, 255));
    }
  }
  for (std::uint8_t* p : owned) std::free(p);
  return true;
}

// Reads segments until the end marker or the end of the data, then builds the picture from the
// scans seen. A missing end marker is accepted once a scan was complete.
void decode(UjContext* uj, const std::uint8_t* data, std::size_t size) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
    fail(UJ_NO_JPEG);
    return;
  }
  uj->data = data;
  uj->size = size;
  uj->pos = 2;
  bool have_frame = false, scanned = false;
  for (;;) {
    // Fill bytes before a marker are allowed.
    while (uj->pos < size && data[uj->pos] == 0xFF && uj->pos + 1 < size && data[uj->pos + 1] == 0xFF) uj->pos++;
    if (uj->pos + 1 >= size) break;
    if (data[uj->pos] != 0xFF) {
      fail(UJ_SYNTAX_ERROR);
      return;
    }
    int marker = data[uj->pos + 1];
    uj->pos += 2;
    if (marker == 0xD9) break;
    // Restart markers carry no length field, so a stray one is passed over before the length is
    // read.
    if (marker >= 0xD0 && marker <= 0xD7) continue;
    if (uj->pos + 2 > size) break;
    std::size_t len = std::size_t(data[uj->pos] << 8 | data[uj->pos + 1]);
    if (len < 2 || uj->pos + len > size) {
      fail(UJ_SYNTAX_ERROR);
      return;
    }
    const std::uint8_t* p = data + uj->pos + 2;
    len -= 2;
    // pos moves on before the segment is handled: a scan's coded data starts right behind its
    // header, and decode_scan() continues from pos.
    uj->pos += len + 2;
    bool ok = true;
    switch (marker) {
      case 0xC0:
      case 0xC2:
        if (have_frame) ok = fail(UJ_SYNTAX_ERROR);
        else ok = read_sof(uj, p, len, marker == 0xC2);
        have_frame = true;
        break;
      case 0xC4: ok = read_dht(uj, p, len); break;
      case 0xDB: ok = read_dqt(uj, p, len); break;
      case 0xDD:
        if (len < 2) ok = fail(UJ_SYNTAX_ERROR);
        else uj->restart_interval = p[0] << 8 | p[1];
        break;
      case 0xE1: read_exif(uj, p, len); break;
      case 0xDA: {
        if (!have_frame) {
          ok = fail(UJ_SYNTAX_ERROR);
          break;
        }
        Component* sc[4] = {};
        int ns = 0;
        ok = read_sos(uj, p, len, sc, ns);
        if (!ok) break;
        uj->valid = true;
        // Size and component count are known here; decoded stays false, so ujGetImage() returns
        // null.
        if (uj->header_only) {
          g_error = UJ_OK;
          return;
        }
        // Later scans add their components to the same planes, so these are allocated for the
        // first scan only.
        if (!scanned) ok = allocate_planes(uj, size - uj->pos);
        scanned = true;
        if (ok) ok = decode_scan(uj, sc, ns);
        break;
      }
      default:
        // Application data and comments are skipped; another marker is reported with its number,
        // for example 0xFFC1.
        if ((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE) break;
        ok = fail(UJ_UNSUPPORTED_MARKER + marker);
        break;
    }
    if (!ok) return;
  }
  if (!scanned) {
    fail(UJ_SYNTAX_ERROR);
    return;
  }
  if (finish_pixels(uj)) {
    uj->decoded = true;
    g_error = UJ_OK;
  }
}

// Rebuilds the context at the same address, so the caller's pointer stays good while tables,
// planes and pixels of the last decode go. The header-only setting survives.
void clear_result(UjContext* uj) {
  bool header_only = uj->header_only;
  uj->~UjContext();
  new (uj) UjContext;
  uj->header_only = header_only;
}

}  // namespace

UjContext* ujCreate() {
  auto* uj = new (std::nothrow) UjContext;
  g_error = uj ? UJ_OK : UJ_OUT_OF_MEM;
  return uj;
}

// Stays in force for the life of the context.
void ujSetHeaderOnly(UjContext* uj) {
  if (!uj) {
    g_error = UJ_NO_CONTEXT;
    return;
  }
  uj->header_only = true;
  g_error = UJ_OK;
}

// Replaces the previous result, except when data is null: then the old one is kept. The bytes are
// needed only during the call.
void ujDecode(UjContext* uj, const std::uint8_t* data, std::size_t size) {
  if (!uj) {
    g_error = UJ_NO_CONTEXT;
    return;
  }
  if (!data) {
    g_error = UJ_INVALID_ARG;
    return;
  }
  clear_result(uj);
  g_error = UJ_OK;
  decode(uj, data, size);
  // The buffer is the caller's and may be freed next, as ujDecodeFile() does.
  uj->data = nullptr;
  uj->size = uj->pos = 0;
}

void ujDecodeFile(UjContext* uj, const std::string& filename) {
  if (!uj) {
    g_error = UJ_NO_CONTEXT;
    return;
  }
  int fnum = 0;
  std::string why;
  if (file_open(filename, FileMode::Binary, FileAccess::Read, false, fnum, why) != 0) {
    // Clears first, so that a file that cannot be read does not leave the previous picture to be
    // fetched.
    clear_result(uj);
    g_error = UJ_IO_ERROR;
    return;
  }
  std::int64_t length = file_length(fnum);
  if (length < 0) {
    file_close(fnum);
    clear_result(uj);
    g_error = UJ_IO_ERROR;
    return;
  }
  auto n = std::size_t(length);
  // A header that runs past the limit then looks cut off and ends in UJ_SYNTAX_ERROR.
  if (uj->header_only) n = std::min(n, UJ_HEADER_READ_LIMIT);
  // malloc(0) may return null; asking for one byte makes an empty file report UJ_NO_JPEG, not a
  // lack of memory.
  auto* buf = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(n, 1)));
  if (!buf) {
    file_close(fnum);
    clear_result(uj);
    g_error = UJ_OUT_OF_MEM;
    return;
  }
  std::size_t got = file_read(fnum, buf, n);
  file_close(fnum);
  ujDecode(uj, buf, got);
  std::free(buf);
}

std::int32_t ujError() { return g_error; }

bool ujIsValid(const UjContext* uj) { return uj && uj->valid; }

namespace {
// Returns the value even when it sets UJ_NOT_DECODED, so the size of a progressive file can be
// read. Fetch the decode's own error first, as this overwrites it.
std::int32_t frame_value(const UjContext* uj, std::int32_t v) {
  if (!uj) {
    g_error = UJ_NO_CONTEXT;
    return 0;
  }
  if (!uj->valid) g_error = UJ_NOT_DECODED;
  return v;
}
}  // namespace

std::int32_t ujWidth(const UjContext* uj) { return frame_value(uj, uj ? uj->width : 0); }
std::int32_t ujHeight(const UjContext* uj) { return frame_value(uj, uj ? uj->height : 0); }
bool ujIsColour(const UjContext* uj) { return frame_value(uj, uj ? uj->ncomp : 0) != 1; }

const std::uint8_t* ujGetImage(UjContext* uj, std::uint8_t* dest) {
  if (!uj) {
    g_error = UJ_NO_CONTEXT;
    return nullptr;
  }
  if (dest) {
    g_error = UJ_INVALID_ARG;
    return nullptr;
  }
  if (!uj->decoded) {
    g_error = UJ_NOT_DECODED;
    return nullptr;
  }
  g_error = UJ_OK;
  // Still owned by the context: the pointer ends with the next decode or ujDestroy().
  return uj->pixels;
}

void ujDestroy(UjContext* uj) { delete uj; }
