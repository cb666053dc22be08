/*
 * Byte-level text work: splitting, wrapping, replacing, newline conversion, padding and filtering.
 * Most routines build a new string and return it; the two replacers edit the caller's text and
 * return a count. The replacers share one engine, replace_with_callback: replace_substring hands
 * it a callback that returns fixed text, and both newline routines go through replace_substring.
 * split_line_positions works back from lines already split or wrapped to their offsets, so it
 * needs the same source and separator that made them.
 */
#include "core/strings.h"

#include <algorithm>
#include <cstring>

#include "core/filesys.h"
#include "core/messages.h"

std::string ascii_lowercase(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

namespace {

std::string fixed_replacement(const std::string&, void* data) { return *static_cast<const std::string*>(data); }

}  // namespace

// The piece after the last separator is added once the loop ends, so "a," gives "a" and "", and an
// empty text gives one empty piece. An empty separator would match everywhere without advancing,
// hence the early return.
void split_string(const std::string& text, std::vector<std::string>& pieces, const std::string& separator) {
  pieces.clear();
  if (separator.empty()) {
    pieces.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
}

// Walks the source by adding up line lengths, plus one for a break character that was dropped
// between two lines. For "ab cd" wrapped into "ab" and "cd" the offsets are 0 and 3.
void split_line_positions(const std::string& source, const std::vector<std::string>& lines,
                          std::vector<int32_t>& positions, const std::string& separator) {
  positions.assign(lines.size(), 0);
  std::size_t offset = 0;
  std::size_t line = 0;
  bool reached_end = false;
  for (; line < lines.size(); ++line) {
    positions[line] = static_cast<int32_t>(offset);
    offset += lines[line].size();
    if (offset >= source.size()) {
      reached_end = true;
      break;
    }
    // Splitting drops a separator and wrapping may drop a space, but a line cut in mid-word
    // dropped nothing, so the offset moves on only when one of those two is found here.
    char removed = source[offset];
    if ((!separator.empty() && removed == separator[0]) || removed == ' ') ++offset;
  }
  // The end of the source must be met exactly on the last line; lines left over, or source left
  // over, mean the arguments don't belong together. The positions filled so far are kept.
  if (!reached_end || line + 1 != lines.size() || offset != source.size())
    debug_at_errlvl(ErrorLevel::BugScreen, "split_line_positions buggy or called with bad args");
}

std::string wordwrap(const std::string& text, int32_t width, const std::string& separator) {
  // A width below 1 would never use up the text.
  std::size_t w = width < 1 ? 1 : static_cast<std::size_t>(width);
  if (text.size() <= w) return text;
  std::string out;
  // Every search below stays within the next w + 1 characters, and each
  // line uses up at least half of them, so the whole wrap is linear.
  std::size_t at = 0;
  for (;;) {
    const std::size_t left = text.size() - at;
    const char* rest = text.data() + at;
    if (!separator.empty()) {
      // A break already in the text wins over wrapping. The window is w + 1 characters because a
      // line of exactly w may be followed by its separator.
      const void* sep = std::memchr(rest, separator[0], std::min(left, w + 1));
      if (sep) {
        const std::size_t len = static_cast<std::size_t>(static_cast<const char*>(sep) - rest);
        out.append(rest, len).append(separator);
        at += len + 1;
        continue;
      }
    }
    if (left <= w) {
      out.append(rest, left);
      return out;
    }
    // Character positions w + 1 down to w div 2, counted from 1.
    std::size_t lowest = w / 2 > 0 ? w / 2 - 1 : 0;
    std::size_t space = std::string::npos;
    // Looks backwards for the latest space. With w = 10 it tries indexes 10 down to 4; a space at
    // index 10 still leaves a full line of 10. Index w can be read because more than w characters
    // are left here.
    for (std::size_t i = w + 1; i-- > lowest;) {
      if (rest[i] == ' ') {
        space = i;
        break;
      }
    }
    if (space != std::string::npos) {
      out.append(rest, space).append(separator);
      at += space + 1;
    } else {
      // With no space in reach the word is cut at w, and no character is dropped.
      out.append(rest, w).append(separator);
      at += w;
    }
  }
}

// Matches are found from left to right without overlap: "aa" in "aaa" matches once, at 0. The text
// stays untouched until the final swap, so the callback sees the original bytes, and with no match
// nothing is copied back.
int32_t replace_with_callback(std::string& text, const std::string& find, ReplaceCallback callback, void* data,
                              int32_t max_count, bool case_insensitive) {
  if (max_count == 0 || find.empty()) return 0;
  const std::string wanted = case_insensitive ? ascii_lowercase(find) : find;
  // Lowercasing changes bytes one for one, so an offset found in the lowered copy is valid in the
  // original, whose own letter case goes to the callback and the output.
  const std::string lowered = case_insensitive ? ascii_lowercase(text) : std::string();
  const std::string& searched = case_insensitive ? lowered : text;
  // Built in one pass: replacing in place would move the rest of the text
  // at every match.
  std::string out;
  int32_t count = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = searched.find(wanted, from);
    if (at == std::string::npos) break;
    out.append(text, from, at - from);
    out += callback(text.substr(at, find.size()), data);
    from = at + find.size();
    ++count;
    if (max_count > 0 && count >= max_count) break;
  }
  if (count == 0) return 0;
  out.append(text, from, std::string::npos);
  text.swap(out);
  return count;
}

int32_t replace_substring(std::string& text, const std::string& find, const std::string& replacement,
                          int32_t max_count, bool case_insensitive) {
  // The callback's data pointer is not const, so it gets a local copy, which outlives the call.
  std::string fixed = replacement;
  return replace_with_callback(text, find, fixed_replacement, &fixed, max_count, case_insensitive);
}

std::string convert_newlines(const std::string& text, const std::string& newline) {
  std::string out = text;
  // CR LF must shrink to LF first; otherwise a target of CR LF would turn an existing CR LF into
  // CR CR LF.
  replace_substring(out, "\r\n", "\n", -1, false);
  if (newline != "\n") replace_substring(out, "\n", newline, -1, false);
  return out;
}

bool write_text_file_crlf(const std::string& text, const std::string& path) {
  std::string contents = text;
  replace_substring(contents, "\n", "\r\n", -1, false);
  return write_string_to_file(path, contents);
}

// For "abcdef" and width 4, mode 1 gives "cdef", mode 2 "abcd", and mode 0 leaves it whole. A
// negative width counts as 0, and with an empty fill a short text stays short.
std::string pad_text(const std::string& text, const std::string& fill, int32_t width, int32_t mode) {
  std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string out = text;
  if (mode == 1 && out.size() > w) out.erase(0, out.size() - w);
  if (mode == 2 && out.size() > w) out.erase(w);
  if (out.size() < w && !fill.empty()) out.append(w - out.size(), fill[0]);
  return out;
}

std::string add_quotes(const std::string& text) { return "\"" + text + "\""; }

std::string remove_chars(const std::string& text, const std::string& set) {
  std::string out;
  for (char c : text)
    if (set.find(c) == std::string::npos) out += c;
  return out;
}

std::string keep_only_chars(const std::string& text, const std::string& set) {
  std::string out;
  for (char c : text)
    if (set.find(c) != std::string::npos) out += c;
  return out;
}

std::string rotate_chars(const std::string& text, int32_t offset) {
  std::string out = text;
  // The unsigned sum makes negative offsets wrap properly: byte 2 with offset -3 becomes 255, and
  // rotating by 3 brings it back.
  for (char& c : out)
    c = static_cast<char>(static_cast<uint8_t>(static_cast<uint32_t>(static_cast<uint8_t>(c)) +
                                               static_cast<uint32_t>(offset)));
  return out;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.starts_with(prefix); }

std::string zstr_or_empty(const char* text) { return text ? std::string(text) : std::string(); }
