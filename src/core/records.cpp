#include "core/records.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/messages.h"
#include "core/fileio.h"
#include "core/filelayer.h"

namespace {

std::string num(long long v) { return std::to_string(v); }

std::size_t fitting(std::size_t have, int size) { return std::min(have, static_cast<std::size_t>(size)); }

std::int64_t record_offset(int record, int size) {
  return static_cast<std::int64_t>(record) * size * 2;
}

// Bytes actually read, up to count.
std::size_t read_fully(int fnum, std::uint8_t* data, std::size_t count) {
  std::size_t got = 0;
  while (got < count) {
    std::size_t n = file_read(fnum, data + got, count - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

}  // namespace

bool loadrecord(std::span<int> array, int fnum, int size, int record, bool expect_exists, bool partial_ok) {
  if (record < -1) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    "LOADRECORD: Tried to read record " + num(record) + " of " + openfile_name(fnum));
    return false;
  }
  if (size <= 0) return false;
  if (array.size() < static_cast<std::size_t>(size)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "loadrecord: " + num(size) + " ints will not fit in " +
                                               num(static_cast<long long>(array.size())) + " element array, in " +
                                               openfile_name(fnum));
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) * 2, 0);
  std::size_t n = 0;
  // A failed seek must not read whatever record the file happens to be at.
  if (record == -1 || file_seek(fnum, record_offset(record, size))) n = read_fully(fnum, bytes.data(), bytes.size());
  bool result = true;
  if (n != bytes.size()) {
    result = n > 0 && partial_ok;
    if (expect_exists && !(partial_ok && n > 0)) {
      debug_at_errlvl(ErrorLevel::DebugLine, "loadrecord: record " + num(record) + " is " +
                                                 (n > 0 ? "partially " : "") + "off the end of " +
                                                 openfile_name(fnum));
      debug_at_errlvl(ErrorLevel::DebugLine,
                      " read " + num(static_cast<long long>(n)) + " instead of " + num(size * 2LL));
    }
  }
  std::size_t count = fitting(array.size(), size);
  for (std::size_t i = 0; i < count; ++i)
    array[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return result;
}

bool loadrecord_from_file(std::span<int> array, const std::string& name, int size, int record, bool expect_exists,
                          bool partial_ok) {
  if (size <= 0) return false;
  int fnum = 0;
  if (OPENFILE(name, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    if (expect_exists)
      debug_at_errlvl(ErrorLevel::DebugLine, "File not found loading record " + num(record) + " from " + name);
    std::fill_n(array.begin(), fitting(array.size(), size), 0);
    return false;
  }
  OpenedFile held(fnum, OpenedFile::Close::Lazily);
  return loadrecord(array, fnum, size, record, expect_exists, partial_ok);
}

bool storerecord(std::span<const int> array, int fnum, int size, int record) {
  if (record < -1) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    "STORERECORD: Tried to write record " + num(record) + " of " + openfile_name(fnum));
    return false;
  }
  if (size <= 0) return true;
  if (array.size() < static_cast<std::size_t>(size)) {
    debug_at_errlvl(ErrorLevel::BugLine, "storerecord: array has only " + num(static_cast<long long>(array.size())) +
                                             " elements, record is " + num(size) + " ints");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) * 2, 0);
  std::size_t count = fitting(array.size(), size);
  for (std::size_t i = 0; i < count; ++i) {
    auto v = static_cast<std::uint16_t>(array[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  errno = 0;
  bool ok = record == -1 || file_seek(fnum, record_offset(record, size));
  if (ok) ok = file_write(fnum, bytes.data(), bytes.size()) == 0;
  if (!ok) {
    // The errno is kept only when the system gave one; a write the file
    // layer refused is reported there.
    int err = errno;
    std::string text = "storerecord: Could not write record " + num(record) + " of " + openfile_name(fnum);
    if (err) text += std::string(": ") + std::strerror(err);
    debug_at_errlvl(ErrorLevel::ErrorLine, text);
  }
  return ok;
}

bool storerecord_to_file(std::span<const int> array, const std::string& name, int size, int record) {
  int fnum = 0;
  if (OPENFILE(name, FOR_BINARY | ACCESS_READ_WRITE, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::DebugLine, "could not write record to " + name);
    return false;
  }
  bool ok = storerecord(array, fnum, size, record);
  if (lazyclose(fnum) != 0) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "storerecord_to_file: Could not close " + name);
    ok = false;
  }
  return ok;
}

bool compare_record_files(std::vector<int>& result, const std::string& file1, const std::string& file2, int size,
                          std::span<const int> mask) {
  result.assign(1, 0);
  // The record count divides by the record's length.
  if (size <= 0) return false;
  int f1 = 0, f2 = 0;
  if (OPENFILE(file1, FOR_BINARY | ACCESS_READ, f1) != 0) return false;
  OpenedFile held1(f1);
  if (OPENFILE(file2, FOR_BINARY | ACCESS_READ, f2) != 0) return false;
  OpenedFile held2(f2);
  const std::int64_t bytes = size * 2LL;
  std::int64_t count1 = file_length(f1) / bytes, count2 = file_length(f2) / bytes;
  result.assign(static_cast<std::size_t>(std::max(count1, count2)), 0);
  std::vector<int> a(size), b(size);
  for (std::size_t i = 0; i < result.size(); ++i) {
    auto rec = static_cast<std::int64_t>(i);
    if (rec >= count1) {
      result[i] = -2;
    } else if (rec >= count2) {
      result[i] = 2;
    } else {
      loadrecord(a, f1, size, static_cast<int>(i), true, false);
      loadrecord(b, f2, size, static_cast<int>(i), true, false);
      for (int j = 0; j < size; ++j) {
        bool compared = static_cast<std::size_t>(j) >= mask.size() || mask[j] != 0;
        if (compared && a[j] != b[j]) {
          result[i] = 1;
          break;
        }
      }
    }
  }
  return true;
}
