// Unlumping archive files and getting single lumps from a game, through the
// file layer.
#include <sys/stat.h>

#include "core/build_info.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "storage/lumps.h"

namespace {


// Changes A to Z only, whatever the locale, so other bytes of a name stay as they are.
std::string ascii_lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::size_t fnum_read(void* context, void* data, std::size_t count) {
  return file_read(*static_cast<int*>(context), data, count);
}

bool fnum_seek(void* context, std::int64_t position) { return file_seek(*static_cast<int*>(context), position); }

// The source keeps the address of fnum, so the caller's variable must outlive it. The length is
// that of the whole file, while reading starts wherever the file stands now.
LumpSource file_lump_source(int& fnum) {
  LumpSource s;
  s.context = &fnum;
  s.read = fnum_read;
  s.seek = fnum_seek;
  s.length = file_length(fnum);
  return s;
}

// The flag tells a failed write from an archive that ended early; the byte count from
// copy_lump_data falls short in both cases.
struct LumpFileWriter {
  int fnum;
  bool failed = false;
};

int fnum_write(void* context, const void* data, std::size_t count) {
  auto* w = static_cast<LumpFileWriter*>(context);
  if (file_write(w->fnum, data, count) != 0) w->failed = true;
  // Non-zero makes copy_lump_data stop, and the flag stays set once a write has failed.
  return w->failed ? 1 : 0;
}

// Writing through a link would put the lump wherever the link points.
bool is_symbolic_link(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. A path that doesn't exist counts
  // as no link.
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

void report_not_writable(const std::string& archive_name, const std::string& destination, bool show_errors) {
  if (show_errors) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "Could not unlump " + destination + " (file not writeable) from " +
                                                 archive_name + ". Some game data will be missing.");
  } else {
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "unlumpfile(" + archive_name + "): " + destination + " not writable, skipping");
  }
  if (is_file(destination)) debug_at_errlvl(ErrorLevel::DebugLine, "(file already exists)");
}

// What extract_to_folder needs for each lump, handed through walk_lumps as its context pointer.
struct ArchiveWalk {
  int fnum;
  std::string archive_name;
  std::string folder;
  bool show_errors;
};

bool extract_to_folder(void* context, LumpSource&, const std::string& name, std::int32_t size) {
  auto* walk = static_cast<ArchiveWalk*>(context);
  // The name is appended directly, so folder must already end in a slash. The source argument goes
  // unused because extract_lump builds its own on the same file number, which stands at the lump's
  // data.
  return extract_lump(walk->fnum, walk->archive_name, walk->folder + name, size, walk->show_errors);
}

// Whether path, links followed, lies inside folder.
bool stays_inside(const std::string& path, const std::string& folder) {
  // The trailing slash keeps a sibling with a longer name out: /games/ab/x doesn't begin with
  // /games/a/.
  std::string base = add_trailing_slash(canonical_path(folder));
  std::string real = canonical_path(path);
  return real.size() > base.size() && real.compare(0, base.size(), base) == 0;
}

}  // namespace

std::int32_t read_lump_size(int archive) {
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  for (std::uint8_t& b : bytes) {
    // Stops at the end of the file with the remaining bytes 0. The bytes 00 00 10 27 (hex) give
    // 10000; if the file ends after the 10, the result is 16.
    if (file_read(archive, &b, 1) != 1) break;
  }
  return lump_size_from_bytes(bytes);
}

bool extract_lump(int archive, const std::string& archive_name, const std::string& destination, std::int32_t size,
                  bool show_errors) {
  LumpFileWriter out{0};
  if (is_symbolic_link(destination) || OPENFILE(destination, FOR_BINARY | ACCESS_WRITE, out.fnum) != 0) {
    report_not_writable(archive_name, destination, show_errors);
    return false;
  }
  int in = archive;
  LumpSource source = file_lump_source(in);
  std::int64_t copied = copy_lump_data(source, size, fnum_write, &out);
  // The close counts as part of the write, since an error may show up only then. It also has to
  // come before the file is deleted.
  bool closed = file_close(out.fnum) == 0;
  if (out.failed || !closed) {
    // A lump written in part would pass for a whole one.
    delete_file_if_present(destination);
    report_not_writable(archive_name, destination, show_errors);
    return false;
  }
  // Reached only when the writes and the close succeeded. With 60 bytes left of a 100-byte lump,
  // the 60-byte file stays and the result is false.
  if (copied < size) {
    debug_at_errlvl(ErrorLevel::DebugLine, "unlumpfile(" + archive_name + "): " + destination + " cut short at " +
                                               std::to_string(copied) + " of " + std::to_string(size) + " bytes");
    return false;
  }
  return true;
}

std::string unlumpfile_internal(const std::string& archive, const std::string& mask,
                                const std::string& destination_folder, bool show_errors, bool verbose) {
  ArchiveWalk walk{0, archive, add_trailing_slash(destination_folder), show_errors};
  if (OPENFILE(archive, FOR_BINARY | ACCESS_READ, walk.fnum) != 0) return "Can't open file";
  LumpSource source = file_lump_source(walk.fnum);
  // walk_lumps ignores what extract_to_folder returns, so a lump that can't be written doesn't end
  // the walk, and an empty fault doesn't prove that every lump was written.
  std::string fault = walk_lumps(source, mask, verbose, extract_to_folder, &walk);
  file_close(walk.fnum);
  return fault;
}

void unlumpfile(const std::string& archive, const std::string& mask, const std::string& destination_folder,
                bool show_errors, bool verbose) {
  std::string fault = unlumpfile_internal(archive, mask, destination_folder, show_errors, verbose);
  if (fault.empty()) return;
  std::string text = archive + " appears to be corrupt: " + fault;
  if (show_errors) {
    text += "\nIt might be possible to ignore this error, or to fix this file by running the 'unlump' tool with "
            "the --recover argument. Otherwise, email the developers for help. See ";
    text += std::string(engine_web_address) + "/help/unlumping";
    debug_at_errlvl(ErrorLevel::ErrorScreen, text);
  } else {
    debug_at_errlvl(ErrorLevel::DebugLine, text);
  }
}

bool unlump(const std::string& archive, const std::string& destination_folder, bool show_errors, bool verbose) {
  unlumpfile(archive, "", destination_folder, show_errors, verbose);
  return true;
}

void extract_game_lump(const std::string& game, const std::string& lump_name, const std::string& destination_folder,
                       bool only_if_present) {
  std::string folder = add_trailing_slash(destination_folder);
  // Checked before the name is used, because below it becomes part of a path or the mask for the
  // archive.
  if (!is_plain_filename(lump_name) || lump_name.empty() || lump_name == "." || lump_name == "..") {
    debug_at_errlvl(ErrorLevel::BugLine, "extract_game_lump: unallowable lump name '" + lump_name + "'");
    return;
  }
  if (!is_directory(game)) {
    // The name serves as the mask. An archive that simply lacks the lump gives no fault; for an
    // optional lump, real faults go to the debug log instead of the error screen.
    unlumpfile(game, lump_name, folder, !only_if_present, false);
    return;
  }
  std::string source = find_path_anycase(add_trailing_slash(game) + lump_name, fileTypeFile);
  if (only_if_present && !is_file(source)) return;
  // A link inside the game folder can point elsewhere, so the resolved path is compared and not
  // the one that was built.
  if (is_file(source) && !stays_inside(source, game)) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "extract_game_lump: " + source + " leads outside " + game);
    return;
  }
  // Lower-casing gives the same name the archive route would: Main.DAT is written as main.dat.
  copy_file_writable(source, folder + ascii_lower(filename_of_path(source)));
}
