/*
 * Keeps the record sizes and fix bits of the game in play in two caches, and gives the byte-level
 * reads and writes that record loaders build on. GETBINSIZE and GETFIXBIT fill their cache from
 * the working folder on first use; the setters go to the file first, after which SETBINSIZE
 * patches its cache entry and setfixbit drops its whole cache. The caches belong to one working
 * folder, so they must be cleared when the folder changes. The remaining functions hold no state
 * of their own and work on an open file number, a path or a byte vector.
 */
#include "gamedata/recordfiles.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/filelayer.h"
#include "core/messages.h"
#include "gamedata/session.h"

namespace {

// Bytes, indexed by BinsizeKind. binSTF, for example, is 84 bytes, so its words run from 0 to 41.
constexpr std::int32_t kCurBinsize[kBinsizeKinds] = {616, 84, 32, 34, 760, 56, 68, 126, 422, 38, 858, 744, 480};
// A 0 here means GETBINSIZE answers 0 for that kind when binsize.bin does not reach it.
constexpr std::int32_t kLegacyBinsize[kBinsizeKinds] = {0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200};

// Meaningful only while g_binsize_loaded is true.
std::int32_t g_binsize[kBinsizeKinds];
bool g_binsize_loaded = false;

// The whole of fixbits.bin and one spare zero byte.
std::vector<std::uint8_t> g_fixbits{0};
// Clearing this flag alone leaves the old bytes in g_fixbits until the next GETFIXBIT reads the
// file again.
bool g_fixbits_loaded = false;

bool known_kind(std::int32_t kind) { return kind >= 0 && kind < kBinsizeKinds; }

}  // namespace

std::int32_t curbinsize(std::int32_t kind) { return known_kind(kind) ? kCurBinsize[kind] : 0; }
std::int32_t legacy_binsize(std::int32_t kind) { return known_kind(kind) ? kLegacyBinsize[kind] : 0; }

// The legacy sizes go in first, so a missing or short file leaves them for the kinds it does not
// cover. A 20-byte file sets kinds 0-9, while 10, 11 and 12 keep 636, 320 and 200. The loaded flag
// is set before the open, so a missing file is not tried again on every request.
void read_binsize_file() {
  for (std::int32_t k = 0; k < kBinsizeKinds; k++) g_binsize[k] = kLegacyBinsize[k];
  g_binsize_loaded = true;
  int fnum = 0;
  if (OPENFILE(workingdir_file("binsize.bin"), FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  std::int64_t words = std::min<std::int64_t>(file_length(fnum) / 2, kBinsizeKinds);
  std::uint8_t bytes[2 * kBinsizeKinds] = {};
  std::size_t got = file_read(fnum, bytes, std::size_t(words) * 2);
  // Stops at the first word that was not read in full, which then keeps its legacy size. Words are
  // signed, low byte first.
  for (std::int64_t k = 0; k < words && std::size_t(2 * k + 2) <= got; k++)
    g_binsize[k] = std::int16_t(bytes[2 * k] | bytes[2 * k + 1] << 8);
}

std::int32_t GETBINSIZE(std::int32_t kind) {
  if (!known_kind(kind)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "GETBINSIZE: Request for unknown binsize entry " + std::to_string(kind));
    return 0;
  }
  if (!g_binsize_loaded) read_binsize_file();
  return g_binsize[kind];
}

// The cache entry changes only after the file could be opened. If the cache was not loaded yet,
// the next GETBINSIZE replaces the entry with the same word read back from the file.
void SETBINSIZE(std::int32_t kind, std::int32_t size) {
  if (!known_kind(kind)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SETBINSIZE: Unknown binsize entry " + std::to_string(kind));
    return;
  }
  int fnum = 0;
  if (OPENFILE(workingdir_file("binsize.bin"), FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) {
    showerror_at_caller("Failed to write binsize.bin(" + std::to_string(kind) +
                            "), this will definitely cause data corruption!!",
                        false, false);
    return;
  }
  // Positions count from 1, so kind 4 goes to position 9, the bytes at offsets 8 and 9.
  write_short_at(fnum, 2 * kind + 1, size);
  file_close(fnum);
  g_binsize[kind] = size;
}

// Takes the larger of the two sizes, so a loader may use every word it knows even when the game's
// records are shorter. For binSTF with a game size of 64 bytes this is 84 / 2 - 1 = 41; with 100
// bytes it is 49.
std::int32_t record_last_word(std::int32_t kind) {
  return std::max(curbinsize(kind), GETBINSIZE(kind)) / 2 - 1;
}

void clear_binsize_cache() { g_binsize_loaded = false; }

// The buffer is one byte longer than the file, which is how fixbits_file_length tells the length:
// a 4-byte file gives 5 entries, a missing one gives 1 and so length 0.
void read_fixbits_file() {
  g_fixbits_loaded = true;
  g_fixbits.assign(1, 0);
  int fnum = 0;
  if (OPENFILE(workingdir_file("fixbits.bin"), FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  std::int64_t length = file_length(fnum);
  g_fixbits.assign(std::size_t(length) + 1, 0);
  std::size_t got = file_read(fnum, g_fixbits.data(), std::size_t(length));
  // The bytes that could not be read stay 0, so their bits count as clear.
  if (std::int64_t(got) < length) {
    showerror_at_caller("Couldn't read fixbits! Data will load corrupted", false, false);
  }
}

std::int64_t fixbits_file_length() { return std::int64_t(g_fixbits.size()) - 1; }

// Bits count from the lowest bit of the first byte: bit 10 is bit 2 of byte 1. A bit beyond the
// end of the file is false without an error; only a negative number is reported.
bool GETFIXBIT(std::int32_t bit) {
  if (bit < 0) {
    debug_at_errlvl(ErrorLevel::BugScreen, "GETFIXBIT: Bad fixbit " + std::to_string(bit));
    return false;
  }
  if (!g_fixbits_loaded) read_fixbits_file();
  if (bit >= 8 * fixbits_file_length()) return false;
  return (g_fixbits[std::size_t(bit / 8)] >> (bit % 8) & 1) != 0;
}

void setfixbit(std::int32_t bit, std::int32_t value) {
  if (bit < 0 || bit > sizefixbits) {
    showerror_at_caller("setfixbit(" + std::to_string(bit) + "): sizefixbits wrong!", true, false);
    return;
  }
  std::string path = workingdir_file("fixbits.bin");
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) {
    showerror_at_caller("Impossible to upgrade game: Could not write " + path, true, false);
    return;
  }
  // Bit 10 needs a file of 2 bytes. Growing it first gives the read below a zero byte to start
  // from and leaves all bits in between clear.
  extend_file_to(fnum, bit / 8 + 1);
  std::uint8_t byte = 0;
  file_seek(fnum, bit / 8);
  file_read(fnum, &byte, 1);
  std::uint8_t mask = std::uint8_t(1u << (bit % 8));
  byte = value ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
  // The read moved the position past the byte, so it has to be set again before writing.
  file_seek(fnum, bit / 8);
  file_write(fnum, &byte, 1);
  file_close(fnum);
  // The file may have grown, so the cache is read anew instead of being patched.
  g_fixbits_loaded = false;
}

void clear_fixbits_cache() { g_fixbits_loaded = false; }

// Position 1 reads the bytes at offsets 0 and 1. With -1 there is no seek, so successive calls
// walk through the file. A lone last byte gives 0, not half a word.
std::int16_t read_short_at(int fnum, std::int64_t position) {
  if (position < -1 || position == 0) return 0;
  if (position > 0) file_seek(fnum, position - 1);
  std::uint8_t b[2] = {};
  if (file_read(fnum, b, 2) < 2) return 0;
  return std::int16_t(b[0] | b[1] << 8);
}

void write_short_at(int fnum, std::int64_t position, std::int32_t value) {
  if (position < -1 || position == 0) return;
  if (position > 0) {
    // Writing position 9 of a 4-byte file first fills offsets 4-7 with zeros, then the word goes
    // to 8 and 9.
    extend_file_to(fnum, position - 1);
    file_seek(fnum, position - 1);
  }
  std::uint8_t b[2] = {std::uint8_t(value), std::uint8_t(value >> 8)};
  file_write(fnum, b, 2);
}

void extend_file_to(int fnum, std::int64_t length) {
  std::int64_t have = file_length(fnum);
  if (have >= length) return;
  std::int64_t at = file_tell(fnum);
  file_seek(fnum, have);
  static constexpr std::uint8_t kZeros[512] = {};
  for (std::int64_t left = length - have; left > 0;) {
    std::size_t n = std::size_t(std::min<std::int64_t>(left, sizeof kZeros));
    // Without this exit a failing write would loop forever, since left would not shrink.
    if (file_write(fnum, kZeros, n) != 0) break;
    left -= std::int64_t(n);
  }
  file_seek(fnum, at);
}

std::vector<std::uint8_t> dump_form_bytes(std::span<const std::int32_t> array, std::int32_t byte_count) {
  // The header has two bytes for the length, so 0xFFFF is the most it can state.
  byte_count = std::clamp(byte_count, 0, 0xFFFF);
  std::vector<std::uint8_t> bytes = {0xFD, 0x99, 0x99, 0, 0, std::uint8_t(byte_count), std::uint8_t(byte_count >> 8)};
  // Byte i comes from element i / 2, low byte first: the elements 0x1234 and 5 with a count of 3
  // give 34 12 05 after the header.
  for (std::int32_t i = 0; i < byte_count; i++) {
    std::size_t element = std::size_t(i / 2);
    std::int32_t word = element < array.size() ? array[element] : 0;
    bytes.push_back(std::uint8_t(i % 2 == 0 ? word : word >> 8));
  }
  return bytes;
}

bool bsave_array(const std::string& file, std::span<const std::int32_t> array, std::int32_t byte_count) {
  std::vector<std::uint8_t> bytes = dump_form_bytes(array, byte_count);
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE | OR_ERROR, fnum) != 0) return false;
  bool written = file_write(fnum, bytes.data(), bytes.size()) == 0;
  // The close stands first so that the file is closed even after a failed write; a failing close
  // counts as failure too.
  return file_close(fnum) == 0 && written;
}

bool write_file_bytes(const std::string& file, std::span<const std::uint8_t> bytes) {
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE, fnum) != 0) return false;
  bool written = file_write(fnum, bytes.data(), bytes.size()) == 0;
  return file_close(fnum) == 0 && written;
}

// The buffer starts as zeros, so a failed seek or a short read needs no separate handling. Unlike
// read_short_at, a word cut off by the end of the file keeps its low byte.
std::vector<std::int16_t> read_words_at(int fnum, std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count * 2, 0);
  if (file_seek(fnum, offset)) file_read(fnum, bytes.data(), bytes.size());
  std::vector<std::int16_t> words(count);
  for (std::size_t i = 0; i < count; ++i)
    words[i] = std::int16_t(std::uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  return words;
}

void append_word(std::vector<std::uint8_t>& bytes, std::int32_t value) {
  bytes.push_back(std::uint8_t(value & 0xFF));
  bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
}

// Unlike the two clear functions, this also empties the fix bits, so fixbits_file_length gives 0
// again at once.
void reset_record_caches() {
  g_binsize_loaded = false;
  g_fixbits_loaded = false;
  g_fixbits.assign(1, 0);
}
