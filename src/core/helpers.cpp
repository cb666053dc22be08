/*
 * Collects independent helpers for formatting and normalising text, describing system errors,
 * filling small records and opening a document on the desktop. They do not build on one another,
 * and the only state kept between calls is the static buffer in win_error_string.
 */
#include "core/helpers.h"

#include <cerrno>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/messages.h"
#include "core/strings.h"
#include "os/files.h"

std::string format_to_string(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy. A format that fails
  // or yields nothing leaves the result empty.
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (length > 0) {
    out.resize(static_cast<std::size_t>(length));
    // The buffer holds length + 1 bytes: std::string keeps room for the 0.
    std::vsnprintf(out.data(), out.size() + 1, format, again);
  }
  va_end(again);
  return out;
}

// Works in place: out never gets ahead of i, so no unread byte is overwritten. "a\r\n\rb" becomes
// "a\n\nb".
void crlf_to_lf(std::string& text) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\r') {
      text[out++] = '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') i++;
    } else {
      text[out++] = text[i];
    }
  }
  text.resize(out);
}

const char* win_error_string(int code) {
  static char buffer[256];
  // errno is read before any library call that could change it.
  if (code == -1) code = errno;
  // strerror would invent "Unknown error N"; the description lookup tells
  // when the system has no text at all.
  const char* text = strerrordesc_np(code);
  if (!text) {
    // Code 9999, for example, gives "error 0x270f; FormatMessage failed: error 0x16", as EINVAL is
    // 22 on Linux.
    std::snprintf(buffer, sizeof buffer, "error 0x%x; FormatMessage failed: error 0x%lx",
                  static_cast<unsigned>(code), static_cast<unsigned long>(EINVAL));
    return buffer;
  }
  // Texts longer than 255 bytes are cut to fit the buffer.
  std::snprintf(buffer, sizeof buffer, "%s", text);
  std::size_t n = std::strlen(buffer);
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n')) buffer[--n] = '\0';
  return buffer;
}

std::string errno_text() { return std::strerror(errno); }

// Comparisons with NaN are false, so the range test rejects it without a separate check.
bool is_finite_float(float v) { return v >= -FLT_MAX && v <= FLT_MAX; }

std::string same_text(const std::string& text) { return text; }

double constant_18_3() { return 18.3; }

bool running_on_ouya() { return false; }

void init_counted_record(CountedRecord& record, std::intptr_t value) {
  record.fill(0);
  record[2] = value;
}

// wide and high are stored as given, even when the grid gets no cells, so pixels.size() is the
// measure of what can be indexed. The sizes are widened before multiplying because a product such
// as 65536 x 65536 does not fit 32 bits.
void resize_byte_grid(ByteGrid& grid, std::int32_t wide, std::int32_t high, std::int32_t value) {
  grid.pixels.clear();
  grid.wide = wide;
  grid.high = high;
  // A negative size would ask for an absurd allocation; it gets no cells.
  if (wide > 0 && high > 0)
    grid.pixels.assign(static_cast<std::size_t>(wide) * static_cast<std::size_t>(high), 0);
  grid.value = value;
}

// With word 1010 and mask 0110 in binary, on gives 1110 and off gives 1000; bits outside the mask
// stay.
void set_or_clear_bits(std::int32_t& word, std::int32_t mask, bool on) {
  if (on)
    word |= mask;
  else
    word &= ~mask;
}

std::string capitalise_first(const std::string& text) {
  std::string out = ascii_lowercase(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

void set_named_value_record(NamedValue& record, std::int32_t number, const std::string& text,
                            std::int32_t value) {
  record.number = number;
  record.text = text;
  record.value = value;
}

void init_named_value_record(NamedValue& record) { record = NamedValue{}; }

// An empty text from open_document means success, so this returns true when the document did open
// and notifies only otherwise.
bool report_cant_open(const std::string& path) {
  std::string error = open_document(path);
  if (error.empty()) return true;
  debug_and_notify("Couldn't open " + path + ": " + error);
  return false;
}
