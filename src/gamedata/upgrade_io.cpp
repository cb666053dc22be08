// The writes of one upgrade step: see upgrade_steps.h.
#include <algorithm>
#include <charconv>
#include <map>

#include "core/debuglog.h"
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

// Gathers the lump changes of one upgrade step in memory and puts them on disk together. Reads go
// through a cache by path, so a later read in the step sees what an earlier put or delete left. A
// commit writes each changed lump to a temporary, lists the renames and deletes in a journal when
// there is more than one, and then carries them out; a journal found at the next start is finished
// first. begin_writes must run before the first commit_step, which compares gen() with the
// snapshot taken there. After a failed write, commits drop their changes until begin_writes runs
// again.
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
// The general words as last loaded or written; gen_changed indexes it, so it must hold kGenWords
// entries.
std::vector<std::int32_t> g_gen_on_disk;
// general.reld is edited as an open document and has no entry in g_seen, so a flag stands for its
// change.
bool g_reld_changed = false;
bool g_failed = false;
UpgradeCommitHook g_commit_hook = nullptr;

// Called after each rename or delete that succeeded, so the hook sees the folder in each state a
// cut could leave.
void after_commit_change() {
  if (g_commit_hook) g_commit_hook();
}

Bytes read_whole(const std::string& path, bool& existed) {
  Bytes bytes;
  int fnum = 0;
  existed = real_isfile(path) && OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) == 0;
  if (!existed) return bytes;
  OpenedFile held(fnum);
  bytes.resize(std::size_t(std::max<std::int64_t>(0, file_length(fnum))));
  // The second resize trims to the count really read, so a short read leaves no tail of zeros.
  bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  return bytes;
}

// Map nodes do not move, so the reference stays good while other paths are added; forget_step ends
// it.
Pending& seen(const std::string& path) {
  auto it = g_seen.find(path);
  if (it != g_seen.end()) return it->second;
  Pending p;
  p.bytes = read_whole(path, p.existed);
  return g_seen.emplace(path, std::move(p)).first->second;
}

// The flag is tested before it is set, so a path is queued once, at its first change.
void note_change(const std::string& path, Pending& p) {
  if (!p.changed) g_changed_order.push_back(path);
  p.changed = true;
}

// A name a journal line can hold: no separator, no blank, no line end.
bool plain_name(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
         name.find_first_of("/\\ \n\r\t") == std::string::npos && name.find('\0') == std::string::npos;
}

// A lump the upgrade may replace, rename or delete: a plain name directly
// in the working folder, never a path that leaves it.
bool inside_working_folder(const std::string& path) {
  const std::string& folder = game_session().working_folder;
  // With the folder "/g/work", "/g/work/a.gen" passes, but "/g/work2/a.gen" has a '2' where the
  // separator must be and is refused.
  if (folder.empty() || path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0 ||
      path[folder.size()] != '/')
    return false;
  return plain_name(path.substr(folder.size() + 1));
}

bool write_temporary(const std::string& temporary, const Bytes& bytes) {
  int fnum = 0;
  if (OPENFILE(temporary, FOR_BINARY | ACCESS_WRITE, fnum) != 0) return false;
  bool ok = bytes.empty() || file_write(fnum, bytes.data(), bytes.size()) == 0;
  // The sync stands first in the condition and the close follows without a test, so both happen
  // even after a failed write and the handle is not leaked.
  ok = file_sync(fnum) && ok;
  return file_close(fnum) == 0 && ok;
}

// Returns false so that a caller can pass the result straight on.
bool fail(const std::string& path) {
  g_failed = true;
  fatal_error("Impossible to upgrade game: Could not write " + path);
  return false;
}

Bytes gen_image() {
  std::vector<std::int32_t> words(gen().items().begin(), gen().items().begin() + kGenWords);
  return dump_form(words, 2 * kGenWords);
}

// Compares the low 16 bits, as the lump holds 16-bit words: -1 in memory and 65535 on disk count
// as equal.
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

// One line of a step's journal: a temporary renamed over its lump, or a
// lump deleted. Names are plain names in the working folder.
struct Change {
  bool remove = false;
  std::string temporary, lump;
};

constexpr char kJournal[] = "upgrade_commit.txt";
constexpr char kStartVersion[] = "upgrade_start_version.txt";
// Far above the journal of the largest step (a line per map's lump).
constexpr std::int64_t kJournalLimit = std::int64_t(16) << 20;

// Expects a path directly in the working folder; it cuts off the folder and one separator without
// a check.
std::string name_in_folder(const std::string& path) {
  return path.substr(game_session().working_folder.size() + 1);
}

// The changes a journal lists; false when it is not one the upgrade wrote.
bool parse_journal(const Bytes& bytes, std::vector<Change>& changes) {
  std::string text(bytes.begin(), bytes.end());
  // With a line end required at the very end, the find in the loop cannot miss, and a journal cut
  // in mid-line is refused.
  if (text.empty() || text.back() != '\n') return false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::size_t space = line.find(' ');
    std::string verb = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    Change c;
    if (verb == "delete") {
      c.remove = true;
      c.lump = rest;
    } else if (verb == "rename") {
      std::size_t second = rest.find(' ');
      if (second == std::string::npos) return false;
      c.temporary = rest.substr(0, second);
      c.lump = rest.substr(second + 1);
      // A temporary must be its lump's name plus a known suffix, as in "rename a.gen.tmp a.gen".
      // The check of the lump's name below then covers the temporary too.
      if (c.temporary != c.lump + ".tmp" && c.temporary != c.lump + ".resize.tmp") return false;
    } else {
      return false;
    }
    // A surplus word also fails here, since it leaves a blank in the name.
    if (!plain_name(c.lump)) return false;
    changes.push_back(c);
  }
  return true;
}

void delete_temporaries(const std::vector<Change>& changes) {
  for (const Change& c : changes)
    if (!c.remove) delete_file_if_present(workingdir_file(c.temporary));
}

// A change found done already (its temporary gone, its lump deleted) was
// made before a cut. Where one fails, the step's temporaries and its
// journal go.
bool make_changes(const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    std::string lump = workingdir_file(c.lump);
    bool done = false;
    if (c.remove) {
      if (!real_isfile(lump)) continue;
      done = delete_file(lump);
    } else {
      std::string temporary = workingdir_file(c.temporary);
      if (!real_isfile(temporary)) continue;
      done = renamefile(temporary, lump);
    }
    if (!done) {
      delete_temporaries(changes);
      delete_file_if_present(workingdir_file(kJournal));
      return fail(lump);
    }
    after_commit_change();
  }
  return true;
}

// Does what the journal lists and then removes it.
bool finish_changes(const std::vector<Change>& changes) {
  // The journal goes only after the last change. A cut before that leaves it in place, and a
  // second pass skips the changes already made.
  if (!make_changes(changes)) return false;
  if (!delete_file(workingdir_file(kJournal))) return fail(workingdir_file(kJournal));
  after_commit_change();
  return true;
}

// The journal is synced under its temporary name and renamed into place:
// from that rename on, the step is committed.
bool write_journal(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& c : changes)
    text += c.remove ? "delete " + c.lump + "\n" : "rename " + c.temporary + " " + c.lump + "\n";
  std::string path = workingdir_file(kJournal), temporary = path + ".tmp";
  if (!write_temporary(temporary, Bytes(text.begin(), text.end())) || !renamefile(temporary, path)) {
    delete_file_if_present(temporary);
    return fail(path);
  }
  after_commit_change();
  return true;
}

// Writes what the step has queued and empties the queue whether or not that succeeds. With
// force_gen the general lump is written even if no word changed.
bool commit(bool force_gen) {
  if (g_failed) {
    forget_step();
    return false;
  }
  // Steps assign to gen() directly, so its changes are found by comparison and queued here like
  // those of other lumps.
  bool write_gen = force_gen || gen_changed();
  if (write_gen) put_lump(game_lump("gen"), gen_image());
  // Data, then general.reld and .gen, then the marks.
  std::string gen_path = game_lump("gen");
  std::string fix_path = workingdir_file("fixbits.bin"), bin_path = workingdir_file("binsize.bin");
  // Changes made in the order fixbits.bin, .veh, .gen go out as .veh, .gen, fixbits.bin.
  std::vector<std::string> order;
  for (const std::string& path : g_changed_order)
    if (path != gen_path && path != fix_path && path != bin_path) order.push_back(path);
  for (const std::string& path : {gen_path, fix_path, bin_path})
    if (std::find(g_changed_order.begin(), g_changed_order.end(), path) != g_changed_order.end())
      order.push_back(path);

  std::vector<Change> changes;
  // Used while only temporaries have been written, so the lumps on disk are still as they were. It
  // knows only the temporaries listed in changes; a caller removes the one that just failed
  // itself.
  auto abandon = [&changes](const std::string& path) {
    delete_temporaries(changes);
    forget_step();
    return fail(path);
  };
  std::string reld_path = workingdir_file("general.reld");
  for (const std::string& path : order) {
    Pending& p = g_seen[path];
    if (!inside_working_folder(path)) return abandon(path);
    if (p.removed) {
      // A lump both created and deleted within the step was never on disk and needs no change.
      if (p.existed) changes.push_back(Change{true, "", name_in_folder(path)});
      continue;
    }
    // parse_journal accepts these two suffixes and no others, so a new one must be added there as
    // well.
    std::string temporary = path + (p.resized ? ".resize.tmp" : ".tmp");
    if (!(p.document ? SerializeBin(temporary, p.document.get()) : write_temporary(temporary, p.bytes))) {
      delete_file_if_present(temporary);
      return abandon(path);
    }
    changes.push_back(Change{false, name_in_folder(temporary), name_in_folder(path)});
  }
  if (g_reld_changed) {
    // The document writes its own temporary and renames it to ours.
    if (!SerializeBin(reld_path + ".tmp", general_reld_document())) {
      delete_file_if_present(reld_path + ".tmp");
      return abandon(reld_path);
    }
    // Finds the first of .gen, fixbits.bin and binsize.bin, so general.reld lands after the data
    // and before them, or at the end when none is there.
    auto first_mark = std::find_if(changes.begin(), changes.end(), [&](const Change& c) {
      std::string lump = workingdir_file(c.lump);
      return lump == gen_path || lump == fix_path || lump == bin_path;
    });
    changes.insert(first_mark, Change{false, name_in_folder(reld_path) + ".tmp", name_in_folder(reld_path)});
  }
  // One rename or delete needs no journal: it is whole by itself.
  bool ok = changes.size() <= 1 ? make_changes(changes) : write_journal(changes) && finish_changes(changes);
  // Needed when the journal could not be written, since make_changes, which clears up after
  // itself, has then not run.
  if (!ok) delete_temporaries(changes);
  // The snapshot moves on only when .gen was really replaced.
  if (write_gen && ok) g_gen_on_disk.assign(gen().items().begin(), gen().items().begin() + kGenWords);
  forget_step();
  // Either cache may hold values from before fixbits.bin or binsize.bin was replaced.
  clear_fixbits_cache();
  clear_binsize_cache();
  return ok;
}

// A bounded read of a small file of the upgrade's own.
bool read_small_file(const std::string& path, std::int64_t limit, Bytes& bytes) {
  int fnum = 0;
  if (!real_isfile(path) || OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) return false;
  OpenedFile held(fnum);
  std::int64_t length = file_length(fnum);
  // The length is checked before the buffer is sized by it.
  if (length < 0 || length > limit) return false;
  bytes.resize(std::size_t(length));
  return file_read(fnum, bytes.data(), bytes.size()) == bytes.size();
}

}  // namespace

// The reference is to the cached entry, which a later put or delete of the same path alters, so
// callers that edit take a copy. A missing lump gives empty bytes; existed is true for one put in
// this step and false for one deleted in it.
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

// Replaces the whole content and cancels an earlier delete or document for the path. Once set,
// resized holds for the rest of the step.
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
  // Attached after put_lump, which queues the path but also resets any document.
  g_seen[path].document = std::move(doc);
}

// A lump only deleted is never read.
void delete_lump(const std::string& path) {
  auto it = g_seen.find(path);
  if (it == g_seen.end()) {
    if (!real_isfile(path)) return;
    it = g_seen.emplace(path, Pending{}).first;
    // Set by hand because the file is not read; commit emits a delete only for a lump that
    // existed.
    it->second.existed = true;
  }
  Pending& p = it->second;
  if (!p.existed && !p.changed) return;
  p.removed = true;
  p.bytes.clear();
  p.document.reset();
  note_change(path, p);
}

// Bit 11 is in byte 1 with mask 8, so a shorter file grows to two bytes. A bit out of range is
// ignored.
void mark_fixbit(std::int32_t bit, bool value) {
  if (bit < 0 || bit > sizefixbits) return;
  std::string path = workingdir_file("fixbits.bin");
  Bytes bytes = lump_bytes(path);
  if (bytes.size() < std::size_t(bit / 8 + 1)) bytes.resize(std::size_t(bit / 8 + 1), 0);
  std::uint8_t mask = std::uint8_t(1u << (bit % 8));
  std::uint8_t& byte = bytes[std::size_t(bit / 8)];
  std::uint8_t before = byte;
  byte = value ? std::uint8_t(byte | mask) : std::uint8_t(byte & ~mask);
  // A missing file is written even if the bit keeps its value, so that it exists afterwards.
  if (byte != before || !lump_exists(path)) put_lump(path, std::move(bytes));
}

void mark_binsize(std::int32_t kind, std::int32_t size) {
  if (kind < 0 || kind >= kBinsizeKinds) return;
  std::string path = workingdir_file("binsize.bin");
  Bytes bytes = lump_bytes(path);
  // A word past the end reads as 0, so the length is tested apart; otherwise a size of 0 would not
  // be stored.
  bool grows = bytes.size() < std::size_t(2 * kind + 2);
  if (!grows && word_at(bytes, kind) == (size & 0xFFFF)) return;
  set_word_at(bytes, kind, size);
  put_lump(path, std::move(bytes));
}

// The bit is queued before the step's own changes are made, and both reach the disk in the same
// commit. False means the step was done before.
bool begin_fix_step(std::int32_t bit, const std::string& message) {
  if (GETFIXBIT(bit)) return false;
  if (!message.empty()) rpgfix(message);
  mark_fixbit(bit);
  return true;
}

void general_reld_changed() { g_reld_changed = true; }

bool commit_step() { return commit(false); }
bool commit_final_gen() {
  // Goes in the same commit as the last .gen, so a run cut before then still finds its starting
  // version.
  delete_lump(workingdir_file(kStartVersion));
  return commit(true);
}

bool finish_interrupted_commit() {
  std::string path = workingdir_file(kJournal);
  if (!real_isfile(path)) return true;
  Bytes bytes;
  std::vector<Change> changes;
  if (!read_small_file(path, kJournalLimit, bytes) || !parse_journal(bytes, changes)) {
    debug_at_errlvl(ErrorLevel::LogOnly, path + " is no commit of this upgrade: deleted unread");
    // A journal that cannot be parsed does not stop the upgrade; only failing to delete it does.
    return delete_file(path) || fail(path);
  }
  bool gen_replaced = false, reld_replaced = false;
  for (const Change& c : changes) {
    gen_replaced = gen_replaced || workingdir_file(c.lump) == game_lump("gen");
    reld_replaced = reld_replaced || c.lump == "general.reld";
  }
  if (!finish_changes(changes)) return false;
  // What the caller loaded before the upgrade began.
  if (gen_replaced) bload_into_array(game_lump("gen"), gen().items(), "general data missing");
  if (reld_replaced) close_general_reld();
  clear_fixbits_cache();
  clear_binsize_cache();
  // Comes after the reload of gen(), so that the snapshot matches the .gen now on disk.
  begin_writes();
  return true;
}

bool format_steps_due() { return gen()[95] <= 20; }

// Returns the version the first run started from, even if word 95 has changed since, by keeping it
// in a small file until the final commit.
std::int32_t keep_start_version() {
  std::string path = workingdir_file(kStartVersion);
  Bytes bytes;
  if (read_small_file(path, 16, bytes) && !bytes.empty()) {
    const char* first = reinterpret_cast<const char*>(bytes.data());
    const char* last = first + bytes.size();
    std::int32_t version = 0;
    auto [end, error] = std::from_chars(first, last, version);
    // The number must be followed by one line end and nothing else: "17\n" is taken, "17" and "17
    // \n" are not.
    if (error == std::errc() && end + 1 == last && *end == '\n' && version >= -32768 && version <= 32767)
      return version;
  }
  std::int32_t version = gen()[95];
  if (format_steps_due()) {
    std::string text = std::to_string(version) + "\n";
    put_lump(path, Bytes(text.begin(), text.end()));
    commit_step();
  }
  return version;
}
bool run_failed() { return g_failed; }

// Ends the run without a message: queued changes are dropped and later commits return false.
void stop_run() {
  g_failed = true;
  forget_step();
}

// gen() must already be loaded, as its words become the snapshot.
void begin_writes() {
  forget_step();
  g_failed = false;
  g_gen_on_disk.assign(gen().items().begin(), gen().items().begin() + kGenWords);
}

// Bytes past the end count as 0, and the result is signed: FF FF gives -1.
std::int32_t word_at(const Bytes& bytes, std::int64_t index) {
  if (index < 0) return 0;
  std::size_t at = std::size_t(2 * index);
  std::uint32_t lo = at < bytes.size() ? bytes[at] : 0, hi = at + 1 < bytes.size() ? bytes[at + 1] : 0;
  return std::int16_t(std::uint16_t(lo | hi << 8));
}

std::int64_t last_record_held(const Bytes& bytes, std::int64_t record_words, std::int64_t last) {
  if (record_words <= 0) return -1;
  const std::int64_t record_bytes = 2 * record_words;
  // Rounds up, so a partial last record counts. With 64-byte records, 130 bytes hold 3, the last
  // being 2; an empty lump gives -1 and a caller's loop does not run.
  const std::int64_t held = (std::int64_t(bytes.size()) + record_bytes - 1) / record_bytes;
  return std::min(last, held - 1);
}

void set_word_at(Bytes& bytes, std::int64_t index, std::int32_t value) {
  if (index < 0) return;
  std::size_t at = std::size_t(2 * index);
  // Any gap up to the index is filled with zeros.
  if (bytes.size() < at + 2) bytes.resize(at + 2, 0);
  bytes[at] = std::uint8_t(value & 0xFF);
  bytes[at + 1] = std::uint8_t((value >> 8) & 0xFF);
}

Bytes dump_form(const std::vector<std::int32_t>& words, std::int32_t byte_count) {
  return dump_form_bytes(words, byte_count);
}

std::vector<std::int32_t> dump_form_words(const Bytes& bytes) {
  std::vector<std::int32_t> words;
  // Starts past the 7 header bytes and drops an odd last byte: 12 bytes give two words.
  for (std::size_t at = 7; at + 1 < bytes.size(); at += 2)
    words.push_back(std::int16_t(std::uint16_t(bytes[at] | bytes[at + 1] << 8)));
  return words;
}

}  // namespace upgrade_detail

void set_upgrade_commit_hook(UpgradeCommitHook hook) { upgrade_detail::g_commit_hook = hook; }
