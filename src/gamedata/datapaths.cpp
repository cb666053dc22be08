/*
 * Finds the engine's data files, ties chosen asset files to one asset folder, and reads or writes
 * the short facts kept with a game. The lookups answer failure with an empty string, so callers
 * must test for it. The long name in browse.txt also serves as a fallback for the distribution
 * record. That record is read from a document, copied into plain strings and completed from the
 * session's source path and the clock.
 */
#include "gamedata/datapaths.h"

#include <ctime>

#include "core/build_info.h"
#include "core/encodings.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/records.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "os/files.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Compares whole path components, so "a/../b" counts as climbing while "a..b" does not. Slashes
// are normalized first because the split looks for "/" alone.
bool climbs(const std::string& name) {
  std::string n = normalize_slashes(name);
  std::size_t start = 0;
  while (start <= n.size()) {
    std::size_t end = n.find('/', start);
    if (end == std::string::npos) end = n.size();
    if (n.compare(start, end - start, "..") == 0 && end - start == 2) return true;
    start = end + 1;
  }
  return false;
}

std::string current_year() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y", &local);
  return text;
}

std::string browse_path(const std::string& path) { return path.empty() ? workingdir_file("browse.txt") : path; }

}  // namespace

std::string find_data_file_or_dir(const std::string& name, bool folder, bool report) {
  if (name.empty()) {
    if (report) report_engine_bug("finddatafile/dir: blank filename");
    return "";
  }
  int kind = folder ? FILE_TYPE_DIRECTORY : FILE_TYPE_FILE;
  // Names come from game files too: one that could reach outside the
  // engine's folders is never looked up.
  if (!is_absolute_path(name) && !climbs(name)) {
    std::string program = add_trailing_slash(program_dir_path());
    // The first two candidates are relative, so the current folder wins over the program's folder,
    // and such a result holds only while the current folder stays the same. The kind must match
    // too: a folder with a wanted file's name does not end the search.
    for (const std::string& candidate : {name, "data/" + name, program + name, program + "data/" + name}) {
      if (get_file_type(candidate) == kind) return candidate;
    }
  }
  if (report) {
    showerror_at_caller(std::string("Data ") + (folder ? "directory" : "file") + " data/" + name +
                            " not found. The MAVERLIN apparently isn't installed properly. Try reinstalling.",
                        false, false);
  }
  return "";
}

std::string finddatafile(const std::string& name, bool report) { return find_data_file_or_dir(name, false, report); }
std::string finddatadir(const std::string& name, bool report) { return find_data_file_or_dir(name, true, report); }

std::string asset_data_dir() {
  std::string program = add_trailing_slash(program_dir_path()) + "data";
  if (is_directory(program)) return program;
  if (is_directory("data")) return "data";
  return makedir("data") == 0 ? "data" : "";
}

std::string check_asset_path(const std::string& path, bool notify) {
  std::string folder = asset_data_dir();
  std::string resolved = canonical_path(path);
  // Both paths take the same canonical form before they are compared. The "." only gives
  // canonical_path something to work on; the test on folder below still refuses an empty asset
  // folder.
  std::string base = canonical_path(folder.empty() ? "." : folder);
  if (folder.empty() || !path_is_inside(resolved, base)) {
    debug_at_errlvl(notify ? ErrorLevel::LogAndPopup : ErrorLevel::LogOnly, "Not a valid asset file: not inside " + folder);
    return "";
  }
  return normalize_slashes(relative_path(resolved, base));
}

std::string read_browse_txt(const std::string& path, std::int32_t record) {
  // At two characters a word, 38 characters take 19 of the 20 words. write_browse_record uses the
  // same layout, so the two must change together.
  std::vector<int> words(20, 0);
  if (!loadrecord_from_file(words, browse_path(path), 20, record, false, true)) return "";
  return int_array_packed_string(words, 0, 38);
}

std::string read_game_long_name(const std::string& path) { return read_browse_txt(path, 0); }

std::string game_display_name(const std::string& default_name) {
  std::string name = read_game_long_name("");
  return name.empty() ? default_name : name;
}

void write_browse_record(const std::string& path, std::int32_t record, const std::string& text) {
  std::vector<int> words(20, 0);
  set_int_array_packed_string(text, words, 0, 38);
  storerecord_to_file(words, browse_path(path), 20, record);
}

// A null root is allowed and gives the defaults alone. A stored empty value is treated like a
// missing one, and when a node name occurs twice the later one wins.
void load_distrib_state(DistribState& state, ReloadNode* root) {
  state = DistribState{};
  if (root) {
    if (NodeName(root) != "distrib") debug_at_errlvl(ErrorLevel::DebugLine, "root node is not distrib");
    struct Field {
      const char* name;
      std::string DistribState::*field;
    };
    // A new text field needs a row here, or its node is logged as unexpected and its value
    // dropped.
    static constexpr Field kFields[] = {
        {"pkgname", &DistribState::pkgname},         {"gamename", &DistribState::gamename},
        {"author", &DistribState::author},           {"email", &DistribState::email},
        {"website", &DistribState::website},         {"description", &DistribState::description},
        {"more_description", &DistribState::more_description}, {"license", &DistribState::license},
        {"copyright_year", &DistribState::copyright_year},
    };
    for (ReloadNode* child = FirstChildNode(root); child; child = NextSiblingNode(child)) {
      std::string name = NodeName(child);
      bool known = false;
      for (const Field& f : kFields) {
        if (name == f.name) {
          state.*f.field = NodeValueString(child);
          known = true;
          break;
        }
      }
      if (!known) {
        debug_at_errlvl(ErrorLevel::DebugLine,
                        "loading:4829, in load_distrib_state: unexpected node node:/" + name);
      }
    }
  }
  // The order matters: gamename falls back on pkgname, so pkgname must be settled first. With a
  // source path ending in "quest.rpg", no stored names and no long name in browse.txt, both become
  // "quest".
  if (state.pkgname.empty()) state.pkgname = strip_extension(filename_of_path(game_session().game_source_path));
  if (state.gamename.empty()) state.gamename = printable_ascii(read_game_long_name(""));
  if (state.gamename.empty()) state.gamename = state.pkgname;
  if (state.copyright_year.empty()) state.copyright_year = current_year();
  if (state.license.empty()) state.license = "COPYRIGHT";
}

void distrib_reld_path(DistribState& state) {
  std::string path = workingdir_file("distrib.reld");
  ReloadDocument* doc = is_file(path) ? LOADDOCUMENT(path, 1) : nullptr;
  if (!doc) {
    debug_at_errlvl(ErrorLevel::LogOnly, "distrib doc not found, create it");
    doc = CreateDocument();
  }
  if (doc && !DocumentRoot(doc)) SETROOTNODE(doc, CREATENODE(doc, "distrib"));
  load_distrib_state(state, doc ? DocumentRoot(doc) : nullptr);
  // The fields are std::string copies by now, so the document can go. A newly created one is not
  // saved here.
  if (doc) FreeDocument(doc);
}

void write_version_info_node(ReloadNode* parent, const std::string& name) {
  // The value is set before the revisions are compared, so it is written even when a newer build's
  // details are kept.
  ReloadNode* node = SetChildString(parent, name, "MAVERLIN");
  if (!node) return;
  if (kBuildBranchRevision != 0) {
    // The branch revision decides first and the revision breaks a tie. With 12407 for both in this
    // build, a node holding 12407 and 12500 is left alone, while one holding 12407 twice is
    // written again.
    std::int64_t branch = ChildInteger(node, "branch_revision");
    if (branch > kBuildBranchRevision) return;
    if (branch == kBuildBranchRevision && ChildInteger(node, "revision") > kBuildRevision) return;
  }
  SetChildString(node, "long_version", long_version_string);
  SetChildString(node, "branch_name", version_branch);
  SetChildInteger(node, "build_date", kBuildDate);
  if (kBuildRevision != 0) SetChildInteger(node, "revision", kBuildRevision);
  if (kBuildBranchRevision != 0) SetChildInteger(node, "branch_revision", kBuildBranchRevision);
}

bool write_lines_to_file(const std::vector<std::string>& lines, const std::string& file) {
  std::string text;
  for (const std::string& line : lines) {
    for (char c : line) {
      // Backslashes are doubled so that an escaped line break can be told from a real backslash
      // followed by the letter n.
      if (c == '\\') text += "\\\\";
      else if (c == '\n') text += "\\n";
      else if (c == '\r') text += "\\r";
      else text += c;
    }
    text += '\n';
  }
  int fnum = 0;
  if (OPENFILE(file, FOR_BINARY | ACCESS_WRITE | OR_ERROR, fnum) != 0) return false;
  bool written = file_write(fnum, text.data(), text.size()) == 0;
  // The close stands first in the expression so that it runs even after a failed write; a failure
  // of either gives false.
  return file_close(fnum) == 0 && written;
}
