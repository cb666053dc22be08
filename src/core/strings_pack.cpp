/*
 * Packs byte strings into arrays of 16-bit words and back, and runs the small keyed text cache.
 * The two packing routines share the same position arithmetic and range check; a text that doesn't
 * fit is reported, and then the bytes that do fit are still handled. The cache lives wholly in the
 * caller's vector. Call string_cache_get with the owner before string_cache_add, because add
 * doesn't look at the owner and the next get under another owner empties the slots.
 */
#include "core/messages.h"
#include "core/strings.h"

namespace {

// Rounds down, where plain division would round towards zero: positions -2 and -1 both belong to
// element -1, and 0 and 1 to element 0.
int64_t element_of(int64_t byte_position) { return byte_position >= 0 ? byte_position / 2 : (byte_position - 1) / 2; }

// True when every byte position from start on lies in the array.
bool packed_text_fits(const BoundedArray<int32_t>& array, int32_t start, std::size_t length) {
  if (length == 0) return true;
  return array.holds(element_of(start)) && array.holds(element_of(static_cast<int64_t>(start) + length - 1));
}

}  // namespace

void str2array(const std::string& text, BoundedArray<int32_t>& array, int32_t start) {
  if (!packed_text_fits(array, start, text.size()))
    debug_at_errlvl(ErrorLevel::BugScreen, "str2array: input array too small: " + std::to_string(array.last()));
  for (std::size_t k = 0; k < text.size(); ++k) {
    int64_t position = static_cast<int64_t>(start) + static_cast<int64_t>(k);
    int64_t element = element_of(position);
    if (!array.holds(element)) continue;
    // Going through uint8_t keeps a byte of 128 or more from spreading its sign into the other
    // half of the word.
    auto byte = static_cast<uint16_t>(static_cast<uint8_t>(text[k]));
    auto word = static_cast<uint16_t>(array[static_cast<int32_t>(element)]);
    // Replaces one half and keeps the other, so a text starting or ending inside a word spares its
    // neighbour. "AB" at position 0 gives 0x4241.
    word = (position & 1) ? static_cast<uint16_t>((word & 0x00FF) | (byte << 8))
                          : static_cast<uint16_t>((word & 0xFF00) | byte);
    // The int16_t step does the sign extension: 0x8041 is stored as -32703.
    array[static_cast<int32_t>(element)] = static_cast<int16_t>(word);
  }
}

void array2str(const BoundedArray<int32_t>& array, int32_t start, std::string& text) {
  if (!packed_text_fits(array, start, text.size()))
    debug_at_errlvl(ErrorLevel::BugScreen, "array2str: input array too small: " + std::to_string(array.last()));
  for (std::size_t k = 0; k < text.size(); ++k) {
    int64_t position = static_cast<int64_t>(start) + static_cast<int64_t>(k);
    int64_t element = element_of(position);
    if (!array.holds(element)) continue;
    auto word = static_cast<uint16_t>(array[static_cast<int32_t>(element)]);
    text[k] = static_cast<char>((position & 1) ? word >> 8 : word & 0xFF);
  }
}

// Takes the first free slot, else replaces slots in turn. The key isn't looked up first, so adding
// it twice can fill two slots, and string_cache_get then returns the lower one.
void string_cache_add(std::vector<StringCacheEntry>& cache, int32_t key, const std::string& text) {
  if (cache.size() < 2) return;  // no slot to put it in
  auto slots = static_cast<int64_t>(cache.size()) - 1;
  std::size_t slot = 0;
  for (std::size_t i = 1; i < cache.size(); ++i) {
    if (cache[i].key == string_cache_free_key) {
      slot = i;
      break;
    }
  }
  if (slot == 0) {
    // The header key is normally a slot index; a stray one still lands on a slot.
    slot = static_cast<std::size_t>(((cache[0].key % slots) + slots) % slots + 1);
    cache[0].key = static_cast<int32_t>(slot);
  }
  cache[slot] = StringCacheEntry{key, text};
}

std::string string_cache_get(std::vector<StringCacheEntry>& cache, int32_t key, const std::string& owner) {
  if (cache.empty()) return std::string();
  if (cache[0].text != owner) {
    cache[0] = StringCacheEntry{0, owner};
    for (std::size_t i = 1; i < cache.size(); ++i) cache[i] = StringCacheEntry{string_cache_free_key, std::string()};
  }
  for (std::size_t i = 1; i < cache.size(); ++i)
    if (cache[i].key == key) return cache[i].text;
  // A miss looks the same as a stored empty text.
  return std::string();
}
