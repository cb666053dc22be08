// The lump walker, the size field and the lump mask. The routines that open
// archives and lump files through the file layer are in lumpfiles.cpp.
#include "storage/lumps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/messages.h"
#include "core/paths.h"

namespace {

// One buffer, whatever the lump's size. Each piece costs a read and a write
// system call, and at 16 KiB those calls alone made unlumping half as slow
// again as copying the same files; 64 KiB keeps them out of the way.
constexpr std::size_t kCopyPiece = 65536;
// Names are collected up to this many bytes; longer than 50 is a fault.
constexpr std::size_t kNameCollectLimit = 64;
constexpr std::size_t kNameMax = 50;

std::string ascii_lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A name the walker may write inside the target folder: no separator of
// either kind, no control byte, and not one of the names that mean a folder.
bool allowed_lump_name(const std::string& name) { return is_plain_filename(name) && name != "." && name != ".."; }

std::size_t memory_read(void* context, void* data, std::size_t count) {
  auto* m = static_cast<LumpBytes*>(context);
  std::size_t n = std::min(count, m->size - std::min(m->position, m->size));
  if (n) std::memcpy(data, m->data + m->position, n);
  m->position += n;
  return n;
}

bool memory_seek(void* context, std::int64_t position) {
  auto* m = static_cast<LumpBytes*>(context);
  if (position < 0 || static_cast<std::uint64_t>(position) > m->size) return false;
  m->position = static_cast<std::size_t>(position);
  return true;
}

// Reads the archive front to back, keeping the position itself. A read that
// comes back empty before the noted length (a file that shrank, a read
// error) ends the archive there, so nothing is read twice or looped on.
class Walker {
 public:
  explicit Walker(LumpSource& source) : src_(source), length_(std::max<std::int64_t>(source.length, 0)) {}

  bool more() const { return pos_ < length_; }
  std::int64_t position() const { return pos_; }

  bool next(std::uint8_t& byte) {
    if (!more() || src_.read(src_.context, &byte, 1) != 1) {
      length_ = pos_;
      return false;
    }
    ++pos_;
    return true;
  }

  // Up to count bytes; the number read.
  std::size_t take(std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count && next(out[got])) ++got;
    return got;
  }

  // Forward only: the walk never moves back.
  bool skip_to(std::int64_t position) {
    if (position < pos_ || position > length_) return false;
    if (!src_.seek(src_.context, position)) {
      length_ = pos_;
      return false;
    }
    pos_ = position;
    return true;
  }

 private:
  LumpSource& src_;
  std::int64_t length_;
  std::int64_t pos_ = 0;
};

std::string bad_size(std::int32_t size, std::int64_t length) {
  return "bad lump size " + std::to_string(size) + " exceeds source size " + std::to_string(length) +
         " (maybe the file is cut short)";
}

}  // namespace

LumpSource memory_lump_source(LumpBytes& bytes) {
  LumpSource s;
  s.context = &bytes;
  s.read = memory_read;
  s.seek = memory_seek;
  s.length = static_cast<std::int64_t>(bytes.size);
  return s;
}

std::int32_t lump_size_from_bytes(const std::uint8_t b[4]) {
  std::uint32_t v = (std::uint32_t{b[1]} << 24) | (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[3]} << 8) | b[2];
  return static_cast<std::int32_t>(v);
}

std::int64_t copy_lump_data(LumpSource& archive, std::int64_t size, LumpWrite write, void* write_context) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kCopyPiece]);
  if (!buffer) {
    debug_at_errlvl(ErrorLevel::DebugLine, "copy_lump_data: out of memory");
    return 0;
  }
  std::int64_t done = 0;
  while (done < size) {
    std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(kCopyPiece, size - done));
    std::size_t got = archive.read(archive.context, buffer.get(), want);
    if (got == 0) break;
    if (write(write_context, buffer.get(), got) != 0) break;
    done += static_cast<std::int64_t>(got);
  }
  return done;
}

std::string walk_lumps(LumpSource& archive, const std::string& mask, bool verbose, LumpExtract extract,
                       void* extract_context) {
  const std::string lower_mask = ascii_lower(mask);
  const bool exact_mask = !mask.empty() && mask.find_first_of("*?") == std::string::npos;
  const std::int64_t archive_length = std::max<std::int64_t>(archive.length, 0);
  Walker in(archive);
  std::uint8_t byte = 0;
  in.next(byte);
  while (in.more()) {
    // The byte in hand is never part of a name once the file has no more:
    // every name must have a size behind it.
    std::string name;
    while (in.more() && byte != 0 && name.size() < kNameCollectLimit) {
      name += static_cast<char>(byte);
      in.next(byte);
    }
    if (name.empty() || name.size() > kNameMax) {
      return "lump name length not in range 1--50: '" + name + "' @ " + std::to_string(in.position() + 1);
    }
    const std::string lower_name = ascii_lower(name);
    if (!allowed_lump_name(lower_name)) return "unallowable lump name '" + lower_name + "'";
    if (!in.more()) break;

    std::uint8_t size_bytes[4] = {0, 0, 0, 0};
    // A size field cut short by the end of the file is a name with no size
    // behind it: the archive ends there.
    if (in.take(size_bytes, 4) < 4) break;
    const std::int32_t size = lump_size_from_bytes(size_bytes);
    const std::int64_t data_position = in.position();
    // A negative size would move the walk backwards. A size that fits the
    // archive but not what is left of it is a lump cut short: its copy stops
    // at the end of the file, and so does the walk.
    if (size < 0 || size > archive_length) return bad_size(size, archive_length);

    if (verbose) {
      std::string line = "lump '" + name + "'\t at " + std::to_string(data_position + 1) + "\t len " +
                         std::to_string(size);
      if (lower_name != name) line += "\t (renamed to '" + lower_name + "')";
      std::printf("%s\n", line.c_str());
    }

    if (lumpname_matches(lower_name, lower_mask)) {
      if (extract) extract(extract_context, archive, lower_name, size);
      if (exact_mask) return "";
    }
    // After an extraction the source already stands here; after a skipped
    // or failed one this moves past the data.
    if (!in.skip_to(data_position + size)) break;
    in.next(byte);
  }
  return "";
}

bool lumpname_matches(const std::string& name, const std::string& mask) {
  if (mask.empty()) return true;
  const std::size_t n = name.size();
  const std::size_t m = mask.size();
  std::size_t i = 0;
  while (i < n && i < m && mask[i] != '*') {
    if (mask[i] != name[i] && mask[i] != '?') return false;
    ++i;
  }
  if (i >= m && i < n) return false;
  std::size_t j = i;
  std::size_t star_mask = 0;
  std::size_t star_name = 0;
  while (j < n) {
    if (i < m && mask[i] == '*') {
      ++i;
      if (i >= m) return true;
      ++j;
      star_mask = i;
      star_name = j;
    } else if (i < m && (mask[i] == '?' || mask[i] == name[j])) {
      ++i;
      ++j;
    } else {
      ++star_name;
      j = star_name;
      i = star_mask;
    }
  }
  while (i < m && mask[i] == '*') ++i;
  return i >= m;
}
