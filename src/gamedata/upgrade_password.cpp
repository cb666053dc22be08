// The edit password's storage in gen: three readable old forms, and the
// current one that keeps only a short hash. The plain password lives only
// in these routines' locals and is never logged.
#include <algorithm>

#include "core/random.h"
#include "core/strings.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"

namespace {

// Shared with every program that writes games (see docs/porting.md).
constexpr std::uint32_t kHashRunningMultiplier = 31;
constexpr std::uint32_t kHashByteMultiplier = 7;

constexpr std::int32_t kFillerByte = 14;
constexpr std::int32_t kFillerLength = 17;

// Bits are counted through 16-bit words from first_word on: with first_word 199, bit 17 is bit 1
// of gen()[200]. Negative positions and words past the end of gen read as false.
bool gen_bit(std::int32_t first_word, std::int64_t bit) {
  if (bit < 0) return false;
  std::int64_t word = first_word + bit / 16;
  if (word >= kGenWords) return false;
  return (gen()[std::int32_t(word)] >> (bit % 16)) & 1;
}

}  // namespace

std::int32_t password_hash(const std::string& password) {
  if (password.empty()) return 0;
  std::uint32_t running = 0;
  for (unsigned char c : password) running = (running * kHashRunningMultiplier + c * kHashByteMultiplier) & 0xFFFF;
  // The forced bit keeps the hash of a non-empty password in 512..1023, apart from the 0 of an
  // empty one. "ab" runs to 679, then 679 * 31 + 686 = 21735; its low nine bits, 231, give 743.
  return std::int32_t((running & 0x1FF) | 0x200);
}

std::string read_old_password() {
  std::string password;
  std::int32_t key = gen()[98] & 0xFF;
  std::int32_t length = std::min(gen()[99], kGenWords - 5);
  for (std::int32_t i = 1; i <= length; i++) {
    std::int32_t v = gen()[4 + i];
    // With key 10, a stored 5 decodes to 251: adding 256 keeps the remainder from going negative.
    if (v >= 0 && v <= 255) password += char((v - key + 256) % 256);
  }
  return password;
}

std::string read_pw2_password() {
  BoundedArray<std::int32_t> bits(0, 10);
  // bits has room for 176 bits, and 200 + i must stay below kGenWords. gen()[94] is the last bit's
  // index, not a count: 39 means 40 bits, so five characters are kept.
  std::int32_t last = std::min({gen()[94], 175, kGenWords - 201});
  for (std::int32_t i = 0; i <= last; i++)
    if (gen_bit(199, gen()[200 + i])) bits[i / 16] |= 1 << (i % 16);
  std::string text(20, '!');
  array2str(bits, 0, text);
  std::int32_t keep = std::clamp((gen()[94] + 1) / 8, 0, 20);
  return rotate_chars(text.substr(0, std::size_t(keep)), -gen()[93]);
}

std::string read_pw3_password() {
  std::string text(kFillerLength, '\0');
  array2str(gen(), kFillerByte, text);
  std::string password;
  for (char c : rotate_chars(text, -gen()[6]))
    if (static_cast<unsigned char>(c) > 31) password += c;
  return password;
}

void store_password(const std::string& password) {
  gen()[5] = 257;
  gen()[92] = password_hash(password);
  std::string filler(kFillerLength, '\0');
  if (!password.empty())
    for (char& c : filler) c = char(random_int_below(254));
  gen()[6] = 0;
  str2array(filler, gen(), kFillerByte);
}

namespace upgrade_detail {

void upgrade_password_storage() {
  // store_password sets gen()[5] to 257, which neither branch matches, so a second run changes
  // nothing.
  if (gen()[5] == 256) {
    rpgfix("Updating PW3 password storage format");
    store_password(read_pw3_password());
  } else if (gen()[5] <= 255) {
    rpgfix("Updating PW2 password storage format");
    store_password(read_pw2_password());
  }
}

}  // namespace upgrade_detail
