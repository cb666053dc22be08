// The file browser's list: its rows, the browser's record, building the
// list for a folder (drives, the path, subfolders, the files of one kind
// with the checks that say whether each can be chosen), and the natural
// order of its captions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/xypair.h"
#include "slices/planks.h"

class FILEPREVIEWER;

// What the browser lists (the first argument of browse).
enum BrowseKind : std::int32_t {
  kBrowseAny = 0,  // files matching the caller's mask
  kBrowseMusic = 1,
  kBrowseSfx = 2,
  kBrowseRpg = 3,  // .rpg files and .rpgdir folders
  kBrowseReload = 4,
  kBrowseScripts = 5,
  kBrowseImage = 6,
  kBrowseScreen = 7,  // 320 by 200 images
  kBrowseMasterPal = 8,
  kBrowsePalettedImage = 9,
  kBrowseFolder = 10,
  kBrowseTilemap = 11,
};

// What a row is, and so what confirming it does.
enum BrowseEntryKind : std::int32_t {
  kEntryDrive = 0,
  kEntryPathFolder = 1,  // a folder on the current path
  kEntrySubfolder = 2,
  kEntrySelectable = 3,  // a file, a game folder or "Select this folder"
  kEntryRoot = 4,        // the current drive's root
  kEntryUnselectable = 6,
};

struct BrowseMenuEntry {
  std::int32_t kind = kEntryDrive;
  std::string filename;      // as on disk; folders on the path end in "/"
  std::string display_name;  // filename with bytes 127-160 shown as "?"
  std::string caption;       // the text listed; the display name unless set
  std::string about;         // the bottom line while highlighted
};

struct BrowseState {
  BrowseState();
  ~BrowseState();
  std::string current_folder;  // "" or ending in "/"
  MenuState menu;
  std::int32_t kind = kBrowseAny;
  bool progress_shown = false;  // a rebuild after the first shows progress
  std::int32_t progress = 0;    // the progress bar's length in pixels
  std::int32_t drives_shown = 0;
  std::string alert;  // the bottom line
  bool version_line = false;
  bool show_hidden = false;
  bool read_drive_labels = false;
  std::string mask;
  std::unique_ptr<FILEPREVIEWER> previewer;
  XYPair preview_area{0, 0};
};

// The masks a kind lists by, in order ("*.rpgdir" lists folders); none for
// kinds 0 and 10 and unknown kinds.
std::vector<std::string> browse_kind_masks(std::int32_t kind);
// The name as shown: bytes 127 to 160, and control bytes, as "?".
std::string browse_display_name(const std::string& name);

// Rebuilds the rows for the state's current folder; the cursor and the
// top are placed on the path's end or the first file.
void build_browse_list(std::vector<BrowseMenuEntry>& list, BrowseState& state);
// One more step of the progress bar over the bottom line, presented.
void browse_progress_step(BrowseState& state);

// Checks a file found for browse kind `kind` at path (the current folder
// plus entry.filename): sets its caption and about text, makes it
// unselectable when it can't be chosen; false when it is not to be listed
// at all (a .txt that is no script source).
bool check_browse_file(BrowseMenuEntry& entry, std::int32_t kind, const std::string& path);
// What a RELOAD document is, for its about text (the reason when it is none).
std::string reload_document_about(const std::string& path);

// The captions' natural order: case-insensitive, runs of digits compared by
// value. Below 0 when a sorts first, 0 when equal.
int natural_caption_compare(const std::string& a, const std::string& b);
// Subfolders, then selectable files, then unselectable ones, each in
// natural caption order; ties by the names' bytes.
void sort_browse_entries(std::vector<BrowseMenuEntry>& list, std::int32_t first, std::int32_t last);

// Nothing is kept between builds; here for the floor's reset.
void reset_browse_list_state();
