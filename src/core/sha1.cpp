// SHA-1 (FIPS 180-4). The 80 rounds are written out so that the five
// working words and the 16-word message schedule stay in registers.
#include <algorithm>
#include <bit>
#include <cstring>

#include "core/digest.h"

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

void compress(std::uint32_t state[5], const std::uint8_t* p, std::size_t blocks) {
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
