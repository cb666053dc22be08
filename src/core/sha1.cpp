// SHA-1 (FIPS 180-4). The 80 rounds are written out so that the five
// working words and the 16-word message schedule stay in registers; on an
// x86 processor with the SHA extensions the blocks go through its SHA-1
// instructions instead, four rounds an instruction.
#include <algorithm>
#include <bit>
#include <cstring>

#include "core/digest.h"
#include "core/sha1_private.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define MVL_SHA1_HARDWARE 1
#endif

namespace {

inline std::uint32_t load_be32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

inline void store_be32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline std::uint32_t f_choose(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return d ^ (b & (c ^ d)); }
inline std::uint32_t f_parity(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ c ^ d; }
inline std::uint32_t f_majority(std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return (b & c) | (d & (b | c));
}

// Word i of the schedule, for i >= 16 computed in place over word i - 16.
#define SHA1_W(i)                                                                                 \
  ((i) < 16 ? w[(i) & 15]                                                                          \
            : (w[(i) & 15] = std::rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ \
                                           w[(i) & 15],                                            \
                                       1)))

#define SHA1_STEP(f, k, a, b, c, d, e, i)                      \
  do {                                                         \
    e += std::rotl(a, 5) + f(b, c, d) + (k) + SHA1_W(i);       \
    b = std::rotl(b, 30);                                      \
  } while (0)

// Five steps rotate the roles of the working words back to where they began.
#define SHA1_FIVE(f, k, i)                        \
  SHA1_STEP(f, k, a, b, c, d, e, (i));            \
  SHA1_STEP(f, k, e, a, b, c, d, (i) + 1);        \
  SHA1_STEP(f, k, d, e, a, b, c, (i) + 2);        \
  SHA1_STEP(f, k, c, d, e, a, b, (i) + 3);        \
  SHA1_STEP(f, k, b, c, d, e, a, (i) + 4)

}  // namespace

void sha1_compress_portable(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks) {
  constexpr std::uint32_t k1 = 0x5A827999, k2 = 0x6ED9EBA1, k3 = 0x8F1BBCDC, k4 = 0xCA62C1D6;
  std::uint32_t w[16];
  for (; blocks > 0; --blocks, p += 64) {
    for (int i = 0; i < 16; ++i) w[i] = load_be32(p + 4 * i);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    SHA1_FIVE(f_choose, k1, 0);
    SHA1_FIVE(f_choose, k1, 5);
    SHA1_FIVE(f_choose, k1, 10);
    SHA1_FIVE(f_choose, k1, 15);
    SHA1_FIVE(f_parity, k2, 20);
    SHA1_FIVE(f_parity, k2, 25);
    SHA1_FIVE(f_parity, k2, 30);
    SHA1_FIVE(f_parity, k2, 35);
    SHA1_FIVE(f_majority, k3, 40);
    SHA1_FIVE(f_majority, k3, 45);
    SHA1_FIVE(f_majority, k3, 50);
    SHA1_FIVE(f_majority, k3, 55);
    SHA1_FIVE(f_parity, k4, 60);
    SHA1_FIVE(f_parity, k4, 65);
    SHA1_FIVE(f_parity, k4, 70);
    SHA1_FIVE(f_parity, k4, 75);
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
  }
}

#undef SHA1_FIVE
#undef SHA1_STEP
#undef SHA1_W

#ifdef MVL_SHA1_HARDWARE

namespace {

// Four rounds of group i (0-19): the schedule words of the group are made in
// place in the ring m from the four groups before them, then the working
// words advance; abcd holds a in its highest lane, and e of the group is
// rotated out of the working words the group before left (the first group
// adds the state's e itself).
#define SHA1_HW_TARGET __attribute__((target("sha,ssse3,sse4.1")))

template <int kFunction>
SHA1_HW_TARGET inline void four_rounds(__m128i m[4], __m128i& abcd, __m128i& e, __m128i& before, int i) {
  if (i >= 4) {
    __m128i& w = m[i & 3];
    w = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w, m[(i + 1) & 3]), m[(i + 2) & 3]), m[(i + 3) & 3]);
  }
  __m128i e_plus_w = i == 0 ? _mm_add_epi32(e, m[0]) : _mm_sha1nexte_epu32(before, m[i & 3]);
  before = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, e_plus_w, kFunction);
}

}  // namespace

SHA1_HW_TARGET void sha1_compress_hardware(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks) {
  // Reverses all 16 bytes: the big-endian words of a block land with the
  // first in the highest lane.
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
  for (; blocks > 0; --blocks, p += 64) {
    const __m128i abcd_in = abcd, e_in = e;
    __m128i m[4];
    for (int k = 0; k < 4; ++k)
      m[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), reverse);
    __m128i before = abcd;
    for (int i = 0; i < 5; ++i) four_rounds<0>(m, abcd, e, before, i);
    for (int i = 5; i < 10; ++i) four_rounds<1>(m, abcd, e, before, i);
    for (int i = 10; i < 15; ++i) four_rounds<2>(m, abcd, e, before, i);
    for (int i = 15; i < 20; ++i) four_rounds<3>(m, abcd, e, before, i);
    e = _mm_sha1nexte_epu32(before, e_in);
    abcd = _mm_add_epi32(abcd, abcd_in);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

#undef SHA1_HW_TARGET

bool sha1_hardware_available() {
  static const bool available = [] {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & (1u << 29));
  }();
  return available;
}

#else

void sha1_compress_hardware(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks) {
  sha1_compress_portable(state, p, blocks);
}

bool sha1_hardware_available() { return false; }

#endif

namespace {

void compress(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks) {
  static const auto chosen = sha1_hardware_available() ? sha1_compress_hardware : sha1_compress_portable;
  chosen(state, p, blocks);
}

}  // namespace

void sha1_start(SHA1Context& ctx) {
  ctx.state[0] = 0x67452301;
  ctx.state[1] = 0xEFCDAB89;
  ctx.state[2] = 0x98BADCFE;
  ctx.state[3] = 0x10325476;
  ctx.state[4] = 0xC3D2E1F0;
  ctx.length = 0;
  ctx.used = 0;
}

void sha1_feed(SHA1Context& ctx, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  ctx.length += n;
  if (ctx.used > 0) {
    std::size_t take = std::min(n, sizeof ctx.block - ctx.used);
    std::memcpy(ctx.block + ctx.used, p, take);
    ctx.used += take;
    p += take;
    n -= take;
    if (ctx.used < sizeof ctx.block) return;
    compress(ctx.state, ctx.block, 1);
    ctx.used = 0;
  }
  if (n >= 64) {
    compress(ctx.state, p, n / 64);
    p += n / 64 * 64;
    n %= 64;
  }
  if (n > 0) {
    std::memcpy(ctx.block, p, n);
    ctx.used = n;
  }
}

void sha1_finish(SHA1Context& ctx, SHA1Digest& digest) {
  std::uint64_t bits = ctx.length * 8;
  ctx.block[ctx.used++] = 0x80;
  if (ctx.used > 56) {
    std::memset(ctx.block + ctx.used, 0, 64 - ctx.used);
    compress(ctx.state, ctx.block, 1);
    ctx.used = 0;
  }
  std::memset(ctx.block + ctx.used, 0, 56 - ctx.used);
  store_be32(ctx.block + 56, static_cast<std::uint32_t>(bits >> 32));
  store_be32(ctx.block + 60, static_cast<std::uint32_t>(bits));
  compress(ctx.state, ctx.block, 1);
  for (int i = 0; i < 5; ++i) store_be32(digest.data() + 4 * i, ctx.state[i]);
  // Volatile stores so that the wipe of a dying context is not optimised away.
  volatile std::uint8_t* wipe = reinterpret_cast<volatile std::uint8_t*>(&ctx);
  for (std::size_t i = 0; i < sizeof ctx; ++i) wipe[i] = 0;
}
