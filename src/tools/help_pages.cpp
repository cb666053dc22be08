// Help pages on disk and the colour markup of the tool screens.
#include <algorithm>
#include <cctype>
#include <vector>

#include "core/fileio.h"
#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/settings_dir.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/keyqueries.h"
#include "tools/help_viewer.h"

namespace {

using std::int32_t;

constexpr int32_t kUiSelected = 3;
constexpr int32_t scR = 19, scCtrl = 29, scS = 31, scG = 34, scF3 = 61, scShift = 97, scWin = 121;

// While this is empty, help_folders leaves out the third folder.
std::string g_engine_data_dir;

// The three places in the order they are tried; the program's folder is the
// one used when none holds what is looked for.
std::vector<std::string> help_folders() {
  // The order matters beyond the search: find_help_dir falls back on index 1, so the program's
  // folder must stay second.
  std::vector<std::string> folders{documents_dir() + "/mvlhelp", program_dir_path() + "mvlhelp"};
  if (!g_engine_data_dir.empty()) folders.push_back(add_trailing_slash(g_engine_data_dir) + "mvlhelp");
  return folders;
}

bool fired(int32_t key) { return keyval(key) > 1; }
bool held(int32_t key) { return (keyval(key) & 1) != 0; }

std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Puts the key into a path as it stands, so callers check help_key_is_plain first.
std::string page_path(const std::string& key) {
  const std::string file = key + ".txt";
  return find_help_dir(file) + "/" + file;
}

}  // namespace

bool help_key_is_plain(const std::string& key) {
  // The length 3 is given because the set contains a NUL, at which a plain C string would end. Two
  // dots are refused anywhere, so "a..b" is no valid key either.
  return !key.empty() && key.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
         key.find("..") == std::string::npos;
}

void set_help_engine_data_dir(const std::string& folder) { g_engine_data_dir = folder; }

std::string find_help_dir(const std::string& file) {
  const std::vector<std::string> folders = help_folders();
  for (const std::string& folder : folders) {
    // An empty name asks for the first folder that exists, whatever it holds.
    if (file.empty() ? is_directory(folder) : is_file(folder + "/" + file)) return folder;
  }
  return folders[1];
}

bool help_page_exists(const std::string& key) { return help_key_is_plain(key) && is_file(page_path(key)); }

std::string load_help_file(const std::string& key) {
  // A missing page yields this text and not an error, so a caller that must tell the difference
  // uses help_page_exists.
  const std::string missing = "No help found for \"" + key + "\"";
  if (!help_key_is_plain(key)) {
    debug_at_errlvl(ErrorLevel::DebugLine, "load_help_file: refused the help key \"" + key +
                                               "\": a key is a plain name, without \"/\", \"\\\" or \"..\"");
    return missing;
  }
  const std::string path = page_path(key);
  int fnum = 0;
  if (!is_file(path) || OPENFILE(path, FOR_INPUT, fnum) != 0) return missing;
  OpenedFile held_file(fnum);
  std::string text, line;
  while (file_read_line(fnum, line)) text += line + "\n";
  return text;
}

void save_help_file(const std::string& key, const std::string& text) {
  if (!help_key_is_plain(key)) {
    debug_and_notify("Help for \"" + key + "\" not saved: a help key is a plain name, without \"/\", \"\\\" or \"..\"");
    return;
  }
  // The page goes to the first folder that exists, which may come before the one it was loaded
  // from. The next lookup still finds the saved page, since it tries the folders in the same
  // order.
  const std::string folder = find_help_dir("");
  if (!is_directory(folder) && makedir(folder) != 0) {
    debug_and_notify("\"" + folder + "\" does not exist and could not be created.");
    return;
  }
  std::string body = text;
  // For text made up of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
  // body is erased.
  body.erase(body.find_last_not_of(" \r\n") + 1);
  // Every line ends in CR LF, whatever the edited text held.
  std::string out;
  std::size_t start = 0;
  // The "<=" lets the last line through without a line feed, and turns an empty body into one
  // blank line. "a\nb\n\n" is trimmed to "a\nb" and written as "a\r\nb\r\n".
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    start = end + 1;
  }
  const std::string path = folder + "/" + key + ".txt";
  if (replace_whole_file(path, out) != WholeFileWrite::Written) {
    debug_and_notify("help file \"" + path + "\" is not writeable.");
  }
}

std::string fgcolor_markup(int32_t colour, const std::string& text) {
  // Colour 7 and "Hi" give "${K7}Hi${K-1}". Empty text gives the opening code alone, which leaves
  // the colour on for what follows.
  return "${K" + std::to_string(colour) + "}" + (text.empty() ? "" : text + "${K-1}");
}

// Takes the text first and the colour second, the reverse of fgcolor_markup.
std::string bgcolor_markup(const std::string& text, int32_t colour) {
  return "${KB" + std::to_string(colour) + "}" + (text.empty() ? "" : text + "${KB-1}");
}

std::string highlight_search_matches(const std::string& text, const std::string& search, int32_t cursor,
                                     int32_t& count) {
  count = 0;
  if (search.empty()) return text;
  // The matches are found in the page text alone and marked afterwards, so
  // a search never finds the codes the marking puts in.
  const std::string haystack = lower(text), needle = lower(search);
  const std::size_t n = needle.size();
  // The length test comes first because compare throws when the position lies past the end.
  const bool at_cursor = cursor >= 0 && std::size_t(cursor) <= haystack.size() &&
                         haystack.compare(std::size_t(cursor), n, needle) == 0;
  const int32_t background = rgb_to_master_index(150, 150, 0);
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  while (true) {
    std::size_t at = haystack.find(needle, from);
    // The occurrence at the cursor is taken even where an earlier one
    // overlaps it.
    if (at_cursor && copied <= std::size_t(cursor) && (at == std::string::npos || at + n > std::size_t(cursor)))
      at = std::size_t(cursor);
    if (at == std::string::npos) break;
    out.append(text, copied, at - copied);
    std::string marked = bgcolor_markup(text.substr(at, n), background);
    if (at_cursor && at == std::size_t(cursor)) marked = fgcolor_markup(uilook_at(kUiSelected), marked);
    out += marked;
    ++count;
    // Continues behind the match, so marked pieces do not overlap: "aaaa" holds "aa" twice. The
    // search is not empty, so each round moves forward.
    copied = from = at + n;
  }
  out.append(text, copied, std::string::npos);
  return out;
}

// Gives 1 for the next match, -1 for the previous one and 0 for no step. Ctrl+S and Ctrl+R have
// fixed directions and are tested first; Shift turns F3 and Win+G round.
int32_t search_step_keys() {
  const bool ctrl = held(scCtrl);
  if (ctrl && fired(scS)) return 1;
  if (ctrl && fired(scR)) return -1;
  if (fired(scF3) || (held(scWin) && fired(scG))) return held(scShift) ? -1 : 1;
  return 0;
}
