#include "core/records.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/messages.h"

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

// Whole lumps kept for loadrecord_from_file, which the file layer's reopen
// would otherwise send to the system once a record. A copy is used again
// only while the file's identity is unchanged; it is taken only when the
// file was last changed well before the copy, so that any later change,
// even by another program, moves the change time past the one kept (the
// system stamps changes with a clock that can lag a few milliseconds).
constexpr std::int64_t kSettledNs = 100'000'000;
constexpr std::int64_t kMaxKeptLump = 4 << 20;
constexpr std::size_t kKeptLumps = 8;

using LumpBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct KeptLump {
  FileIdentity id;
  // Shared with the runs that use it, so a copy dropped here stays theirs.
  LumpBytes bytes;
  std::uint64_t last_use = 0;
};
std::array<KeptLump, kKeptLumps> g_kept;
std::uint64_t g_use_clock = 0;
RecordRun* g_innermost_run = nullptr;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The whole file as it is now, or null when it can't be kept.
LumpBytes kept_lump(int fnum) {
  FileIdentity id;
  if (!file_identity(fnum, id) || id.length > kMaxKeptLump) return nullptr;
  for (KeptLump& k : g_kept) {
    if (k.id.length >= 0 && k.id == id) {
      k.last_use = ++g_use_clock;
      return k.bytes;
    }
  }
  if (id.modified_ns > now_ns() - kSettledNs) return nullptr;
  KeptLump* slot = &g_kept[0];
  for (KeptLump& k : g_kept)
    if (k.last_use < slot->last_use) slot = &k;
  slot->id = FileIdentity{};
  std::vector<std::uint8_t> bytes;
  if (!file_seek(fnum, 0)) return nullptr;
  bytes.resize(static_cast<std::size_t>(id.length));
  if (read_fully(fnum, bytes.data(), bytes.size()) != bytes.size()) return nullptr;
  slot->bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  slot->id = id;
  slot->last_use = ++g_use_clock;
  return slot->bytes;
}

// The file a report names: a run's reads have no file number.
struct Where {
  int fnum = 0;
  const std::string* name = nullptr;
  std::string text() const { return name ? *name : openfile_name(fnum); }
};

// The checks and the conversion after n of the record's size * 2 bytes
// were read into data; the rest reads as 0.
bool finish_record(std::span<int> array, const std::uint8_t* data, std::size_t n, Where where, int size, int record,
                   bool expect_exists, bool partial_ok) {
  bool result = true;
  if (n != static_cast<std::size_t>(size) * 2) {
    result = n > 0 && partial_ok;
    if (expect_exists && !(partial_ok && n > 0)) {
      debug_at_errlvl(ErrorLevel::DebugLine, "loadrecord: record " + num(record) + " is " +
                                                 (n > 0 ? "partially " : "") + "off the end of " +
                                                 where.text());
      debug_at_errlvl(ErrorLevel::DebugLine,
                      " read " + num(static_cast<long long>(n)) + " instead of " + num(size * 2LL));
    }
  }
  std::size_t count = fitting(array.size(), size);
  std::size_t whole = std::min(count, n / 2);
  for (std::size_t i = 0; i < whole; ++i) array[i] = static_cast<std::int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  // A last odd byte is the low half of its word.
  if (whole < count && n % 2) array[whole++] = data[n - 1];
  std::fill(array.begin() + static_cast<std::ptrdiff_t>(whole), array.begin() + static_cast<std::ptrdiff_t>(count), 0);
  return result;
}

bool record_checks(std::span<int> array, Where where, int size, int record) {
  if (record < -1) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    "LOADRECORD: Tried to read record " + num(record) + " of " + where.text());
    return false;
  }
  if (size <= 0) return false;
  if (array.size() < static_cast<std::size_t>(size)) {
    debug_at_errlvl(ErrorLevel::BugScreen, "loadrecord: " + num(size) + " ints will not fit in " +
                                               num(static_cast<long long>(array.size())) + " element array, in " +
                                               where.text());
  }
  return true;
}

// Record 0 or later from a copy of the whole file; the bytes it took are
// added to end.
bool record_from_copy(std::span<int> array, const std::vector<std::uint8_t>& lump, Where where, int size, int record,
                      bool expect_exists, bool partial_ok, std::int64_t& end) {
  if (!record_checks(array, where, size, record)) return false;
  std::int64_t offset = record_offset(record, size);
  std::size_t n = 0;
  if (offset < static_cast<std::int64_t>(lump.size()))
    n = std::min(static_cast<std::size_t>(size) * 2, lump.size() - static_cast<std::size_t>(offset));
  end = offset + static_cast<std::int64_t>(n);
  return finish_record(array, lump.data() + (n ? offset : 0), n, where, size, record, expect_exists, partial_ok);
}

}  // namespace

void forget_kept_lumps() {
  for (KeptLump& k : g_kept) k = KeptLump{};
}

RecordRun::RecordRun(const std::string& name) : name_(name), changes_(file_change_count()), outer_(g_innermost_run) {
  g_innermost_run = this;
  int fnum = 0;
  if (OPENFILE(name, FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile held(fnum, OpenedFile::Close::Lazily);
  copy_ = kept_lump(fnum);
}

RecordRun::~RecordRun() {
  RecordRun** link = &g_innermost_run;
  while (*link && *link != this) link = &(*link)->outer_;
  if (*link) *link = outer_;
}

bool loadrecord(std::span<int> array, int fnum, int size, int record, bool expect_exists, bool partial_ok) {
  if (!record_checks(array, Where{fnum}, size, record)) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) * 2, 0);
  std::size_t n = 0;
  // A failed seek must not read whatever record the file happens to be at.
  if (record == -1 || file_seek(fnum, record_offset(record, size))) n = read_fully(fnum, bytes.data(), bytes.size());
  return finish_record(array, bytes.data(), n, Where{fnum}, size, record, expect_exists, partial_ok);
}

bool loadrecord_from_file(std::span<int> array, const std::string& name, int size, int record, bool expect_exists,
                          bool partial_ok) {
  if (size <= 0) return false;
  std::int64_t end = 0;
  for (RecordRun* run = g_innermost_run; run && record >= 0; run = run->outer_) {
    if (run->name_ != name) continue;
    if (run->copy_ && run->changes_ != file_change_count()) run->copy_.reset();
    if (run->copy_) return record_from_copy(array, *run->copy_, Where{0, &name}, size, record, expect_exists, partial_ok, end);
    break;
  }
  int fnum = 0;
  if (OPENFILE(name, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    if (expect_exists)
      debug_at_errlvl(ErrorLevel::DebugLine, "File not found loading record " + num(record) + " from " + name);
    std::fill_n(array.begin(), fitting(array.size(), size), 0);
    return false;
  }
  OpenedFile held(fnum, OpenedFile::Close::Lazily);
  LumpBytes lump = record >= 0 ? kept_lump(fnum) : nullptr;
  if (!lump) return loadrecord(array, fnum, size, record, expect_exists, partial_ok);
  bool loaded = record_from_copy(array, *lump, Where{fnum}, size, record, expect_exists, partial_ok, end);
  // Where the file's own read would have left it.
  file_seek(fnum, end);
  return loaded;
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
