// Strings kept in int arrays, one or two characters a word.
#include <algorithm>
#include <vector>

#include "core/fileio.h"
#include "core/records.h"
#include "gamedata/recordfiles.h"

namespace {

// Gives 0 outside the array, so the readers below need no bounds checks. The index is 64-bit so
// that the sums of index, skip and counter cannot overflow.
std::int32_t word_at(std::span<const std::int32_t> array, std::int64_t index) {
  return index >= 0 && std::size_t(index) < array.size() ? array[std::size_t(index)] : 0;
}

}  // namespace

// The stored length is clamped to 0 .. max_length, so a damaged length word cannot run on. With
// index 0 and skip 0, the words 2, 72, 105 give "Hi". A word outside 0-255 is dropped, which makes
// the result shorter than the stored length.
std::string int_array_string(std::span<const std::int32_t> array, std::int32_t index, std::int32_t max_length,
                             std::int32_t skip) {
  std::int32_t length = std::clamp(word_at(array, index), 0, std::max(max_length, 0));
  std::string text;
  for (std::int32_t i = 1; i <= length; i++) {
    std::int32_t c = word_at(array, std::int64_t(index) + skip + i);
    if (c >= 0 && c <= 255) text += char(c);
  }
  return text;
}

// The length counts characters, not words: 3 characters take the low and high byte of word index +
// 1 and the low byte of word index + 2.
std::string int_array_packed_string(std::span<const std::int32_t> array, std::int32_t index,
                                    std::int32_t max_length) {
  std::int32_t length = std::clamp(word_at(array, index), 0, std::max(max_length, 0));
  std::string text;
  for (std::int32_t k = 0; k < length; k++) {
    std::int32_t word = word_at(array, std::int64_t(index) + 1 + k / 2);
    text += char(k % 2 == 0 ? word & 255 : word >> 8 & 255);
  }
  return text;
}

// Writes the length word and then every character word of the field, so a shorter text leaves
// nothing of a longer one behind. "abc" with max_length 5 stores length 3; the field is rounded up
// to 6 characters, giving the words 0x6261, 0x0063 and 0. Words that fall outside the array are
// dropped.
void set_int_array_packed_string(const std::string& text, std::span<std::int32_t> array, std::int32_t index,
                                 std::int32_t max_length) {
  if (max_length < 0) max_length = 0;
  std::string padded = text.substr(0, std::size_t(max_length));
  std::int32_t length = std::int32_t(padded.size());
  if (max_length % 2) max_length++;
  padded.resize(std::size_t(max_length), '\0');
  auto put = [&](std::int64_t i, std::int32_t v) {
    if (i >= 0 && std::size_t(i) < array.size()) array[std::size_t(i)] = v;
  };
  put(index, length);
  for (std::int32_t j = 1; j <= max_length / 2; j++) {
    std::uint8_t lo = std::uint8_t(padded[std::size_t(2 * j - 2)]);
    std::uint8_t hi = std::uint8_t(padded[std::size_t(2 * j - 1)]);
    // Kept as the sign-extended 16-bit word a loader would read back.
    put(std::int64_t(index) + j, std::int16_t(lo | hi << 8));
  }
}

// Writes 2 + 2 * max_length bytes whatever the text's length, so the fields after it keep their
// place: "abc" with max_length 5 takes 12 bytes.
void write_word_string(int fnum, std::int32_t max_length, const std::string& text) {
  if (max_length < 0) max_length = 0;
  std::vector<std::uint8_t> bytes;
  std::int32_t length = std::min<std::int32_t>(max_length, std::int32_t(text.size()));
  bytes.push_back(std::uint8_t(length));
  bytes.push_back(std::uint8_t(length >> 8));
  for (std::int32_t i = 0; i < max_length; i++) {
    bytes.push_back(i < std::int32_t(text.size()) ? std::uint8_t(text[std::size_t(i)]) : 0);
    bytes.push_back(0);
  }
  file_write(fnum, bytes.data(), bytes.size());
}

// index and skip count words within the record, while record_bytes is in bytes. A size below 2
// holds no word and gives "".
std::string read_record_string(std::int32_t record, const std::string& file_name, std::int32_t record_bytes,
                               std::int32_t index, std::int32_t max_length, std::int32_t skip,
                               bool report_missing) {
  if (record < 0 || record_bytes < 2) return "";
  std::vector<int> buffer(std::size_t(record_bytes / 2), 0);
  if (!loadrecord_from_file(buffer, file_name, record_bytes / 2, record, report_missing, true)) return "";
  std::vector<std::int32_t> words(buffer.begin(), buffer.end());
  return int_array_string(words, index, max_length, skip);
}
