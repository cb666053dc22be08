// Building the browser's rows for a folder: the drives, the path, the
// subfolders and the files of the browse kind, then the order and the
// cursor.
#include "tools/browse_list.h"

#include <algorithm>
#include <cstdlib>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/pages/pages.h"
#include "menus/menu_nav.h"
#include "os/files.h"
#include "tools/file_browser.h"

// Defined here and not in the header, which only declares FILEPREVIEWER: the unique_ptr member
// needs the complete class to destroy what it holds.
BrowseState::BrowseState() = default;
BrowseState::~BrowseState() = default;

namespace {

constexpr std::size_t kMostDrives = 26;
// The last offset of the two-pixel mark within the bar. The bar starts at 5 and is 310 wide, so
// the mark at 5 + 308 ends at 315, exactly on the bar's right edge.
constexpr std::int32_t kProgressEnd = 308;
constexpr std::int32_t kRowPitch = 9;

// Only the name is folded to lower case, so the suffix must be passed in lower case.
bool ends_with_nocase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); i++)
    if (ascii_lower(name[name.size() - suffix.size() + i]) != suffix[i]) return false;
  return true;
}

// Every entry added counts towards the progress bar, one step in 16.
std::size_t add_entry(std::vector<BrowseMenuEntry>& list, BrowseState& state, std::int32_t kind) {
  list.emplace_back();
  list.back().kind = kind;
  const std::size_t last = list.size() - 1;
  if (state.progress_shown && last % 16 == 0) browse_progress_step(state);
  return last;
}

void add_drives(std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  std::vector<std::string> roots;
  list_drives(roots);
  if (roots.size() > kMostDrives) roots.resize(kMostDrives);
  for (const std::string& root : roots) {
    const std::size_t at = add_entry(list, state, kEntryDrive);
    list[at].filename = root;
    list[at].caption = root;
    // Labels are read only on request. The flag is cleared below, so one request covers one build.
    if (!state.read_drive_labels) continue;
    // A drive without a label keeps its bare root, as the root entry does.
    const std::string label = drive_label(root);
    if (!label.empty()) list[at].caption += " " + label;
  }
  // Counts the whole list, which is right only because the caller empties it before adding the
  // drives.
  state.drives_shown = std::int32_t(list.size());
  state.read_drive_labels = false;
}

// $HOME with a trailing "/"; "" when unset, relative or the root itself,
// none of which names a folder of its own on the path.
std::string user_folder() {
  const char* home = std::getenv("HOME");
  if (!home || !is_absolute_path(home)) return "";
  std::string folder = add_trailing_slash(simplify_path(home));
  return folder == path_root_part(folder) ? "" : folder;
}

// The root, the user folder and every further folder of the current one;
// false when the root is not ready, the list then holding the drives alone.
bool add_path(std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  const std::string& folder = state.current_folder;
  const std::size_t slash = folder.find('/');
  // Everything up to and including the first slash: "C:/games/" gives "C:/", and "/home/" gives
  // "/".
  const std::string root = folder.substr(0, slash == std::string::npos ? folder.size() : slash + 1);
  if (!drive_is_ready(root)) {
    state.alert = "Disk not readable";
    state.menu.pt = 0;
    state.menu.top = 0;
    // With the folder cleared, the next build doesn't try the unreadable disk again and shows just
    // the drives until another folder is set.
    state.current_folder.clear();
    return false;
  }
  const std::size_t at = add_entry(list, state, kEntryRoot);
  list[at].filename = root;
  // Drive rows may be left from an earlier build, so the label of the current drive is read again
  // and put on both its row and the root's.
  for (std::int32_t d = 0; d < state.drives_shown && std::size_t(d) < at; d++) {
    if (list[std::size_t(d)].filename != root) continue;
    const std::string label = drive_label(root);
    if (!label.empty()) list[std::size_t(d)].caption = root + " " + label;
    list[at].caption = list[std::size_t(d)].caption;
    break;
  }
  std::string rest = folder.substr(root.size());
  const std::string home = user_folder();
  // The user folder becomes one row, however deep it lies. With root "/", home "/home/user/" and
  // folder "/home/user/games/", the row's filename is "home/user/" and only "games/" is left to
  // split. The trailing slash on home keeps "/home/user2/" from matching.
  if (!home.empty() && starts_with(folder, home) && home.size() > root.size()) {
    const std::size_t user = add_entry(list, state, kEntryPathFolder);
    list[user].filename = home.substr(root.size());
    list[user].caption = filename_of_path(home) + "/";
    rest = folder.substr(home.size());
  }
  for (std::size_t start = 0; start < rest.size();) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    // Repeated slashes make no empty rows: "games//old/" gives "games/" and "old/". The root's
    // filename followed by those of the path rows spells the current folder.
    if (end > start) list[add_entry(list, state, kEntryPathFolder)].filename = rest.substr(start, end - start) + "/";
    start = end + 1;
  }
  return true;
}

bool listed_subfolder(const std::string& name, std::int32_t kind) {
  if (ends_with_nocase(name, ".tmp")) return false;
  // A .rpgdir folder is itself a game when games are browsed and is listed as one by its mask, so
  // showing it as a subfolder too would give it two rows.
  if (kind == kBrowseRpg && ends_with_nocase(name, ".rpgdir")) return false;
  return kind == kBrowseReload || !ends_with_nocase(name, ".saves");
}

// The masks tried, or none (with the engine bug) when the kind has none.
std::vector<std::string> masks_for(const BrowseState& state) {
  if (state.kind < kBrowseAny || state.kind > kBrowseTilemap) {
    report_engine_bug("browse(): unknown file type " + std::to_string(state.kind));
    return {};
  }
  // The caller's mask replaces the kind's own masks, but the kind's checks still run on what it
  // finds.
  if (!state.mask.empty()) return {state.mask};
  if (state.kind == kBrowseAny) report_engine_bug("browse(): browseAny with missing fmask");
  return browse_kind_masks(state.kind);
}

void add_folder_contents(std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  const std::string& folder = state.current_folder;
  std::vector<FolderEntry> found;
  std::string error;
  if (!list_folder(folder, state.show_hidden, found, error)) {
    const std::size_t at = add_entry(list, state, kEntryUnselectable);
    list[at].caption = "Can't read this folder";
    list[at].about = "Can't read " + browse_display_name(folder) + ": " + error;
    state.alert = list[at].about;
  }
  for (const FolderEntry& entry : found)
    if (entry.kind == fileTypeDirectory && listed_subfolder(entry.name, state.kind))
      list[add_entry(list, state, kEntrySubfolder)].filename = entry.name;
  if (state.kind == kBrowseFolder) {
    // The folder itself is offered only when it can be written to; otherwise the user can still
    // move on through the subfolders.
    if (dir_is_writable(folder)) {
      const std::size_t at = add_entry(list, state, kEntrySelectable);
      list[at].caption = "Select this folder";
      list[at].about = browse_display_name(folder);
    }
    return;
  }
  for (const std::string& mask : masks_for(state)) {
    // Only the "*.rpgdir" mask looks for folders. A folder that happens to be called "old.rpg" is
    // therefore not taken for a game file.
    const int wanted = ascii_lowercase(mask) == "*.rpgdir" ? fileTypeDirectory : fileTypeFile;
    for (const FolderEntry& entry : found) {
      if (entry.kind != wanted || !file_mask_matches(mask, entry.name)) continue;
      const std::size_t at = add_entry(list, state, kEntrySelectable);
      list[at].filename = entry.name;
      // The row just added is still the last one, so pop_back removes exactly the rejected file.
      if (!check_browse_file(list[at], state.kind, folder + entry.name)) list.pop_back();
    }
  }
}

// On the first selectable row, else the first subfolder, else the path's
// end.
void place_cursor(const std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  MenuState& menu = state.menu;
  menu.top = 0;
  // Root and path rows pull the cursor along to the end of the path, the first subfolder takes it
  // from there, later subfolders leave it, and the first selectable row ends the search. With
  // drives alone the loop has nothing to visit and the cursor keeps its old row.
  for (std::size_t i = std::size_t(std::max(state.drives_shown, 0)); i < list.size(); i++) {
    const std::int32_t kind = list[i].kind;
    const bool on_subfolder = menu.pt >= 0 && std::size_t(menu.pt) < list.size() &&
                              list[std::size_t(menu.pt)].kind == kEntrySubfolder;
    if (kind == kEntryPathFolder || kind == kEntryRoot || (kind == kEntrySubfolder && !on_subfolder)) {
      menu.pt = std::int32_t(i);
    } else if (kind == kEntrySelectable) {
      menu.pt = std::int32_t(i);
      break;
    }
  }
  menu.first = 0;
  menu.last = std::int32_t(list.size()) - 1;
  correct_menu_state(menu);
}

}  // namespace

std::string browse_display_name(const std::string& name) {
  std::string shown = name;
  for (char& c : shown) {
    // Plain char may be signed, in which case bytes from 128 up would be negative and miss the
    // upper range.
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes too: a line feed in a name would break its row.
    if (byte < 32 || (byte >= 127 && byte <= 160)) c = '?';
  }
  return shown;
}

void build_browse_list(std::vector<BrowseMenuEntry>& list, BrowseState& state) {
  const std::int32_t bottom = state.menu.size * kRowPitch + 32;
  if (state.progress_shown) rectangle(5, bottom, 310, 12, boxlook()[0].edgecol, vpage);
  state.progress = 0;
  // The drive rows at the front are reused between builds: with 3 drives and 20 rows, the first 3
  // stay. A request for labels keeps none, and the mismatch tested below then sets the count to 0,
  // so the drives are listed afresh.
  const std::size_t keep = state.read_drive_labels ? 0 : std::size_t(std::max(state.drives_shown, 0));
  list.resize(std::min(keep, list.size()));
  if (list.size() != std::size_t(std::max(state.drives_shown, 0))) state.drives_shown = 0;
  if (state.drives_shown == 0) {
    list.clear();
    add_drives(list, state);
  }
  if (!state.current_folder.empty() && add_path(list, state)) add_folder_contents(list, state);
  // Captions must be complete before the sort, which compares them.
  for (BrowseMenuEntry& entry : list) {
    entry.display_name = browse_display_name(entry.filename);
    if (entry.caption.empty()) entry.caption = entry.display_name;
  }
  // Drives, root and path folders keep the order they were added in, and sorting starts at the
  // first row of another kind. If there is none, the range is empty and the sort returns at once.
  std::int32_t first_sorted = std::int32_t(list.size());
  for (std::size_t i = 0; i < list.size(); i++) {
    const std::int32_t kind = list[i].kind;
    if (kind == kEntrySubfolder || kind == kEntrySelectable || kind == kEntryUnselectable) {
      first_sorted = std::int32_t(i);
      break;
    }
  }
  sort_browse_entries(list, first_sorted, std::int32_t(list.size()) - 1);
  // Comes after the sort, because the cursor is an index into the final order.
  place_cursor(list, state);
  state.progress_shown = true;
}

void browse_progress_step(BrowseState& state) {
  state.progress = std::min(state.progress + 1, kProgressEnd);
  rectangle(5 + state.progress, state.menu.size * kRowPitch + 33, 2, 5, boxlook()[0].bgcol, vpage);
  setvispage(vpage);
}

void reset_browse_list_state() {}
