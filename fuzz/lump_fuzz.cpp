// The lump walker on arbitrary bytes. The first byte gives the length (0 to
// 7) of a lump mask taken from the bytes after it; the rest is the archive.
// Every lump the walk hands out must have a name that stays inside the
// target folder and a size no larger than the archive, its data must come
// from inside the archive, and the walk must end with "" or one of its
// faults.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/lumps.h"

namespace {

struct Seen {
  std::size_t archive_size = 0;
  std::int64_t extracted = 0;
};

int count_bytes(void* context, const void*, std::size_t count) {
  *static_cast<std::int64_t*>(context) += static_cast<std::int64_t>(count);
  return 0;
}

void check(bool ok) {
  if (!ok) std::abort();
}

bool extract(void* context, LumpSource& archive, const std::string& name, std::int32_t size) {
  auto* seen = static_cast<Seen*>(context);
  check(!name.empty() && name.size() <= 50 && name != "." && name != "..");
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    check(u >= 32 && c != '/' && c != '\\' && !(c >= 'A' && c <= 'Z'));
  }
  check(size >= 0 && size <= static_cast<std::int64_t>(seen->archive_size));
  // The data of a lump cut short ends with the archive.
  std::int64_t copied = 0;
  std::int64_t returned = copy_lump_data(archive, size, count_bytes, &copied);
  check(returned == copied && copied <= size);
  seen->extracted += copied;
  check(seen->extracted <= static_cast<std::int64_t>(seen->archive_size));
  return true;
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t mask_length = std::min<std::size_t>(data[0] & 7, size - 1);
  std::string mask(reinterpret_cast<const char*>(data + 1), mask_length);
  std::size_t start = 1 + mask_length;
  LumpBytes bytes{data + start, size - start};
  LumpSource source = memory_lump_source(bytes);
  Seen seen;
  seen.archive_size = bytes.size;
  std::string fault = walk_lumps(source, mask, false, extract, &seen);
  check(fault.empty() || starts_with(fault, "lump name length not in range 1--50: '") ||
        starts_with(fault, "unallowable lump name '") || starts_with(fault, "bad lump size "));
  lumpname_matches(mask, mask);
  return 0;
}
