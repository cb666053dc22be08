// The natural order of the browser's captions and the one sort of its rows.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/strings.h"
#include "tools/browse_list.h"

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
unsigned char lower(unsigned char c) { return static_cast<unsigned char>(ascii_lower(char(c))); }

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// The run of digits from at as a value, held at the largest 64-bit one when
// it would be larger; at moves past the run.
std::int64_t read_run(const std::string& text, std::size_t& at) {
  std::int64_t value = 0;
  for (; at < text.size() && is_digit(static_cast<unsigned char>(text[at])); at++) {
    const int digit = text[at] - '0';
    value = value > (kMost - digit) / 10 ? kMost : value * 10 + digit;
  }
  return value;
}

}  // namespace

int natural_caption_compare(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  // Inside runs of digits that are compared character by character: those
  // that begin with "0", and two that both reach the largest value.
  bool digit_by_digit = false;
  while (i < a.size() && j < b.size()) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
    const bool both_digits = is_digit(x) && is_digit(y);
    if (both_digits && !digit_by_digit && x != '0' && y != '0') {
      std::size_t ie = i, je = j;
      const std::int64_t va = read_run(a, ie), vb = read_run(b, je);
      if (va == kMost && vb == kMost) {
        digit_by_digit = true;
        continue;
      }
      if (va != vb) return va < vb ? -1 : 1;
      i = ie;
      j = je;
      continue;
    }
    const unsigned char lx = lower(x), ly = lower(y);
    if (lx != ly) return lx < ly ? -1 : 1;
    digit_by_digit = both_digits;
    i++;
    j++;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

void sort_browse_entries(std::vector<BrowseMenuEntry>& list, std::int32_t first, std::int32_t last) {
  first = std::max(first, 0);
  last = std::min(last, std::int32_t(list.size()) - 1);
  if (first >= last) return;
  std::stable_sort(list.begin() + first, list.begin() + last + 1,
                   [](const BrowseMenuEntry& x, const BrowseMenuEntry& y) {
                     if (x.kind != y.kind) return x.kind < y.kind;
                     const int by_caption = natural_caption_compare(x.caption, y.caption);
                     if (by_caption != 0) return by_caption < 0;
                     return x.filename < y.filename;
                   });
}
