// The writes of one upgrade step: see upgrade_steps.h.
#include <algorithm>
#include <map>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "gamedata/upgrade.h"
#include "gamedata/upgrade_steps.h"
#include "storage/reload.h"

namespace upgrade_detail {
namespace {

struct Pending {
  Bytes bytes;
  bool existed = false;
  bool changed = false;
  bool resized = false;
  bool removed = false;
  RELOAD::DocPtr document;  // written in place of bytes
};

// Keyed by path; the order of first change decides the order of renames.
std::map<std::string, Pending> g_seen;
std::vector<std::string> g_changed_order;
std::vector<std::int32_t> g_gen_on_disk;
bool g_reld_changed = false;
bool g_failed = false;

Bytes read_whole(const std::string& path, bool& existed) {
  Bytes bytes;
  int fnum = 0;
  existed = real_isfile(path) && OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == 0;
  if (!existed) return bytes;
  OpenedFile held(fnum);
  bytes.resize(std::size_t(std::max<std::int64_t>(0, file_length(fnum))));
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  return bytes;
}

Pending& seen(const std::string& path) {
  auto it = g_seen.find(path);
  if (it != g_seen.end()) return it->second;
  Pending p;
  p.bytes = read_whole(path, p.existed);
  return g_seen.emplace(path, std::move(p)).first->second;
}

void note_change(const std::string& path, Pending& p) {
  if (!p.changed) g_changed_order.push_back(path);
  p.changed = true;
}

// A lump the upgrade may replace, rename or delete: a plain name directly
// in the working folder, never a path that leaves it.
bool inside_working_folder(const std::string& path) {
  const std::string& folder = game_session().working_folder;
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/')
    return false;
  std::string name = path.substr(folder.size() + 1);
  return name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool write_temporary(const std::string& temporary, const Bytes& bytes) {
  int fnum = 0;
  if (OPENFILE(temporary, FOR_BINARY | ACCESS_WRITE, fnum) != 0) return false;
  bool ok = bytes.empty() || file_write(fnum, bytes.data(), bytes.size()) == 0;
  ok = file_sync(fnum) && ok;
  return file_close(fnum) == 0 && ok;
}

bool fail(const std::string& path) {
  g_failed = true;
  fatal_error("Impossible to upgrade game: Could not write " + path);
  return false;
}

Bytes gen_image() {
  std::vector<std::int32_t> words(gen().items().begin(), gen().items().begin() + kGenWords);
  return dump_form(words, 2 * kGenWords);
}

bool gen_changed() {
  for (std::int32_t i = 0; i < kGenWords; i++)
    if ((gen()[i] & 0xFFFF) != (g_gen_on_disk[std::size_t(i)] & 0xFFFF)) return true;
  return false;
}

void forget_step() {
  g_seen.clear();
  g_changed_order.clear();
  g_reld_changed = false;
}

struct Write {
  std::string path;
  std::string temporary;
};

bool commit(bool force_gen) {
  if (g_failed) {
    forget_step();
    return false;
  }
  bool write_gen = force_gen || gen_changed();
  if (write_gen) put_lump(game_lump("gen"), gen_image());
  // Data, then .gen, then the marks.
  std::vector<std::string> order;
  std::string gen_path = game_lump("gen");
  std::string fix_path = workingdir_file("fixbits.bin"), bin_path = workingdir_file("binsize.bin");
  for (const std::string& path : g_changed_order)
    if (path != gen_path && path != fix_path && path != bin_path) order.push_back(path);
  for (const std::string& path : {gen_path, fix_path, bin_path})
    if (std::find(g_changed_order.begin(), g_changed_order.end(), path) != g_changed_order.end())
      order.push_back(path);

  std::vector<Write> written;
  auto undo = [&written]() {
    for (const Write& w : written) delete_file_if_present(w.temporary);
  };
  std::string reld_temporary = workingdir_file("general.reld") + ".tmp";
  std::size_t marks_from = order.size();
  for (std::size_t i = 0; i < order.size(); i++) {
    const std::string& path = order[i];
    if (i < marks_from && (path == gen_path || path == fix_path || path == bin_path)) marks_from = i;
    Pending& p = g_seen[path];
    if (!inside_working_folder(path)) {
      undo();
      forget_step();
      return fail(path);
    }
    if (p.removed) continue;
    Write w{path, path + (p.resized ? ".resize.tmp" : ".tmp")};
    if (!(p.document ? SerializeBin(w.temporary, p.document.get()) : write_temporary(w.temporary, p.bytes))) {
      delete_file_if_present(w.temporary);
      undo();
      forget_step();
      return fail(path);
    }
    written.push_back(w);
  }
  // The document writes its own temporary and renames it to ours, which
  // joins the renames below.
  bool reld = g_reld_changed;
  if (reld && !SerializeBin(reld_temporary, general_reld_document())) {
    delete_file_if_present(reld_temporary);
    undo();
    forget_step();
    return fail(workingdir_file("general.reld"));
  }
  auto rename_one = [](const std::string& temporary, const std::string& path) {
    return renamefile(temporary, path) || fail(path);
  };
  bool ok = true;
  for (std::size_t i = 0; i < order.size() && ok; i++) {
    const std::string& path = order[i];
    if (i == marks_from && reld) {
      ok = rename_one(reld_temporary, workingdir_file("general.reld"));
      reld = false;
      if (!ok) break;
    }
    Pending& p = g_seen[path];
    if (p.removed) {
      if (p.existed && !delete_file(path)) ok = fail(path);
      continue;
    }
    auto it = std::find_if(written.begin(), written.end(), [&path](const Write& w) { return w.path == path; });
    ok = rename_one(it->temporary, path);
  }
  if (ok && reld) ok = rename_one(reld_temporary, workingdir_file("general.reld"));
  if (!ok) {
    // The temporaries not renamed yet; the renamed ones are gone already.
    undo();
    delete_file_if_present(reld_temporary);
  }
  if (write_gen && ok) g_gen_on_disk.assign(gen().items().begin(), gen().items().begin() + kGenWords);
  forget_step();
  clear_fixbits_cache();
  clear_binsize_cache();
  return ok;
}

}  // namespace

const Bytes& lump_bytes(const std::string& path, bool* existed) {
  Pending& p = seen(path);
  if (existed) *existed = p.removed ? false : (p.existed || p.changed);
  return p.bytes;
}

bool lump_exists(const std::string& path) {
  bool existed = false;
  lump_bytes(path, &existed);
  return existed;
}

void put_lump(const std::string& path, Bytes bytes, bool resized) {
  Pending& p = seen(path);
  p.bytes = std::move(bytes);
  p.document.reset();
  p.removed = false;
  p.resized = p.resized || resized;
  note_change(path, p);
}

void put_document(const std::string& path, RELOAD::DocPtr doc) {
  put_lump(path, {});
  g_seen[path].document = std::move(doc);
}

// A lump only deleted is never read.
void delete_lump(const std::string& path) {
  auto it = g_seen.find(path);
  if (it == g_seen.end()) {
    if (!real_isfile(path)) return;
    it = g_seen.emplace(path, Pending{}).first;
    it->second.existed = true;
  }
  Pending& p = it->second;
  if (!p.existed && !p.changed) return;
  p.removed = true;
  p.bytes.clear();
  p.document.reset();
  note_change(path, p);
}

void mark_fixbit(std::int32_t bit, bool value) {
  if (bit < 0 || bit > sizefixbits) return;
  std::string path = workingdir_file("fixbits.bin");
  Bytes bytes = lump_bytes(path);
  if (bytes.size() < std::size_t(bit / 8 + 1)) bytes.resize(std::size_t(bit / 8 + 1), 0);
  std::uint8_t mask = std::uint8_t(1u << (bit % 8));
  std::uint8_t& byte = bytes[std::size_t(bit / 8)];
  std::uint8_t before = byte;
  byte = value ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
  if (byte != before || !lump_exists(path)) put_lump(path, std::move(bytes));
}

void mark_binsize(std::int32_t kind, std::int32_t size) {
  if (kind < 0 || kind >= kBinsizeKinds) return;
  std::string path = workingdir_file("binsize.bin");
  Bytes bytes = lump_bytes(path);
  bool grows = bytes.size() < std::size_t(2 * kind + 2);
  if (!grows && word_at(bytes, kind) == (size & 0xFFFF)) return;
  set_word_at(bytes, kind, size);
  put_lump(path, std::move(bytes));
}

bool begin_fix_step(std::int32_t bit, const std::string& message) {
  if (GETFIXBIT(bit)) return false;
  if (!message.empty()) rpgfix(message);
  mark_fixbit(bit);
  return true;
}

void general_reld_changed() { g_reld_changed = true; }

bool commit_step() { return commit(false); }
bool commit_final_gen() { return commit(true); }
bool run_failed() { return g_failed; }

void stop_run() {
  g_failed = true;
  forget_step();
}

void begin_writes() {
  forget_step();
  g_failed = false;
  g_gen_on_disk.assign(gen().items().begin(), gen().items().begin() + kGenWords);
}

std::int32_t word_at(const Bytes& bytes, std::int64_t index) {
  if (index < 0) return 0;
  std::size_t at = std::size_t(2 * index);
  std::uint32_t lo = at < bytes.size() ? bytes[at] : 0, hi = at + 1 < bytes.size() ? bytes[at + 1] : 0;
  return std::int16_t(std::uint16_t(lo | hi << 8));
}

void set_word_at(Bytes& bytes, std::int64_t index, std::int32_t value) {
  if (index < 0) return;
  std::size_t at = std::size_t(2 * index);
  if (bytes.size() < at + 2) bytes.resize(at + 2, 0);
  bytes[at] = std::uint8_t(value & 0xFF);
  bytes[at + 1] = std::uint8_t((value >> 8) & 0xFF);
}

Bytes dump_form(const std::vector<std::int32_t>& words, std::int32_t byte_count) {
  return dump_form_bytes(words, byte_count);
}

std::vector<std::int32_t> dump_form_words(const Bytes& bytes) {
  std::vector<std::int32_t> words;
  for (std::size_t at = 7; at + 1 < bytes.size(); at += 2)
    words.push_back(std::int16_t(std::uint16_t(bytes[at] | bytes[at + 1] << 8)));
  return words;
}

}  // namespace upgrade_detail
