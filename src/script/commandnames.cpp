/*
 * Turns a command id into a printable name for display. A lookup tries a shared string cache, then
 * takes the built-in name or cmd followed by the id, and lets a name found in commands.bin replace
 * that. The file is opened and parsed again on each cache miss. The cache is built on the first
 * lookup and again after a reset, and slot 0 carries the script archive key it was built under.
 */
#include "script/commandnames.h"

#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/strings.h"
#include "script/scriptdata.h"

namespace {

constexpr std::size_t kNameCacheSlots = 32;
constexpr std::int32_t kMaxCompilerName = 50;

std::vector<StringCacheEntry>& name_cache() {
  static std::vector<StringCacheEntry> cache;
  return cache;
}

// Reads a little-endian signed word, so the bytes FF FF give -1; value is untouched on failure.
bool read_int16(int fnum, std::int64_t at, std::int32_t& value) {
  unsigned char b[2];
  if (at < 0 || !file_seek(fnum, at) || file_read(fnum, b, 2) != 2) return false;
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8)));
  return true;
}

// The name commands.bin gives id, or "" when it gives none.
std::string compiler_name(std::int32_t id) {
  int fnum = 0;
  if (OPENFILE(tmpdir_path() + "commands.bin", FOR_BINARY | ACCESS_READ, fnum) != 0) return std::string();
  OpenedFile file(fnum);
  std::int32_t table = 0, version = 0, count = 0, record = 0, length = 0;
  if (!read_int16(fnum, 0, table) || !read_int16(fnum, 2, version) || !read_int16(fnum, 4, count)) return std::string();
  // The count is signed too, so a negative one turns down every id.
  if (id < 0 || id >= count || version > 0) return std::string();
  // Table entries take two bytes: with the table at 6, id 3 is read at 12. A zero offset means no
  // name.
  if (!read_int16(fnum, table + 2 * static_cast<std::int64_t>(id), record) || record == 0) return std::string();
  // 26 words: the length and 50 bytes.
  unsigned char words[52] = {};
  if (!file_seek(fnum, record + 2)) return std::string();
  auto got = static_cast<std::int32_t>(file_read(fnum, words, sizeof words));
  if (got < 2) return std::string();
  length = static_cast<std::int16_t>(static_cast<std::uint16_t>(words[0] | (words[1] << 8)));
  // Clamped while still signed, since a negative length would become huge as a size_t.
  length = length < 0 ? 0 : length > kMaxCompilerName ? kMaxCompilerName : length;
  // A name cut short by the end of the file keeps the bytes there are.
  if (length > got - 2) length = got - 2;
  return std::string(reinterpret_cast<const char*>(words + 2), static_cast<std::size_t>(length));
}

}  // namespace

std::string command_name(std::int32_t id) {
  auto& cache = name_cache();
  if (cache.empty()) {
    cache.assign(kNameCacheSlots + 1, StringCacheEntry{string_cache_free_key, std::string()});
    cache[0] = StringCacheEntry{0, script_archive_key()};
  }
  std::string name = string_cache_get(cache, id, script_archive_key());
  if (!name.empty()) return name;
  name = builtin_command_name(id);
  if (name.empty()) name = "cmd" + std::to_string(id);
  std::string from_file = compiler_name(id);
  // An empty name from the file would leave the command nameless.
  if (!from_file.empty()) name = from_file;
  string_cache_add(cache, id, name);
  return name;
}

void reset_command_names() { name_cache().clear(); }
