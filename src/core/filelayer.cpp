/*
 * Opens files by name on top of the numbered files, adding a filter that may deny, hide or hook an
 * open, and lazy closing that keeps a few handles ready for reuse. Each opened file gets a record
 * under its file number, and its close operation (and write operation, when hooked) is replaced by
 * one that looks the record up and passes on to the operation it wrapped. An open first tries a
 * record of the same name, then asks the filter, then really opens. Copying and renaming ask the
 * filter too, and first close the lazily closed files for real.
 */
#include "core/filelayer.h"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>

#include "core/messages.h"
#include "core/paths.h"
#include "os/files.h"

namespace {

struct OpenFileInfo {
  std::string name;
  bool hooked = false;
  bool error = false;       // a refused write has been reported
  OpenFileFlags flags = 0;  // FOR, ACCESS and ENCODING fields only
  bool open = true;         // false while lazily closed
  FileOps inner{};          // the operations the layer's own ones wrap
};

// Covers the FOR (0xF0000), ACCESS (0xF00000) and ENCODING (0xF000000) fields. Bits outside them
// don't keep a handle from being reused.
constexpr OpenFileFlags kKeptFlags = 0xFFF0000;
constexpr OpenFileFlags kWritingFlags = FOR_OUTPUT | FOR_APPEND | ACCESS_WRITE | ACCESS_READ_WRITE;
constexpr int kMaxLazilyClosed = 4;

// Guards the slots, every record's open flag and the lazily-closed count.
// Never held while a file is really closed or opened or the filter runs.
std::mutex g_mutex;
// Indexed by file number, in step with the facility's own table. A lazily closed file keeps its
// record and its number.
std::array<std::unique_ptr<OpenFileInfo>, kMaxFileNumber + 1> g_table;
// Must equal the number of records whose open flag is false, so the flag and the count change
// together under g_mutex.
int g_lazily_closed = 0;

OpenFilter g_filter = nullptr;
bool g_writes_allowed = true;
bool g_lazy_close_enabled = true;
EditorWorkingDirHook g_editor_dir_hook = nullptr;

// An empty name marks a slot that has not been used.
struct RecentFile {
  std::string name;
  double time = 0;
};
std::array<RecentFile, 6> g_recent;

double clock_seconds() {
  using namespace std::chrono;
  // The steady clock is not moved by changes to the system time. Its zero point means nothing in
  // itself; only differences such as those from g_program_start are of use.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
const double g_program_start = clock_seconds();

int inner_close(const FileOps& ops, int fnum) { return ops.close ? ops.close(fnum) : file_base_close(fnum); }

// Runs as the close operation of every file opened through OPENFILE.
int layer_close(int fnum) {
  std::unique_ptr<OpenFileInfo> record;
  bool was_lazily_closed = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The record leaves the table before the file is closed. In the other order another thread
    // could be given the freed number and find the old record still in its slot.
    if (fnum >= 1 && fnum <= kMaxFileNumber) record = std::move(g_table[fnum]);
    if (record && !record->open) {
      was_lazily_closed = true;
      --g_lazily_closed;
    }
  }
  if (!record) return file_base_close(fnum);
  // The caller had already given this file up. It is closed for real all the same, but the result
  // is 1 even if that works.
  if (was_lazily_closed) {
    report_source_error(ErrorLevel::BugLine, nullptr, 0, "Double close (close after lazyclose) of %s",
                        record->name.c_str());
    inner_close(record->inner, fnum);
    return 1;
  }
  return inner_close(record->inner, fnum);
}

int hooked_write(int fnum, const void* data, std::size_t count) {
  FileOps inner{};
  std::string name;
  bool report = false;
  bool found = false;
  {
    // Copies what is needed and lets go of the lock, since neither the report nor the wrapped
    // write may run under it.
    std::lock_guard<std::mutex> lock(g_mutex);
    OpenFileInfo* record = fnum >= 1 && fnum <= kMaxFileNumber ? g_table[fnum].get() : nullptr;
    found = record != nullptr;
    if (record) {
      inner = record->inner;
      // Checked at each write and not just at opening, so turning writes off also stops files that
      // are already open. The error flag limits the report to one per opened file.
      if (!g_writes_allowed) {
        report = !record->error;
        record->error = true;
        name = record->name;
      }
    }
  }
  if (!found) {
    report_source_error(ErrorLevel::FatalBug, "filelayer", 154, "hooked write to file %d without a record", fnum);
    return 1;
  }
  if (g_writes_allowed) return inner.write ? inner.write(fnum, data, count) : file_base_write(fnum, data, count);
  if (report) report_source_error(ErrorLevel::BugScreen, nullptr, 0, "Tried to write to protected file %s", name.c_str());
  return 1;
}

// None and Fresh both send OPENFILE on to a real open; only Reused ends it there.
enum class Reuse { None, Reused, Fresh };

// Steps of OPENFILE that answer from a record of the same name.
Reuse try_reuse(const std::string& name, OpenFileFlags flags, int& fnum) {
  int slot = 0;
  bool was_open = false, same_flags = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 1; i <= kMaxFileNumber; ++i) {
      // Names are compared as given, so another spelling of the same path does not match.
      if (g_table[i] && g_table[i]->name == name) {
        slot = i;
        was_open = g_table[i]->open;
        same_flags = g_table[i]->flags == (flags & kKeptFlags);
        if (!was_open) {
          // Claimed under the lock, so close_lazyclosed_files can't close the handle meanwhile. It
          // also has to be true before any file_close below, or layer_close would report a double
          // close and lower the count again.
          g_table[i]->open = true;
          --g_lazily_closed;
        }
        break;
      }
    }
  }
  if (!slot) return Reuse::None;
  if (was_open) {
    report_source_error(ErrorLevel::BugLine, nullptr, 0, "Opening %s twice! Probably a mistake", name.c_str());
    // The file that is already open stays open, and the caller gets a second handle of its own.
    return Reuse::Fresh;
  }
  // A write-only open must empty the file, so it never reuses a handle.
  if (!same_flags || (flags & 0xF00000) == ACCESS_WRITE) {
    file_close(slot);
    return Reuse::Fresh;
  }
  // A reopen reads the file afresh, as a reopen that really closed would.
  file_forget_read_ahead(slot);
  // An append handle writes at the end wherever its position is, so it is not moved.
  if (file_mode(slot) != FileMode::Append && !file_seek(slot, 0)) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0,
                        "OPENFILE: couldn't reset file position when reusing open file %s", name.c_str());
    file_close(slot);
    return Reuse::Fresh;
  }
  fnum = slot;
  return Reuse::Reused;
}

bool decode_flags(OpenFileFlags flags, FileMode& mode, FileAccess& access) {
  // Each field is four bits wide and is compared as a whole, so a combination of two values in one
  // field falls to its default case and is refused.
  OpenFileFlags for_field = flags & 0xF0000, access_field = flags & 0xF00000, encoding = flags & 0xF000000;
  switch (for_field) {
    case 0: case FOR_BINARY: mode = FileMode::Binary; break;
    case FOR_INPUT: mode = FileMode::Input; break;
    case FOR_OUTPUT: mode = FileMode::Output; break;
    case FOR_APPEND: mode = FileMode::Append; break;
    default:
      report_source_error(ErrorLevel::BugScreen, nullptr, 0, "OPENFILE: bad flags (bad FOR): %x", flags);
      return false;
  }
  // A FOR field of 0 means binary but does not pass here: an ACCESS value needs FOR_BINARY spelled
  // out.
  if (for_field != FOR_BINARY && access_field != 0) {
    report_source_error(ErrorLevel::BugScreen, nullptr, 0,
                        "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): %x", flags);
    return false;
  }
  switch (access_field) {
    // For the modes other than Binary this value has no effect, as file_open ignores it.
    case 0: case ACCESS_READ_WRITE: access = FileAccess::ReadWrite; break;
    case ACCESS_ANY: access = FileAccess::Any; break;
    case ACCESS_READ: access = FileAccess::Read; break;
    case ACCESS_WRITE: access = FileAccess::Write; break;
    default:
      report_source_error(ErrorLevel::BugScreen, nullptr, 0, "OPENFILE: bad flags (bad ACCESS): %x", flags);
      return false;
  }
  switch (encoding) {
    case 0: case ENCODING_ASCII: case ENCODING_UTF8: case ENCODING_UTF16: case ENCODING_UTF32: break;
    default:
      report_source_error(ErrorLevel::BugScreen, nullptr, 0, "OPENFILE: bad flags (bad ENCODING): %x", flags);
      return false;
  }
  return true;
}

}  // namespace

// For example, a file opened with FOR_INPUT as number 3 and then given to lazyclose keeps its
// handle. The same call again returns 3 at position 0, without asking the filter or opening
// anything.
int OPENFILE(const std::string& name, OpenFileFlags flags, int& fnum) {
  fnum = 0;
  if (name.empty()) {
    debug_at_errlvl(ErrorLevel::BugLine, "OPENFILE: empty filename");
    return 1;
  }
  FileMode mode;
  FileAccess access;
  // Checked before the reuse, so that bad flags leave an existing record alone.
  if (!decode_flags(flags, mode, access)) return 1;
  OpenFileFlags encoding = flags & 0xF000000;

  if (try_reuse(name, flags, fnum) == Reuse::Reused) return 0;

  bool hooked = false;
  if (g_filter) {
    FilterVerdict verdict = g_filter(name, (flags & kWritingFlags) != 0, g_writes_allowed);
    switch (verdict) {
      case HOOK:
        hooked = true;
        // Whatever the mode asks, a protected file is neither created nor
        // emptied.
        if (!g_writes_allowed) {
          mode = FileMode::Binary;
          access = FileAccess::Read;
        }
        // Any encoding value is refused for a hooked file, even ENCODING_ASCII.
        if (encoding) {
          report_source_error(ErrorLevel::BugScreen, nullptr, 0, "OPENFILE: ENCODING not implemented for hooked files");
          return 1;
        }
        break;
      case DONT_HOOK: break;
      case DENY: return 1;
      // Gives the caller the same answer as a file that the system could not open.
      case HIDE: return 2;
      default:
        report_source_error(ErrorLevel::FatalError, "filelayer", 443, "OPENFILE: Invalid action returned by filter function");
        return 1;
    }
  }

  int number = 0;
  std::string error_text;
  int result = file_open(name, mode, access, encoding == ENCODING_UTF16 || encoding == ENCODING_UTF32, number, error_text);
  if (result == -1) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "OPENFILE: too many open files");
    return 1;
  }
  if (result != 0) {
    // A result of 2 is passed back without a log line; only OR_ERROR makes it visible. Other
    // failures are logged either way.
    if (result != 2)
      report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "OPENFILE(%s, 0x%x)=%d: %s", name.c_str(), flags, result,
                          error_text.c_str());
    if (flags & OR_ERROR)
      report_source_error(ErrorLevel::ErrorScreen, nullptr, 0, "Couldn't open file %s: %s", name.c_str(), error_text.c_str());
    return result;
  }

  auto record = std::make_unique<OpenFileInfo>();
  record->name = name;
  record->hooked = hooked;
  // Keeps the flags as asked for, even where a protected file was opened with less, so that the
  // same request matches later.
  record->flags = flags & kKeptFlags;
  // Has to be read before file_set_ops below, or the layer's operations would wrap themselves and
  // call each other without end.
  file_get_ops(number, record->inner);
  FileOps ops = record->inner;
  ops.close = layer_close;
  if (hooked) ops.write = hooked_write;
  bool slot_taken = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The facility says the number is free, so a record here means that the earlier file was
    // closed without going through layer_close. The new file is given up and the old record stays.
    slot_taken = g_table[number] != nullptr;
    if (!slot_taken) g_table[number] = std::move(record);
  }
  if (slot_taken) {
    report_source_error(ErrorLevel::FatalBug, "filelayer", 458, "OPENFILE: free file number %d has a record", number);
    file_base_close(number);
    return 1;
  }
  // Comes after the record is in the table, because layer_close and hooked_write look it up as
  // soon as they can be called.
  file_set_ops(number, ops);
  record_recent_file(name);
  fnum = number;
  return 0;
}

int lazyclose(int fnum) {
  // Falls back to a real close when lazy closing is off or, further down, when the number has no
  // record because it was not opened by OPENFILE.
  bool plain = !g_lazy_close_enabled || fnum < 1 || fnum > kMaxFileNumber;
  std::string name;
  bool already = false;
  if (!plain) {
    std::lock_guard<std::mutex> lock(g_mutex);
    OpenFileInfo* record = g_table[fnum].get();
    if (!record)
      plain = true;
    else if (!record->open) {
      already = true;
      name = record->name;
    }
  }
  if (plain) return file_close(fnum);
  if (already) {
    report_source_error(ErrorLevel::BugLine, nullptr, 0, "Double [lazy]close of %s", name.c_str());
    return 1;
  }
  // Done without the lock, which the called functions take themselves. With four files waiting, a
  // fifth closes those four for real and is then the only one waiting.
  if (lazily_closed_count() >= kMaxLazilyClosed) close_lazyclosed_files();
  // Writes go straight to the system, so there is no buffer to flush.
  std::lock_guard<std::mutex> lock(g_mutex);
  // Looked up again because the lock was released in between and the record may be gone.
  if (g_table[fnum]) {
    g_table[fnum]->open = false;
    ++g_lazily_closed;
  }
  return 0;
}

// Number 0 stands for no file. The result of the close is dropped, so a caller who needs to know
// of a failure must close by other means.
OpenedFile::~OpenedFile() {
  if (fnum_ == 0) return;
  if (how_ == Close::Lazily) {
    lazyclose(fnum_);
  } else {
    file_close(fnum_);
  }
}

// Must be called without g_mutex held, as must lazily_closed_count.
void close_lazyclosed_files() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_lazily_closed == 0) return;
  for (int i = 0; i <= kMaxFileNumber; ++i) {
    if (g_table[i] && !g_table[i]->open) {
      // Marked open and uncounted first, so that layer_close takes this for an ordinary close and
      // not for a double one.
      g_table[i]->open = true;
      --g_lazily_closed;
      // file_close comes back through layer_close, which locks g_mutex; std::mutex is not
      // recursive, so holding on to it would deadlock. The table may change meanwhile, which is
      // why each slot is tested afresh.
      lock.unlock();
      file_close(i);
      lock.lock();
    }
  }
}

int lazily_closed_count() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_lazily_closed;
}

void set_OPEN_hook(OpenFilter filter, bool writes_allowed, bool lazy_close_enabled) {
  g_filter = filter;
  g_writes_allowed = writes_allowed;
  g_lazy_close_enabled = lazy_close_enabled;
  // A reused handle keeps the verdict it was opened with, so handles from before the change must
  // not wait for reuse. Files still in use keep their hooks.
  close_lazyclosed_files();
}

FilterVerdict check_path_change(const std::string& name) {
  // Asks as for a write and leaves it to the caller to act on the verdict; without a filter
  // nothing is held back.
  return g_filter ? g_filter(name, true, g_writes_allowed) : DONT_HOOK;
}

bool copyfile(const std::string& source, const std::string& destination) {
  // Only the destination is asked about, since the source is merely read. Just DENY stops the
  // copy; the other verdicts let it go ahead.
  if (g_filter && g_filter(destination, true, g_writes_allowed) == DENY) {
    report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "copyfile(%s, %s) denied by filter", source.c_str(),
                        destination.c_str());
    return false;
  }
  // A handle waiting under the destination's name was opened before the change, and a later
  // OPENFILE could pick it up in place of the new file.
  close_lazyclosed_files();
  file_count_change();
  return copy_file_replacing(source, destination);
}

bool copy_file_writable(const std::string& source, const std::string& destination) {
  // The attribute is touched only after a successful copy. False can therefore also mean that the
  // copy is there but could not be made writable.
  return copyfile(source, destination) && set_file_writable(destination, true);
}

bool renamefile(const std::string& source, const std::string& destination) {
  if (g_filter) {
    // A rename takes the source name away as well, so both names are put to the filter as writes.
    bool source_denied = g_filter(source, true, g_writes_allowed) == DENY;
    bool destination_denied = g_filter(destination, true, g_writes_allowed) == DENY;
    if (source_denied || destination_denied) {
      report_source_error(ErrorLevel::ErrorLine, nullptr, 0, "renamefile(%s, %s) denied by filter", source.c_str(),
                          destination.c_str());
      return false;
    }
  }
  close_lazyclosed_files();
  file_count_change();
  return rename_file_replacing(source, destination);
}

std::string openfile_name(int fnum) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Finds lazily closed files too, because their records stay in the table.
  if (fnum >= 1 && fnum <= kMaxFileNumber && g_table[fnum]) return g_table[fnum]->name;
  return "<Non-OPENFILE file>";
}

// Called for real opens only; reusing a lazily closed handle does not renew the time.
void record_recent_file(const std::string& name) {
  double now = clock_seconds();
  for (RecentFile& slot : g_recent) {
    if (slot.name == name) {
      slot.time = now;
      return;
    }
  }
  // Unused slots still have time 0 and so are filled before a used one is replaced. After that the
  // name opened longest ago gives way.
  std::size_t oldest = 0;
  for (std::size_t i = 1; i < g_recent.size(); ++i)
    if (g_recent[i].time < g_recent[oldest].time) oldest = i;
  g_recent[oldest] = RecentFile{name, now};
}

// i is a slot and not a rank: the slots are in no order of time, so a caller who wants the latest
// file must compare seconds, which count from the program's start.
bool get_recent_file(int i, std::string& name, double& seconds) {
  if (i < 0 || i >= static_cast<int>(g_recent.size()) || g_recent[i].name.empty()) return false;
  name = g_recent[i].name;
  seconds = g_recent[i].time - g_program_start;
  return true;
}

void set_editor_working_dir_hook(EditorWorkingDirHook hook) { g_editor_dir_hook = hook; }

// Has the shape of an OpenFilter. Inside the editor's folder, with writes not allowed, opening for
// writing gives DENY and opening for reading gives HOOK, so that a later write through that handle
// is still caught.
FilterVerdict apply_editor_write_guard(const std::string& name, bool opening_for_writing, bool writes_allowed) {
  // The exceptions are judged on the file the system would really open, so
  // a link named "x.tmp" or a name that climbs out and back in gains
  // nothing.
  std::string target = canonical_path(name);
  auto ends_with = [&](const char* tail) {
    std::string t = tail;
    // The size test comes first because the subtraction would wrap around for a target shorter
    // than the tail.
    return target.size() >= t.size() && target.compare(target.size() - t.size(), t.size(), t) == 0;
  };
  // Tested before the folder, so debug logs are left alone wherever they are, whereas .tmp files
  // only matter once the target is known to be inside.
  if (ends_with("_debug.txt")) return DONT_HOOK;
  std::string folder = canonical_path(g_editor_dir_hook ? g_editor_dir_hook() : std::string());
  if (!path_is_inside(target, folder)) return DONT_HOOK;
  if (ends_with(".tmp")) return DONT_HOOK;
  if (opening_for_writing && !writes_allowed) {
    debug_at_errlvl(ErrorLevel::BugScreen, "Illegally tried to open protected file " + name + " for writing");
    return DENY;
  }
  return HOOK;
}

// Only lazily closed files are closed. Those still in use keep their records and numbers, and
// hooked ones then write freely, since writes are allowed again.
void reset_file_layer() {
  close_lazyclosed_files();
  g_filter = nullptr;
  g_writes_allowed = true;
  g_lazy_close_enabled = true;
  g_editor_dir_hook = nullptr;
  g_recent = {};
}
