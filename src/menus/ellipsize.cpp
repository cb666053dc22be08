#include "menus/ellipsize.h"

#include <vector>

#include "graphics/text/text_layout.h"
#include "graphics/text/text_measure.h"

namespace {

const char* const kEllipsis = "...";
const char* const kCloseMarkup = "${K-1}${KB-1}${F-1}";

// The byte offsets at which the text may be cut: every character boundary,
// except inside a markup tag when markup counts. The last entry is the
// text's size.
std::vector<std::size_t> cut_points(const std::string& text, bool with_markup) {
  std::vector<std::size_t> out;
  std::size_t i = 0;
  MarkupTag tag;
  while (i < text.size()) {
    out.push_back(i);
    if (with_markup && text[i] == '$' && parse_markup_tag(text, i, tag)) {
      i = tag.end;
    } else {
      i++;
    }
  }
  out.push_back(text.size());
  return out;
}

// Every markup tag found in text[0, end), in order.
std::string tags_before(const std::string& text, std::size_t end) {
  std::string out;
  MarkupTag tag;
  for (std::size_t i = 0; i < end;) {
    if (text[i] == '$' && parse_markup_tag(text, i, tag) && tag.end <= end) {
      out.append(text, i, tag.end - i);
      i = tag.end;
    } else {
      i++;
    }
  }
  return out;
}

// The end kept from start on, led by the tags in force there.
std::string kept_end(const std::string& text, std::size_t start, bool with_markup) {
  return (with_markup ? tags_before(text, start) : std::string()) + text.substr(start);
}

}  // namespace

std::string ellipsize_text_keep_start(const std::string& text, std::int32_t width, bool ellipsis, bool with_markup,
                                      std::int32_t font) {
  if (text_width(text, font, with_markup, false) <= width) return text;
  const std::int32_t room = ellipsis ? width - text_width(kEllipsis, font, false, false) : width;
  const std::vector<std::size_t> cuts = cut_points(text, with_markup);
  // Widths grow with the length kept: the longest fitting prefix by halving.
  std::size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (text_width(text.substr(0, cuts[mid]), font, with_markup, false) <= room)
      lo = mid;
    else
      hi = mid - 1;
  }
  std::string out = text.substr(0, cuts[lo]);
  if (with_markup) out += kCloseMarkup;
  if (ellipsis) out += kEllipsis;
  return out;
}

std::string ellipsize_text(const std::string& text, std::int32_t width, bool ellipsis, bool with_markup,
                           std::int32_t font) {
  if (text_width(text, font, with_markup, false) <= width) return text;
  const std::int32_t room = ellipsis ? width - text_width(kEllipsis, font, false, false) : width;
  const std::vector<std::size_t> cuts = cut_points(text, with_markup);
  // The earliest start whose rest fits; widths shrink as the start moves on.
  std::size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (text_width(kept_end(text, cuts[mid], with_markup), font, with_markup, false) <= room)
      hi = mid;
    else
      lo = mid + 1;
  }
  return (ellipsis ? kEllipsis : "") + kept_end(text, cuts[lo], with_markup);
}
