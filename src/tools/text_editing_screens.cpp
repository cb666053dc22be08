// The full-screen text editors: the multi-line editor with its export, and
// the chooser of an output folder and file name.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/filesys.h"
#include "core/messages.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/text/text_measure.h"
#include "graphics/text/text_render.h"
#include "menus/menu_nav.h"
#include "menus/standard_menu.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"
#include "tools/help_viewer.h"
#include "tools/prompts.h"
#include "tools/text_editing.h"
#include "tools/tools_floor.h"

namespace {

using std::int32_t;

constexpr int32_t kCancel = -9;
constexpr int32_t scTab = 15, scF1 = 59, scF2 = 60, scF3 = 61, scUp = 72, scDown = 80,
                  scDelete = 83, scAnyEnter = 120;
constexpr int32_t kUiBackground = 0, kUiMenuItem = 1, kUiSelected = 3, kUiSelectedFlash = 4, kUiHighlight = 7,
                  kUiText = 13;
// The multi-line editor ignores F1 to F3 in its frames 0 to 24; typing and the cancel key work
// from frame 0.
constexpr int32_t kLockedFrames = 25;
// Shared by the text slice, stredit and the scrolling, which have to agree on how many lines are
// in view.
constexpr int32_t kEditorLines = 18;
constexpr int32_t kMaxText = 9999999;

bool fired(int32_t key) { return keyval(key) > 1; }
// The added 1 keeps index 0 apart from a plain 0: 0 becomes -1 and 7 becomes -8.
int32_t ui_code(int32_t n) { return -(n + 1); }

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Bytes 127 to 160 draw as nothing in the fonts.
std::string shown_path(std::string path) {
  for (char& c : path) {
    const auto b = static_cast<unsigned char>(c);
    // Changes the by-value copy only, so the path used for the file keeps its real bytes. Without
    // the unsigned cast, byte 130 could read as -126 and miss the range.
    if (b >= 127 && b <= 160) c = '?';
  }
  return path;
}

// Has to get the same width as stredit, or the line count and the cursor's line disagree. A slice
// under 8 pixels wide gives width 0, which is raised to 1.
int32_t wrapped_line_count(const std::string& text, int32_t wrap_width) {
  std::vector<std::string> lines;
  split_string(wordwrap(text, std::max(1, wrap_width), "\n"), lines, "\n");
  return int32_t(lines.size());
}

std::string trim_spaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Texts typed or named by the user: no markup read in them.
int32_t plain_width(const std::string& text) { return text_width(text, 0, false); }

void print_centred(const std::string& text, int32_t y, int32_t fg, int32_t bg) {
  textcolor(fg, bg);
  print_string(text, (get_resolution().x - plain_width(text)) / 2, y, vpage);
}

// The link itself is looked at, not its target, so a dangling link counts as existing, and so does
// a directory.
bool exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

// Each frame passes the text through stredit, copies it into the text slice, scrolls to the cursor
// and draws the slices over the kept page. Only the local copy is edited, which is what lets a
// refused change return the text as given.
std::string edit_multiline_text(const std::string& text, const std::string& help_key, bool ask_keep) {
  const XYPair screen = get_resolution();
  SliceTree root(NewSliceByType(slContainer, nullptr, 0));
  root->Size = screen;
  // Starts 200 pixels down and rises 20 a frame, so it stands in place after 10 frames; keys are
  // read meanwhile.
  root->Pos = {0, 200};
  Slice* outer = NewSliceByType(slContainer, root.get(), 0);
  outer->Fill = -1;
  outer->PaddingTop = outer->PaddingLeft = outer->PaddingRight = outer->PaddingBottom = 4;
  RectangleSliceData plain;
  plain.bgcol = plain.fgcol = ui_code(kUiBackground);
  Slice* box = NewRectangleSlice(outer, plain);
  box->Fill = -1;
  box->PaddingTop = box->PaddingLeft = box->PaddingRight = box->PaddingBottom = 8;
  TextSliceData body;
  body.s = text;
  body.wrap = -1;
  body.line_limit = kEditorLines;
  body.show_insert = -1;
  Slice* text_slice = NewTextSlice(box, body);
  text_slice->Fill = -1;
  MenuState bar;
  bar.size = kEditorLines - 1;

  KeptScreen kept;
  std::string edited = text;
  int32_t cursor = 0;
  for (int32_t frame = 0;; ++frame) {
    schedule_tick(30, 0);
    SETKEYS(true);
    // Nobody is left to answer: the text stays as it was given.
    if (tools_headless_end()) {
      edited = text;
      break;
    }
    const int32_t wrap_width = text_slice->Size.x / 8;
    const int32_t line = stredit(edited, cursor, kMaxText, kEditorLines, wrap_width);
    if (fired(kCancel)) {
      // Without ask_keep a changed text is kept without a question.
      if (edited == text || !ask_keep) break;
      const int32_t keep = two_choice_prompt("Keep changes to this text?", "Yes", "No", 0, -1);
      if (keep == 1) edited = text;
      // 0 keeps the changes and 1 has just put the old text back; a negative answer returns to the
      // editing.
      if (keep >= 0) break;
    }
    if (frame >= kLockedFrames) {
      if (fired(scF1) && !help_key.empty()) help_viewer(help_key);
      if (fired(scF2)) export_string_to_file(edited);
      if (fired(scF3)) import_string_from_file(edited);
    }
    TextSliceData* dat = GetTextSliceData(text_slice);
    dat->s = edited;
    // An import can leave a text shorter than the cursor, which stredit set before it, so the
    // drawn position is held within the text.
    dat->insert = std::clamp(cursor, 0, int32_t(edited.size()));
    const int32_t count = wrapped_line_count(edited, wrap_width);
    int32_t first = std::max(std::min(dat->first_line, line - 1), line - (kEditorLines - 2));
    // Stops at the ends of the text: 30 lines scroll no further than 12, and a text of 18 lines or
    // fewer stays at 0.
    dat->first_line = std::clamp(first, 0, std::max(0, count - kEditorLines));
    root->Pos.y = std::max(0, root->Pos.y - 20);
    copy_page(kept.page, vpage);
    DrawSlice(root.get(), vpage);
    bar.top = dat->first_line;
    bar.last = count - 1;
    draw_page_scrollbar(bar, 0, vpage, 0);
    setvispage(vpage);
    DOWAIT();
  }
  // Slides out from wherever the box stands, even when the user left while it was still rising. No
  // keys are read here.
  while (root->Pos.y <= 200) {
    schedule_tick(17, 0);
    root->Pos.y += 20;
    copy_page(kept.page, vpage);
    DrawSlice(root.get(), vpage);
    setvispage(vpage);
    DOWAIT();
  }
  return edited;
}

void export_string_to_file(const std::string& text) {
  // Left empty, so the chooser starts in the current directory; the folder picked is not
  // remembered for the next export.
  std::string folder;
  const std::string chosen =
      browse_for_folder("Name of text file to export to?", ".txt", folder, "export_string_to_file", "", true);
  if (chosen.empty()) return;
  const std::string path = chosen + ".txt";
  // Only answer 0, Yes, goes on to the writing.
  if (is_file(path) && two_choice_prompt(quoted(shown_path(path)) + " already exists. Do you want to overwrite it?",
                                         "Yes", "No", 1, 1) != 0)
    return;
  if (fileiswriteable(path) && write_text_file_crlf(text, path)) {
    debug_and_notify("Successfully wrote the text to " + quoted(path));
  } else {
    debug_and_notify("File " + quoted(path) + "  is not writeable");
  }
}

// The on_folder flag decides which of the two rows gets the keys. The result lacks the extension,
// so the caller has to append the same one that was tested here.
std::string browse_for_folder(const std::string& caption, const std::string& extension, std::string& folder,
                              const std::string& help_key, const std::string& default_name, bool ask_overwrite) {
  std::string name = default_name;
  // Comes before the test for an empty folder, so that a file path that leaves no directory still
  // falls back to the current one.
  if (is_file(folder)) folder = strip_trailing_slashes(directory_of_path(folder));
  if (folder.empty()) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
  }
  bool on_folder = false;
  bool blink = false;
  while (true) {
    schedule_tick(55, 0);
    SETKEYS(true);
    blink = !blink;
    // A folder already picked stays in the caller's variable even when the name is cancelled.
    if (fired(kCancel) || tools_headless_end()) return "";
    if (fired(scF1)) help_viewer(help_key);
    if (fired(scUp) || fired(scDown)) on_folder = !on_folder;
    // The name is handled only in the other branch, so the Enter that opens the file browser
    // cannot also confirm the name in the same frame.
    if (fired(scTab) || (on_folder && fired(scAnyEnter))) {
      const std::string picked = host_tool_hooks().browse(10, folder, "", "browse_for_folder");
      // A cancelled browse, or a folder that cannot be written to, leaves the folder and the row
      // as they were.
      if (!picked.empty() && is_directory(picked) && dir_is_writable(picked)) {
        folder = strip_trailing_slashes(picked);
        on_folder = false;
      }
    } else if (!on_folder) {
      edit_text_line(name, 40);
      if (fired(scDelete)) name.clear();
      name = sanitize_filename(name);
      if (fired(scAnyEnter)) {
        // Trimmed only on Enter: done each frame, it would remove the space just typed before the
        // next word.
        name = trim_spaces(name);
        if (!name.empty()) {
          const std::string base = add_trailing_slash(folder) + name;
          if (!exists(base + extension)) return base;
          if (!ask_overwrite) {
            debug_and_notify(name + extension + " already exists");
          } else if (two_choice_prompt("That already exists, overwrite?", "Yes", "No", 0, 1) == 0) {
            return base;
          }
        }
      }
    }
    const int32_t focus = uilook_at(blink ? kUiSelectedFlash : kUiSelected), other = uilook_at(kUiMenuItem),
                  back = uilook_at(kUiHighlight), text_col = uilook_at(kUiText);
    clear_page(vpage);
    print_centred(caption, 20, text_col, 0);
    print_centred("Output directory (TAB to select):", 35, text_col, 0);
    print_centred(shown_path(folder), 45, on_folder ? focus : other, back);
    // The placeholder is only drawn; name stays empty, and Enter does nothing with an empty name.
    const std::string shown_name = name.empty() ? "<type filename>" : name;
    const int32_t x = (get_resolution().x - plain_width(shown_name + extension)) / 2;
    textcolor(on_folder ? other : focus, back);
    print_string(shown_name, x, 60, vpage);
    textcolor(text_col, back);
    print_string(extension, x + plain_width(shown_name), 60, vpage);
    setvispage(vpage);
    DOWAIT();
  }
}
