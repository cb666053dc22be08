/*
 * Identifies a game folder by its internal name, checks whether the game asks for more than this
 * engine supports, and holds the script and trigger names. check_game_compatibility goes through
 * record sizes, fixbits, the element count and the script header in turn. The first three share a
 * warning that is not repeated for the same source path, while script problems get their own
 * message. The name tables are filled by load_script_names and handed out by reference.
 * reset_compatibility_state clears both the tables and the warning state.
 */
#include "gamedata/gamefolder.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/records.h"
#include "core/strings.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "graphics/draw/uicolors.h"
#include "storage/lumps.h"

const char kDownloadSentence[] = " Check the MAVERLIN website for the newest version of the player.";

namespace {

// Highest values in a game's script header that pass without a message; an equal value still
// passes.
constexpr std::int32_t kSupportedQsp = 1;
constexpr std::int64_t kUnknownFixbitLines = 32;
constexpr std::int32_t kSupportedQsz = 3;
constexpr std::int32_t kSupportedMaxFunction = 726;

// The flag is needed beside the path: before the first warning the path is empty, and an empty
// source path would otherwise count as already warned.
std::string g_warned_path;
bool g_warned = false;
std::vector<ScriptName> g_script_names;
std::vector<ScriptName> g_triggers;

std::string first_line(const std::string& path) {
  std::vector<std::string> lines;
  if (!lines_from_file(lines, path, false) || lines.empty()) return "";
  return lines[0];
}

// The fields after the header line, separated by commas or line ends, with
// blanks and quotes around a field dropped.
std::vector<std::string> input_fields(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  // Trims one field, removes a surrounding pair of quotes and stores it. The size test keeps a
  // lone quote as it is, since one character can't be both ends of a pair.
  auto finish = [&] {
    std::size_t a = field.find_first_not_of(" \t\r");
    std::size_t b = field.find_last_not_of(" \t\r");
    std::string f = a == std::string::npos ? "" : field.substr(a, b - a + 1);
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
    fields.push_back(f);
    field.clear();
  };
  for (char c : text) {
    if (c == ',' || c == '\n') finish();
    else field += c;
  }
  // Text without a closing separator still gives its last field, while a separator at the very end
  // adds no empty one.
  if (!field.empty()) finish();
  return fields;
}

// Reads an optional sign and the digits after it and ignores the rest: "12b" gives 12, and text
// that starts otherwise gives 0.
std::int32_t leading_int(const std::string& text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t v = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
    v = v * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication by 10 within 64 bits, however long
    // the number is.
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return std::int32_t(negative ? -v : v);
}

void check_record_sizes() {
  std::int64_t length = 0;
  int fnum = 0;
  if (OPENFILE(workingdir_file("binsize.bin"), FOR_BINARY | ACCESS_READ, fnum) == 0) {
    length = file_length(fnum);
    file_close(fnum);
  }
  // The limit allows two bytes for each kind this engine knows, so a longer file lists kinds it
  // doesn't know. A file that can't be opened counts as length 0.
  if (length > 2 * kBinsizeKinds) {
    debug_at_errlvl(ErrorLevel::DebugLine, "binsize.bin length " + std::to_string(length));
    unsupported_rpg_warning();
    return;
  }
  // Length 0 is an error only when gen word 95 is above 5; otherwise the sizes are still compared
  // below.
  if (length == 0 && gen()[95] > 5) {
    showerror_at_caller(
        "This game is corrupt: binsize.bin lump is missing. Contact the MAVERLIN developers for help", false,
        false);
    return;
  }
  for (std::int32_t kind = 0; kind < kBinsizeKinds; kind++) {
    std::int32_t current = curbinsize(kind);
    if (current % 2) {
      showerror_at_caller("Oh noes! curbinsize(" + std::to_string(kind) + ")=" + std::to_string(current), true,
                          true);
    }
    std::int32_t game = GETBINSIZE(kind);
    // A game record larger than the engine's own holds words the engine has no place for, while a
    // smaller one passes. Each such kind is logged, but the warning box is not repeated.
    if (current < game) {
      debug_at_errlvl(ErrorLevel::DebugLine, "getbinsize(" + std::to_string(kind) + ") = " + std::to_string(game) +
                                                 ", but curbinsize = " + std::to_string(current));
      unsupported_rpg_warning();
    }
  }
}

void check_scripts() {
  std::string qsp = game_lump("qsp");
  if (!real_isfile(qsp)) return;
  std::string folder = tmpdir_path();
  std::string header_file = folder + "qs";
  // A header left from an earlier unlumping must go first, or it could be read in place of this
  // game's own.
  delete_file_if_present(header_file);
  unlumpfile(qsp, "qs", folder, false, false);
  QSPHeader header;
  load_qsp_header(header_file, header);
  if (!header.valid) {
    gamedata_hooks().slice_popup_message("The scripts in this game appear to be corrupt.");
    return;
  }
  if (header.qsp_format > kSupportedQsp || header.qsz_format > kSupportedQsz ||
      header.max_function > kSupportedMaxFunction) {
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "Future QS format: qspin ver='" + header.qspin_version + "' plotscr ver='" +
                        header.plotscr_version + "' qsp ver=" + std::to_string(header.qsp_format) +
                        " (supported=" + std::to_string(kSupportedQsp) + ") qsz ver=" +
                        std::to_string(header.qsz_format) + " (supported=" + std::to_string(kSupportedQsz) +
                        ") max func=" + std::to_string(header.max_function) + " (supported=" +
                        std::to_string(kSupportedMaxFunction) + ")");
    gamedata_hooks().slice_popup_message(
        std::string("This game has scripts that are not supported in this version of the MAVERLIN.") +
        kDownloadSentence);
  }
}

// Records of 20 words: the id, then the name two characters a word.
void read_name_records(const std::string& path, bool triggers) {
  int fnum = 0;
  if (OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    debug_at_errlvl(ErrorLevel::LogOnly, filename_of_path(path) + " missing");
    return;
  }
  OpenedFile file(fnum);
  if (triggers) g_triggers.reserve(std::size_t(file_length(fnum) / 40));
  std::vector<int> record(20);
  // Reading goes on until loadrecord fails, so no count is needed beforehand.
  for (int i = 0; loadrecord(record, fnum, 20, i, false, false); i++) {
    ScriptName entry{record[0], int_array_packed_string(record, 1, 36)};
    if (triggers) {
      if (entry.id == 0) entry.name = "[" + entry.name + "]";
      g_triggers.push_back(entry);
      // A trigger goes into both tables: with its own id in g_triggers, and under 16384 plus its
      // position in g_script_names, so the third record gets 16386. A name in brackets marks an id
      // of 0 in either table.
      g_script_names.push_back({16384 + i, entry.name});
    } else {
      g_script_names.push_back(entry);
    }
  }
}

}  // namespace

// Neither a dot nor a slash passes, so a valid name can't lead to another folder or bring an
// extension of its own.
bool valid_archinym(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

std::string read_archinym(const std::string& folder) {
  std::string lump = add_trailing_slash(folder) + "archinym.lmp";
  std::string name;
  // The search for a .gen file runs only when archinym.lmp is missing. A lump that is there but
  // has an empty first line fails the check below instead.
  if (is_file(lump)) {
    name = ascii_lowercase(first_line(lump));
  } else {
    debug_at_errlvl(ErrorLevel::LogOnly, lump + " unreadable");
    std::vector<std::string> found;
    findfiles(folder, "*.gen", fileTypeFile, false, found);
    if (!found.empty()) {
      debug_at_errlvl(ErrorLevel::LogOnly, "But found " + found[0]);
      name = ascii_lowercase(strip_extension(filename_of_path(found[0])));
    }
  }
  // The archinym names files that the upgrade rewrites and deletes: a name
  // that is not a plain file-name part would reach outside the folder.
  if (!valid_archinym(name)) {
    showerror_at_caller(folder + " doesn't appear to be an MAVERLIN game: doesn't contain crucial data files", true,
                        false);
    return "";
  }
  return name;
}

std::string read_archinym_version() {
  std::vector<std::string> lines;
  if (!lines_from_file(lines, workingdir_file("archinym.lmp"), false) || lines.size() < 2) return "";
  return lines[1];
}

void unsupported_rpg_warning() {
  const std::string& path = game_session().game_source_path;
  if (g_warned && path == g_warned_path) return;
  // Set before the hooks run, so a nested call for the same game returns at once.
  g_warned = true;
  g_warned_path = path;
  debug_at_errlvl(ErrorLevel::DebugLine, "Unsupported RPG file!");
  std::string text = "${K" + std::to_string(uilook_at(13)) + "}Unsupported RPG File${K-1}" +
                     "\n\nThis game has features that are not supported in this version of the MAVERLIN." +
                     kDownloadSentence + "\n" + "Press any key to continue, but " +
                     "be aware that some things might not work right...";
  const GameDataHooks& h = gamedata_hooks();
  h.centered_message_box(text, uilook_at(1), 0);
  h.fadein_to_palette(master(), 500);
  h.wait_for_any_key();
}

void check_game_compatibility() {
  check_record_sizes();
  GETFIXBIT(0);
  // Counts eight bits a byte; the cap keeps the bit numbers within the 32-bit argument of
  // GETFIXBIT.
  std::int64_t bits = std::min<std::int64_t>(8 * fixbits_file_length(), INT32_MAX);
  // A newer engine's game sets a few bits past ours; a damaged file may set
  // millions, so only the first ones get a line each.
  std::int64_t unknown = 0;
  for (std::int64_t bit = sizefixbits + 1; bit < bits; bit++) {
    if (!GETFIXBIT(std::int32_t(bit))) continue;
    // The count goes on past the limit for the closing line: 40 unknown bits give 32 lines and
    // then "8 more".
    if (++unknown > kUnknownFixbitLines) continue;
    debug_at_errlvl(ErrorLevel::DebugLine, "Unknown fixbit " + std::to_string(bit) + " set");
    unsupported_rpg_warning();
  }
  if (unknown > kUnknownFixbitLines)
    debug_at_errlvl(ErrorLevel::DebugLine,
                    "... and " + std::to_string(unknown - kUnknownFixbitLines) + " more unknown fixbits set");
  // Lowering the loaded value itself keeps later code that reads this word within the 64 elements
  // an enemy has room for.
  if (gen()[89] > 64) {
    unsupported_rpg_warning();
    gen()[89] = 64;
  }
  check_scripts();
}

void load_qsp_header(const std::string& file, QSPHeader& header) {
  header = QSPHeader{};
  if (!real_isfile(file)) {
    debug_at_errlvl(ErrorLevel::DebugLine, "load_qsp_header: Could not open " + file);
    return;
  }
  std::string text = read_whole_text_file(file);
  std::size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  // Files with CR LF line ends leave a carriage return here, which would make the bare signature
  // 13 characters long and send it down the wrong branch.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.compare(0, 12, "QuillSpindle") != 0 || line.size() < 12) {
    debug_at_errlvl(ErrorLevel::DebugLine, "load_qsp_header: bad header '" + line + "'");
    return;
  }
  header.valid = true;
  // A line of just the signature means that the details follow as fields. A longer line carries
  // the version itself, and the other fields keep their defaults.
  if (line.size() == 12) {
    std::vector<std::string> f = input_fields(end == std::string::npos ? "" : text.substr(end + 1));
    // Missing fields become empty text, which leading_int turns into 0, so a short header stays
    // within the limits in check_scripts.
    f.resize(5);
    header.qspin_version = f[0];
    header.qsp_format = leading_int(f[1]);
    header.plotscr_version = f[2];
    header.qsz_format = leading_int(f[3]);
    header.max_function = leading_int(f[4]);
  } else {
    header.qspin_version = std::to_string(static_cast<unsigned char>(line[12])) +
                           (line.size() > 14 ? line.substr(14) : std::string());
  }
}

// Callers get the live table: load_script_names and reset_compatibility_state clear it, which ends
// any reference to its entries.
std::vector<ScriptName>& script_names() { return g_script_names; }
std::vector<ScriptName>& trigger_table() { return g_triggers; }

void load_script_names() {
  g_script_names.clear();
  g_triggers.clear();
  // Triggers are read first, so they come ahead of the plotscr.lst entries in g_script_names.
  read_name_records(workingdir_file("lookup1.bin"), true);
  read_name_records(workingdir_file("plotscr.lst"), false);
}

void reset_compatibility_state() {
  g_warned = false;
  g_warned_path.clear();
  g_script_names.clear();
  g_triggers.clear();
}
