// Compiled script files: the archive, the header and code of one script,
// and the string table inside the code.
#include "script/scriptdata.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "core/debuglog.h"
#include "core/digest.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "gamedata/gamefolder.h"
#include "gamedata/session.h"
#include "script/fastcode.h"
#include "script/scripterr.h"
#include "script/scriptnames.h"
#include "storage/lumps.h"

namespace {

bool g_plotscr_3u = false;
std::string g_archive_key;

// Little-endian fields of the bytes read, zero past their end.
std::int32_t int16_at(const std::vector<unsigned char>& b, std::size_t at) {
  if (at + 2 > b.size()) return 0;
  // Going through a signed 16-bit value makes the bytes FF FF read as -1, not 65535.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}

std::int32_t int32_at(const std::vector<unsigned char>& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  std::uint32_t v = b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
  return static_cast<std::int32_t>(v);
}

std::int32_t clamp32(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

std::string sid(std::int32_t id) { return std::to_string(id); }

// Kinds whose nodes the interpreter descends into, reading their argument
// count and argument offsets.
bool has_arguments(std::int32_t kind) { return kind == 0 || kind == 2 || kind == 5 || kind == 6 || kind == 7 || kind > 8; }

// Every node the root reaches, and its argument offsets, lie inside the
// code, so the interpreter never indexes past it.
bool code_stays_inside(const ScriptData& s, std::int32_t& bad_node) {
  const std::int32_t* code = s.code.get();
  // Marks visited nodes, so a node shared by two parents is walked once and offsets that form a
  // loop still let the walk end.
  std::vector<bool> seen(static_cast<std::size_t>(s.size), false);
  std::vector<std::int32_t> todo{0};
  while (!todo.empty()) {
    std::int32_t at = todo.back();
    todo.pop_back();
    if (seen[static_cast<std::size_t>(at)]) continue;
    seen[static_cast<std::size_t>(at)] = true;
    // Set before the checks, so that after a failure it names the node that failed.
    bad_node = at;
    if (static_cast<std::int64_t>(at) + 3 > s.size) return false;
    if (!has_arguments(code[at])) continue;
    // For these kinds the third word is the argument count, and that many offsets from the start
    // of the code follow. A node at 10 with 2 arguments ends at 15, so it fails in code of 14
    // words.
    std::int32_t argc = code[at + 2];
    if (argc < 0 || static_cast<std::int64_t>(at) + 3 + argc > s.size) return false;
    for (std::int32_t i = 0; i < argc; ++i) {
      std::int32_t arg = code[at + 3 + i];
      // Must be checked before the push, because the offset later indexes both seen and code.
      if (arg < 0 || arg >= s.size) return false;
      todo.push_back(arg);
    }
  }
  return true;
}

}  // namespace

bool plotscr_version_3u_or_later(const std::string& version) {
  if (version.empty()) return false;
  // The NUL after a shorter text takes part in the comparison.
  const unsigned char limit[4] = {'3', 'U', ' ', 0};
  // The first differing byte decides. "4" passes and "3T" fails; "3U" without the space also
  // fails, its NUL being below the space, while "3U " matches to the end and passes.
  for (std::size_t i = 0; i < 4; ++i) {
    unsigned char c = i < version.size() ? static_cast<unsigned char>(version[i]) : 0;
    if (c != limit[i]) return c > limit[i];
    if (c == 0) break;
  }
  return true;
}

bool plotscr_3u_or_later() { return g_plotscr_3u; }
const std::string& script_archive_key() { return g_archive_key; }
void set_script_archive_key(const std::string& key) { g_archive_key = key; }

void load_compiled_scripts() {
  // Without an archive the header keeps its defaults, and the version logged and tested below is
  // the default one.
  QSPHeader header;
  std::string archive = game_lump("qsp");
  std::string found = find_path_anycase(archive, fileTypeFile);
  if (is_file(found)) {
    // The header is read from the unpacked "qs" lump, so unpacking has to come first.
    unlump(found, tmpdir_path(), false, false);
    load_qsp_header(tmpdir_path() + "qs", header);
  }
  // A plain line: it says what was loaded, and is no error of the game.
  log_message("plotscr.qsd version: " + header.plotscr_version);
  g_plotscr_3u = plotscr_version_3u_or_later(header.plotscr_version);
}

int open_script_file(std::int32_t id, bool report) {
  const std::string candidates[] = {
      tmpdir_path() + sid(id) + ".qsz",
      tmpdir_path() + sid(id) + ".qsx",
      game_session().working_folder + "/" + sid(id) + ".qsx",
  };
  // A negative id names a stale record in the cache, never a file.
  for (const std::string& name : candidates) {
    if (id < 0) break;
    std::string path = find_path_anycase(name, fileTypeFile);
    if (!is_file(path)) continue;
    int fnum = 0;
    // A file that exists but does not open is passed over, and the next candidate is tried.
    if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == 0) return fnum;
  }
  if (report)
    scripterr("script " + sid(id) + " " + scriptname(id) +
                  " does not exist. (Maybe it was renamed, and the script trigger needs to be updated?)",
              7);
  return 0;
}

std::unique_ptr<ScriptData> load_script_header(int fnum, std::int32_t id) {
  std::int64_t length = file_length(fnum);
  if (length <= 9) {
    scripterr("script " + sid(id) + " corrupt (too short: " + std::to_string(length) + " bytes)", 7);
    return nullptr;
  }
  std::vector<unsigned char> b(18);
  file_seek(fnum, 0);
  // Shrinks the buffer to the bytes really read; fields beyond them then read as 0 instead of
  // leftover data.
  b.resize(file_read(fnum, b.data(), b.size()));
  std::int32_t h = int16_at(b, 0);
  // The header's own length says which fields it has: each later field is read only if h reaches
  // past it, and the others keep the record's defaults.
  if (h <= 3) {
    scripterr("script " + sid(id) + " is corrupt (header length " + sid(h) + ")", 7);
    return nullptr;
  }
  std::unique_ptr<ScriptData> s(new (std::nothrow) ScriptData);
  if (!s) {
    scripterr("Could not allocate memory to load script", 7);
    return nullptr;
  }
  s->id = id;
  s->header_length = h;
  s->variables = clamp32(int16_at(b, 2), 0, kMaxScriptVariables);
  if (h >= 6) {
    s->arguments = clamp32(int16_at(b, 4), 0, s->variables);
  } else {
    s->arguments = kAnyArguments;
  }
  if (h >= 8) s->format_version = int16_at(b, 6);
  if (s->format_version > kMaxScriptFormat) {
    scripterr("script " + sid(id) + " is in an unsupported format", 7);
    return nullptr;
  }
  // Bytes per word in the file. Formats up to 0 store 16-bit words and later ones 32-bit words; in
  // memory both become 32-bit.
  std::int64_t word = s->format_version <= 0 ? 2 : 4;
  std::int64_t table_offset = 0;
  // From 12 bytes on the table offset is a 32-bit field; a header of exactly 10 bytes has a 16-bit
  // one in the same place.
  if (h >= 12) {
    table_offset = int32_at(b, 8);
    if (h >= 14) s->parent = int16_at(b, 12);
    if (h >= 16) {
      std::int32_t depth = int16_at(b, 14);
      if (depth > kMaxNestingDepth)
        scripterr("Corrupt or unsupported script data with nestdepth=" + sid(depth) + "; should be impossible", 8);
      // The frames a script reaches are bounded here once, so no start
      // copies more than the four enclosing frames there are.
      s->nesting_depth = clamp32(depth, 0, kMaxNestingDepth);
    }
    if (h >= 18) s->nonlocals = clamp32(int16_at(b, 16), 0, kMaxNestingDepth * kMaxScriptVariables);
  } else if (h == 10) {
    table_offset = int16_at(b, 8);
  }
  // Turns a byte offset in the file into a word index in the code. With an 18-byte header, 4-byte
  // words and an offset of 218, the table starts at word 50; a file of 418 bytes holds 100 words.
  std::int64_t table = table_offset != 0 ? (table_offset - h) / word : 0;
  std::int64_t size = (length - h) / word;
  if (size > INT32_MAX) size = INT32_MAX;
  s->size = static_cast<std::int32_t>(size < INT32_MIN ? INT32_MIN : size);
  // This also refuses a file that ends a word or more before its header does: size is then
  // negative, and no table index passes both tests.
  if (table < 0 || table > size) {
    scripterr("Script " + sid(id) + " corrupt; bad string table offset", 7);
    return nullptr;
  }
  s->string_table = static_cast<std::int32_t>(table);
  return s;
}

bool load_script_code(ScriptData& script, int fnum) {
  // Both forms go first, so a failure on the way leaves neither. The caller adds the words to the
  // cache totals after success.
  script.code.reset();
  script.fast.clear();
  script.file_digest = file_hash64(fnum);
  std::int32_t size = script.size < 0 ? 0 : script.size;
  // At least one word is allocated, even for an empty script.
  std::unique_ptr<std::int32_t[]> code(new (std::nothrow) std::int32_t[size > 0 ? size : 1]);
  if (!code) {
    scripterr("Could not allocate memory to load script", 7);
    return false;
  }
  std::memset(code.get(), 0, sizeof(std::int32_t) * static_cast<std::size_t>(size > 0 ? size : 1));
  // Seeks to the code explicitly, not relying on where the hashing above left the file position.
  file_seek(fnum, script.header_length);
  bool wide = script.format_version > 0;
  // Starts as zeros, so a short read gives zero words at the end; the two checks below then judge
  // the result.
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size) * (wide ? 4 : 2));
  std::size_t got = file_read(fnum, bytes.data(), bytes.size());
  for (std::int32_t i = 0; i < size; ++i) {
    std::size_t at = static_cast<std::size_t>(i) * (wide ? 4 : 2);
    code[i] = wide ? int32_at(bytes, at) : int16_at(bytes, at);
  }
  (void)got;
  script.code = std::move(code);
  std::int32_t bad_node = 0;
  const std::int32_t* c = script.code.get();
  if (!(size > 2 && c[0] == 2 && c[1] == 0 && c[2] >= 0)) {
    // Dropping the code makes every later start read and check the file
    // again, so the bad code never runs.
    script.code.reset();
    scripterr("Script " + sid(script.id < 0 ? -script.id : script.id) + " corrupt; does not start with do()", 7);
    return false;
  }
  if (!code_stays_inside(script, bad_node)) {
    script.code.reset();
    scripterr("Script " + sid(script.id < 0 ? -script.id : script.id) + " corrupt; node at " + sid(bad_node) +
                  " runs past the end of the code",
              7);
    return false;
  }
  // Built only from code that passed both checks.
  fastcode::build(script);
  return true;
}

ScriptData* load_script(std::int32_t id, bool with_code) {
  ScriptData* cached = cache_find_script(id);
  if (cached) {
    // A record may be cached with its header alone; the code is then read into that same record,
    // so pointers to it stay valid.
    if (!with_code || cached->code) return cached;
    int fnum = open_script_file(id, true);
    if (!fnum) return nullptr;
    OpenedFile file(fnum);
    if (!load_script_code(*cached, fnum)) return nullptr;
    // Counted once for each successful load, since a record that already has code returned above.
    cache_code_loaded(*cached);
    return cached;
  }
  int fnum = open_script_file(id, true);
  if (!fnum) return nullptr;
  OpenedFile file(fnum);
  std::unique_ptr<ScriptData> header = load_script_header(fnum, id);
  if (!header) return nullptr;
  // The cache owns the record from here on. If its code turns out bad, null is returned but the
  // header stays cached, and the next request with code reads the file again.
  ScriptData* s = cache_add_script(std::move(header));
  if (with_code) {
    if (!load_script_code(*s, fnum)) return nullptr;
    cache_code_loaded(*s);
  }
  return s;
}

std::string read_script_string(const ScriptData& script, std::int32_t offset) {
  std::int64_t w = static_cast<std::int64_t>(script.string_table) + offset;
  const char* bad = "script data corrupt: illegal string offset";
  // Word 0 is the root node: a table there is the header's "no strings".
  if (!script.code || script.string_table <= 0 || w < 0 || w >= script.size) {
    scripterr(bad, 7);
    return std::string();
  }
  std::int32_t length = script.code[w];
  // The text takes its length rounded up to whole words. With the table at 50 and offset 6, the
  // length is in word 56; a length of 5 needs words 57 and 58, so size must be at least 59.
  if (length < 0 || w + (static_cast<std::int64_t>(length) + 3) / 4 >= script.size) {
    scripterr(bad, 7);
    return std::string();
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  for (std::int32_t i = 0; i < length; ++i) {
    // Four characters to a word, lowest byte first: character 5 is the second byte of the second
    // text word.
    auto word = static_cast<std::uint32_t>(script.code[w + 1 + i / 4]);
    text[static_cast<std::size_t>(i)] = static_cast<char>((word >> (8 * (i % 4))) & 0xFF);
  }
  return text;
}

void reset_scriptdata_files() {
  g_plotscr_3u = false;
  g_archive_key.clear();
}
