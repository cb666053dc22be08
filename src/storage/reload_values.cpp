// RELOAD node values: the getters with their conversions, the setters and
// the child-value shortcuts.
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

// A fixed set, so that parsing doesn't depend on the locale as isspace would.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The zero-terminated text of a string value.
std::string_view ztext(const ReloadNode* node) { return {node->str, std::strlen(node->str)}; }

// A decimal 32-bit integer from the text's beginning: blanks and a sign
// allowed before it, anything after it ignored, 0 without digits. Longer
// numbers wrap around as 32-bit arithmetic does.
std::int32_t leading_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  // One sign at most is taken: "-+5" then stands at a non-digit and gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  // Negating while unsigned lets "-2147483648" through without signed overflow.
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

// Reads the longest decimal number at the beginning, so "1.5e3xyz" gives 1500 and "0x10" gives 0.
// A leading '+' has to be skipped here because from_chars doesn't accept one.
double leading_float(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // from_chars takes no sign of its own after ours.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) return 0.0;
  double value = 0.0;
  auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves value alone: give what strtod would.
    value = HUGE_VAL;
    // The exponent's sign tells overflow from underflow: "1e999" keeps HUGE_VAL, "1e-999" becomes
    // 0.
    for (const char* p = text.data() + i; p < result.ptr; ++p) {
      if (*p == 'e' || *p == 'E') {
        if (p + 1 < result.ptr && p[1] == '-') value = 0.0;
        break;
      }
    }
  } else if (result.ec != std::errc()) {
    // No number at all, such as "abc" or a lone sign.
    return 0.0;
  }
  return negative ? -value : value;
}

// Halves to even; NaN gives 0 and values beyond the range the nearest end.
std::int64_t round_to_integer(double value) {
  if (std::isnan(value)) return 0;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  double rounded = std::nearbyint(value);
  // INT64_MAX has no exact double, so the test is against 2^63, the first value whose cast would
  // be undefined. -2^63 is exact and fits, hence the plain < below.
  if (rounded >= 9223372036854775808.0) return INT64_MAX;
  if (rounded < -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(rounded);
}

// Writes up to 16 significant digits without trailing zeros: 0.1 gives "0.1" and 1e20 gives
// "1e+20". Doubles that differ only in the 17th digit come out alike. The longest result is far
// shorter than the buffer.
std::string format_float(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
  return std::string(text, result.ptr);
}

// Must run while type still describes the old value, as type alone tells whether str is owned. The
// caller sets the new type afterwards.
void release_value(ReloadNode* node) {
  if (node->type == NODE_STRING) {
    node->doc->arena.release(node->str, static_cast<std::size_t>(node->str_len) + 1);
    node->str = nullptr;
    node->str_len = 0;
  }
}

}  // namespace

int NodeType(const ReloadNode* node) { return node ? node->type : NODE_NULL; }

std::string NodeName(const ReloadNode* node) { return std::string(NodeNameView(node)); }

std::string_view NodeNameView(const ReloadNode* node) { return node ? node_name_view(node) : std::string_view(); }

// Text goes through the 32-bit parser, so "12.9" gives 12, while an integer node returns its full
// 64 bits.
std::int64_t NodeInteger(const ReloadNode* node) {
  if (!node) return 0;
  switch (node->type) {
    case NODE_INTEGER: return node->integer;
    case NODE_FLOAT: return round_to_integer(node->number);
    case NODE_STRING: return leading_integer(ztext(node));
    default: return 0;
  }
}

double NodeFloat(const ReloadNode* node) {
  if (!node) return 0.0;
  switch (node->type) {
    // Above 2^53 this rounds: 9007199254740993 becomes 9007199254740992.
    case NODE_INTEGER: return static_cast<double>(node->integer);
    case NODE_FLOAT: return node->number;
    case NODE_STRING: return leading_float(ztext(node));
    default: return 0.0;
  }
}

std::string NodeValueString(const ReloadNode* node) {
  if (!node) return {};
  switch (node->type) {
    case NODE_NULL: return {};
    case NODE_INTEGER: return std::to_string(node->integer);
    case NODE_FLOAT: return format_float(node->number);
    // Uses the stored length, so bytes after an embedded zero are kept; the numeric getters stop
    // at that zero.
    case NODE_STRING: return std::string(node->str, static_cast<std::size_t>(node->str_len));
    default: return "Unknown value: " + std::to_string(node->type);
  }
}

// This is the node's own buffer, not a copy: setting a new value or resizing the string can leave
// the pointer stale.
char* NodeZString(const ReloadNode* node) { return node && node->type == NODE_STRING ? node->str : nullptr; }

int NodeZStringSize(const ReloadNode* node) { return node && node->type == NODE_STRING ? node->str_len : 0; }

// Like the other setters, it replaces the value only; name and children stay.
void SetNodeNull(ReloadNode* node) {
  if (!node) return;
  note_change(node->doc);
  release_value(node);
  node->type = NODE_NULL;
  node->integer = 0;
}

void SetNodeInteger(ReloadNode* node, std::int64_t value) {
  if (!node) return;
  note_change(node->doc);
  release_value(node);
  node->type = NODE_INTEGER;
  node->integer = value;
}

void SetNodeFloat(ReloadNode* node, double value) {
  if (!node) return;
  note_change(node->doc);
  release_value(node);
  node->type = NODE_FLOAT;
  node->number = value;
}

// Stores exactly length bytes, zeros included, and treats a negative length as 0. bytes needs no
// terminator.
void SetNodeZString(ReloadNode* node, const char* bytes, int length) {
  if (!node) return;
  note_change(node->doc);
  if (length < 0) length = 0;
  // Copied before the old value goes: bytes may be that value.
  auto* buffer = static_cast<char*>(node->doc->arena.alloc(static_cast<std::size_t>(length) + 1));
  // No terminator is written here: the code counts on arena.alloc handing out zeroed memory.
  if (buffer && bytes && length > 0) std::memcpy(buffer, bytes, static_cast<std::size_t>(length));
  release_value(node);
  if (!buffer) {
    // Out of memory: the node is left without a value rather than with a
    // buffer shorter than its length.
    node->type = NODE_NULL;
    node->integer = 0;
    return;
  }
  node->type = NODE_STRING;
  node->str = buffer;
  node->str_len = length;
}

void SetNodeString(ReloadNode* node, std::string_view text) {
  // Longer text is cut so that the length, and the length plus terminator, still fit an int.
  if (text.size() > static_cast<std::size_t>(INT32_MAX - 1)) text = text.substr(0, INT32_MAX - 1);
  SetNodeZString(node, text.data(), static_cast<int>(text.size()));
}

// The result is a string of length 0, not a null node: NodeZString then returns a buffer rather
// than null.
void SetNodeEmptyString(ReloadNode* node) { SetNodeZString(node, nullptr, 0); }

// Works only on a node that already holds a string. A null return means the node's fields were not
// touched.
char* ResizeNodeZString(ReloadNode* node, int length) {
  if (!node || node->type != NODE_STRING || length < 0 || length == INT32_MAX) return nullptr;
  std::size_t old_size = static_cast<std::size_t>(node->str_len) + 1;
  std::size_t new_size = static_cast<std::size_t>(length) + 1;
  auto* buffer = static_cast<char*>(node->doc->arena.resize(node->str, old_size, new_size));
  // Leaves before note_change, so a failed resize doesn't count as a change.
  if (!buffer) return nullptr;
  note_change(node->doc);
  // Growing zero-fills the new bytes; shrinking needs a new terminator.
  buffer[length] = 0;
  node->str = buffer;
  node->str_len = length;
  return buffer;
}

// The default stands in for a missing child only. A child that exists without a value gives 0.
std::int64_t ChildInteger(ReloadNode* parent, std::string_view name, std::int64_t default_value) {
  ReloadNode* child = ChildByName(parent, name);
  return child ? NodeInteger(child) : default_value;
}

double ChildFloat(ReloadNode* parent, std::string_view name, double default_value) {
  ReloadNode* child = ChildByName(parent, name);
  return child ? NodeFloat(child) : default_value;
}

// A child without a value gives an empty string here, not the default.
std::string ChildString(ReloadNode* parent, std::string_view name, const std::string& default_value) {
  ReloadNode* child = ChildByName(parent, name);
  return child ? NodeValueString(child) : default_value;
}

// Goes through NodeInteger: "1" is true, but the text "true" has no digits and is false, and a
// float of 0.4 rounds to 0 and is false.
bool ChildBool(ReloadNode* parent, std::string_view name, bool default_value) {
  ReloadNode* child = ChildByName(parent, name);
  return child ? NodeInteger(child) != 0 : default_value;
}

}  // namespace RELOAD
