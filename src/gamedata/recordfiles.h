// Record sizes and fix bits of a game (binsize.bin and fixbits.bin in the
// working folder, each cached on first use), 16-bit words at positions of
// open files, dumps of int arrays, and strings kept in int arrays: the
// helpers every record loader shares.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Lump kinds, the index into binsize.bin.
enum BinsizeKind : std::int32_t {
  binATTACK = 0, binSTF = 1, binSONGDATA = 2, binSFXDATA = 3, binMAP = 4, binMENUS = 5, binMENUITEM = 6,
  binUICOLORS = 7, binSAY = 8, binN = 9, binDT0 = 10, binDT1 = 11, binITM = 12,
};
constexpr std::int32_t kBinsizeKinds = 13;
// The highest fix bit this version knows.
constexpr std::int32_t sizefixbits = 30;

// The record size in bytes this version writes; 0 for an unknown kind.
std::int32_t curbinsize(std::int32_t kind);
inline std::int32_t default_binsize(std::int32_t kind) { return curbinsize(kind); }
// The size assumed when binsize.bin has no word for the kind.
std::int32_t legacy_binsize(std::int32_t kind);
// The game's record size in bytes of kind 0-12.
std::int32_t GETBINSIZE(std::int32_t kind);
// Writes one word of binsize.bin and the cache entry.
void SETBINSIZE(std::int32_t kind, std::int32_t size);
// The last word index of a record buffer that holds both the game's record
// and every field this version knows.
std::int32_t record_last_word(std::int32_t kind);
void clear_binsize_cache();
void read_binsize_file();

bool GETFIXBIT(std::int32_t bit);
// Sets or clears bit 0-30, creating fixbits.bin when missing.
void setfixbit(std::int32_t bit, std::int32_t value);
void clear_fixbits_cache();
void read_fixbits_file();
// The length of fixbits.bin as cached (0 before it was read or when
// missing).
std::int64_t fixbits_file_length();

// Positions count bytes from 1; -1 is the current position, another
// negative position reads or writes nothing (and reads 0). A read at or
// past the end gives 0.
std::int16_t read_short_at(int fnum, std::int64_t position);
void write_short_at(int fnum, std::int64_t position, std::int32_t value);
// Appends zero bytes up to length; the position is kept.
void extend_file_to(int fnum, std::int64_t length);
// The 7-byte dump form (0xFD, 0x9999, 0, length) with byte_count bytes of
// the elements' low words; elements past the array's end give 0. False when
// the file could not be written.
bool bsave_array(const std::string& file, std::span<const std::int32_t> array, std::int32_t byte_count);
// The bytes bsave_array writes.
std::vector<std::uint8_t> dump_form_bytes(std::span<const std::int32_t> array, std::int32_t byte_count);

// Creates or replaces a file with the bytes; false when not all written.
bool write_file_bytes(const std::string& file, std::span<const std::uint8_t> bytes);
// count little-endian 16-bit words from a byte offset (from 0) of an open
// file; words past its end read 0.
std::vector<std::int16_t> read_words_at(int fnum, std::int64_t offset, std::size_t count);
// The low 16 bits of value, little-endian.
void append_word(std::vector<std::uint8_t>& bytes, std::int32_t value);

// One character a word: the length at index, skip words, then the
// characters (values 0-255 only).
std::string int_array_string(std::span<const std::int32_t> array, std::int32_t index, std::int32_t max_length,
                             std::int32_t skip = 0);
// Two characters a word, the first in the low byte.
std::string int_array_packed_string(std::span<const std::int32_t> array, std::int32_t index,
                                    std::int32_t max_length);
void set_int_array_packed_string(const std::string& text, std::span<std::int32_t> array, std::int32_t index,
                                 std::int32_t max_length);
// Writes min(max_length, length) and then max_length character words at
// the current position.
void write_word_string(int fnum, std::int32_t max_length, const std::string& text);
// The one-character-a-word string of a record of a record file; "" for a
// negative record or a failed read.
std::string read_record_string(std::int32_t record, const std::string& file_name, std::int32_t record_bytes,
                               std::int32_t index, std::int32_t max_length, std::int32_t skip,
                               bool report_missing);

void reset_record_caches();
