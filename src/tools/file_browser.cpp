/*
 * Runs a modal chooser that lets the player walk through drives and folders, and returns the
 * confirmed path or an empty string. browse sets up a 32-bit screen and the font, then loops: keys
 * and mouse change the BrowseState, rebuild refreshes the entries after a folder change, and
 * show_highlighted and draw_browser turn the state into a status text, a preview and a page. The
 * steps signal each other through st.menu.need_update, which show_highlighted clears once it has
 * acted. The path left in g_remembered_folder is where the next call starts when its caller names
 * none.
 */
#include "tools/file_browser.h"

#include <algorithm>
#include <vector>

#include "core/build_info.h"
#include "core/hook_tables.h"
#include "core/filesys.h"
#include "core/numeric.h"
#include "core/paths.h"
#include "core/strings.h"
#include "graphics/draw/colormatch.h"
#include "graphics/draw/palette.h"
#include "graphics/draw/primitives.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/backend_calls.h"
#include "graphics/pages/fades.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/boxes.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "graphics/text/default_font.h"
#include "graphics/text/fonts.h"
#include "graphics/text/text_render.h"
#include "menus/ellipsize.h"
#include "menus/menu_mouse.h"
#include "menus/menu_nav.h"
#include "menus/menu_typing.h"
#include "menus/standard_menu.h"
#include "os/files.h"
#include "platform/music/music.h"
#include "tools/browse_list.h"
#include "tools/file_previewers.h"
#include "tools/help_viewer.h"
#include "tools/tools_floor.h"

namespace {

constexpr std::int32_t kCancel = -9, kUp = -2, kDown = -3;
constexpr std::int32_t scBackspace = 14, scP = 25, scCtrl = 29, scH = 35, scSpace = 57, scF1 = 59, scF5 = 63;
constexpr std::int32_t kUiBackground = 0, kUiMenuItem = 1, kUiDisabled = 2, kUiHighlightA = 7, kUiText = 13,
                       kUiMouseHover = 37;
constexpr std::int32_t kLeftButton = 1;
constexpr double kTickMs = 55, kFadeMs = 500;
constexpr std::int32_t kFont = 1;  // the edged font: rows 9 pixels apart
constexpr std::int32_t kListX = 10, kListY = 20, kRowPitch = 9, kListWide = 320;

std::string g_remembered_folder;

bool pressed(std::int32_t key) { return keyval(key) > 1; }
// Also accepts the value 1, which pressed turns down, so Ctrl can stay down while H or P is
// struck.
bool held(std::int32_t key) { return keyval(key) > 0; }

// A copy of a video page, drawn back and freed however the browser ends.
class KeptPage {
 public:
  // A page without a frame leaves copy_ at -1, and the destructor then has nothing to draw back or
  // free.
  explicit KeptPage(std::int32_t page) : page_(page), copy_(page_frame(page) ? duplicate_page(page) : -1) {}
  // Not copyable, because two owners would free the same duplicate page.
  KeptPage(const KeptPage&) = delete;
  KeptPage& operator=(const KeptPage&) = delete;
  ~KeptPage() {
    if (copy_ < 0) return;
    copy_page(copy_, page_);
    freepage(copy_);
  }

 private:
  std::int32_t page_, copy_;
};

// The page sizes depend on the version bar; the first layout also places
// the list, later ones (after a resize) only its sizes.
void lay_out(BrowseState& st, bool first) {
  const XYPair screen = get_resolution();
  // The size is one less than the rows shown, since drawing runs from top to top + size inclusive.
  // At a height of 200 with the version bar, (200 - 47) / 9 - 1 is 16, so 17 rows fit; the status
  // box then starts at 16 * 9 + 31 = 175 and ends just above the bar at 190.
  const std::int32_t page_size = (screen.y - (st.version_line ? 47 : 37)) / kRowPitch - 1;
  // The list takes the left 320 pixels and the picture's outline takes two more each way. A screen
  // 320 wide gives -2 here, which the image previewer treats as no room.
  st.preview_area = {screen.x - 322, screen.y - 2};
  st.menu.size = page_size;
  if (first) {
    MenuOptions options;
    options.edged = true;
    options.fixed_width = 9999;
    standard_menu_layout(st.menu, options, kListX, kListY, vpage, nullptr);
    // Set again so that the row count worked out above holds, whatever standard_menu_layout left
    // in the menu.
    st.menu.size = page_size;
  }
  st.menu.rect.wide = kListWide;
  st.menu.rect.high = screen.y;
}

std::int32_t path_colour() { return rgb_to_master_index(128, 132, 208); }

struct RowColours {
  std::int32_t fg, bg;
};

RowColours row_colours(std::int32_t kind) {
  switch (kind) {
    case kEntryDrive:
      return {uilook_at(kUiMenuItem), uilook_at(kUiHighlightA)};
    case kEntryPathFolder:
    case kEntryRoot:
      return {path_colour(), uilook_at(kUiDisabled)};
    case kEntrySubfolder:
      return {path_colour(), uilook_at(kUiBackground)};
    case kEntryUnselectable:
      return {uilook_at(kUiDisabled), uilook_at(kUiBackground)};
    default:
      return {uilook_at(kUiMenuItem), uilook_at(kUiBackground)};
  }
}

// Works on its own copy, so only the text drawn gets a "?" for the bytes 127 to 160; the folder
// used for file access keeps its real bytes.
std::string shown_bytes(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) >= 127 && static_cast<unsigned char>(c) <= 160) c = '?';
  return text;
}

// Guards the list accesses that use the cursor: pt has to be tested against 0 before the cast, as
// a negative value would become a huge index. An empty list gives false.
bool cursor_on_entry(const std::vector<BrowseMenuEntry>& list, const BrowseState& st) {
  return st.menu.pt >= 0 && st.menu.pt <= st.menu.last && std::size_t(st.menu.pt) < list.size();
}

std::int32_t bottom_line_y(const BrowseState& st) { return st.menu.size * kRowPitch; }

// Shows the page itself instead of waiting for the main loop, which draws nothing until
// confirm_entry has finished asking about the drive.
void draw_reading_bar(const BrowseState& st) {
  rectangle(5, bottom_line_y(st) + 32, 310, 12, boxlook()[0].edgecol, vpage);
  print_text_at("Reading...", 8, bottom_line_y(st) + 34, uilook_at(kUiText), vpage, false, false);
  setvispage(vpage);
}

void draw_browser(const std::vector<BrowseMenuEntry>& list, const BrowseState& st, const TypingState& typing) {
  clear_page(vpage);
  const XYPair screen = get_resolution();
  edgeboxstyle(4, 3, 312, 14, 0, vpage);
  const bool on_entry = cursor_on_entry(list, st);
  std::string path = st.current_folder;
  // Only the browser with the version bar, the one for kBrowseRpg, adds the highlighted file's
  // name to the folder.
  if (st.version_line && on_entry && list[std::size_t(st.menu.pt)].kind == kEntrySelectable)
    path += list[std::size_t(st.menu.pt)].filename;
  print_text_at(ellipsize_text(shown_bytes(path), 304, true, false, kFont), 8, 6, uilook_at(kUiText), vpage, false,
                false);

  if (on_entry && st.menu.pt >= st.menu.top && st.menu.pt <= st.menu.top + st.menu.size)
    print_text_at(">", 0, kListY + kRowPitch * (st.menu.pt - st.menu.top), uilook_at(kUiText), vpage, false, false);
  // Stops at the last entry when the list is shorter than the page; the loop also tests the list's
  // real size, so a menu range that is too long cannot index past it.
  const std::int32_t end = std::min(st.menu.top + st.menu.size, st.menu.last);
  for (std::int32_t row = st.menu.top; row <= end && std::size_t(row) < list.size(); row++) {
    const BrowseMenuEntry& entry = list[std::size_t(row)];
    RowColours colours = row_colours(entry.kind);
    if (row == st.menu.hover) colours.fg = uilook_at(kUiMouseHover);
    std::string caption = entry.caption;
    // The background forms a bar across the list.
    if (colours.bg != 0 && caption.size() <= 37) caption.resize(38, ' ');
    const bool marked = row == st.menu.pt && !typing.query.empty();
    if (marked) caption = highlight_menu_typing_selection_string(caption, typing);
    textcolor(colours.fg, colours.bg);
    print_string(caption, kListX, kListY + kRowPitch * (row - st.menu.top), vpage, marked, kFont);
  }

  if (st.previewer) st.previewer->draw();
  edgeboxstyle(4, bottom_line_y(st) + 31, 312, 14, 0, vpage);
  print_text_at(st.alert, 8, bottom_line_y(st) + 34, uilook_at(kUiText), vpage, false, false);

  if (st.version_line) {
    rectangle(0, screen.y - 10, 320, 10, uilook_at(kUiDisabled), vpage);
    const std::string version = std::string(version_string) + " " + backend_name() + "/" + music_backend();
    textcolor(uilook_at(kUiMenuItem), 0);
    print_string(version, 8, screen.y - font_line_height(kFont) + 1, vpage, false, kFont);
  }
}

// Type-to-select over the captions' words and the display names' starts.
bool select_entry_by_typing(const std::vector<BrowseMenuEntry>& list, BrowseState& st, TypingState& typing) {
  MenuState& m = st.menu;
  if (m.last < 0 || typing.query.empty()) return false;
  // The clamp gives a valid start even when no entry is highlighted.
  std::int32_t index = std::clamp(m.pt, 0, m.last);
  // A single letter starts the search one entry further on, so it moves away from an entry that
  // already matches. A longer query starts at the cursor and stays there while the entry still
  // fits.
  if (typing.query.size() == 1) wrap_step(index, 0, m.last, 1);
  // Tries last + 1 entries, which is one full round. With last 4, the cursor on 4 and one letter
  // typed, the order is 0, 1, 2, 3 and finally 4 again.
  for (std::int64_t n = 0; n <= m.last; n++) {
    const BrowseMenuEntry& entry = list[std::size_t(index)];
    typing.match_pos = find_word_starting_with(entry.caption, typing.query, "the");
    const std::string name = ascii_lowercase(entry.display_name);
    if (typing.match_pos > 0 || name.compare(0, typing.query.size(), typing.query) == 0) {
      m.pt = index;
      // Kept equal to the cursor, or the main loop would take the jump for a move by other means
      // and clear the query.
      typing.tracked_pt = index;
      return true;
    }
    wrap_step(index, 0, m.last, 1);
  }
  return false;
}

void rebuild(std::vector<BrowseMenuEntry>& list, BrowseState& st) {
  build_browse_list(list, st);
  // Keeps last inside the list, which select_entry_by_typing relies on when it indexes without a
  // test of its own. With 8 entries a last of 9 becomes 7, and with none it becomes -1.
  if (std::size_t(std::max(st.menu.last + 1, 0)) > list.size()) st.menu.last = std::int32_t(list.size()) - 1;
}

// The folder of a path entry: the names from the first entry after the
// drives up to the one confirmed.
std::string path_up_to(const std::vector<BrowseMenuEntry>& list, const BrowseState& st, std::int32_t upto) {
  std::string folder;
  // Nothing is put between the names, so each path entry has to bring its own separator. With two
  // drives shown and entry 4 confirmed, entries 2, 3 and 4 are joined.
  for (std::int32_t i = st.drives_shown; i <= upto && std::size_t(i) < list.size(); i++)
    folder += list[std::size_t(i)].filename;
  return folder;
}

std::string parent_folder(const std::string& folder) {
  // A root has no parent, so both it and an empty folder give an empty string.
  if (folder.empty() || path_root_part(folder) == folder) return "";
  return ancestor_dir(folder, 1);
}

// What confirming the highlighted entry does; true to leave with result.
bool confirm_entry(std::vector<BrowseMenuEntry>& list, BrowseState& st, std::string& result) {
  st.alert.clear();
  st.menu.need_update = -1;
  // A copy, not a reference: rebuild refills the list while the entry is still in scope. The
  // caller must have checked with cursor_on_entry that pt is a valid index.
  const BrowseMenuEntry entry = list[std::size_t(st.menu.pt)];
  switch (entry.kind) {
    case kEntryDrive:
      draw_reading_bar(st);
      if (drive_is_ready(entry.filename)) {
        st.current_folder = entry.filename;
        rebuild(list, st);
      } else {
        st.alert = "No media";
        // Cancels the update asked for above; otherwise show_highlighted would run in the same
        // pass and replace "No media" with "Drive" before it was drawn.
        st.menu.need_update = 0;
      }
      return false;
    case kEntryPathFolder:
    case kEntryRoot:
      st.current_folder = path_up_to(list, st, st.menu.pt);
      rebuild(list, st);
      return false;
    case kEntrySubfolder:
      // The slash is added here because current_folder must end in one: file names are appended to
      // it directly.
      st.current_folder += entry.filename + "/";
      rebuild(list, st);
      return false;
    case kEntrySelectable:
      result = st.current_folder + entry.filename;
      return true;
    default:
      return false;
  }
}

void show_highlighted(const std::vector<BrowseMenuEntry>& list, BrowseState& st) {
  st.alert.clear();
  st.menu.need_update = 0;
  // Unloads before the cursor is tested, so a song or picture also ends when the cursor moves to a
  // folder or to no entry.
  if (st.previewer) st.previewer->unload();
  if (!cursor_on_entry(list, st)) return;
  const BrowseMenuEntry& entry = list[std::size_t(st.menu.pt)];
  switch (entry.kind) {
    case kEntryDrive:
      st.alert = "Drive";
      break;
    case kEntryPathFolder:
      st.alert = "Directory";
      break;
    case kEntrySubfolder:
      st.alert = "Subdirectory";
      break;
    case kEntryRoot:
      st.alert = "Root directory";
      break;
    case kEntrySelectable:
      // Set before load, because a previewer may replace it with its own message, as the music and
      // sound ones do for a format they cannot play.
      st.alert = entry.about;
      if (st.previewer) st.previewer->load(st.current_folder + entry.filename, st);
      break;
    case kEntryUnselectable:
      st.alert = entry.about;
      break;
    default:
      break;
  }
}

// Where the browser starts: the folder shown, and the name to highlight in
// it (a game folder is highlighted in its parent, not opened).
void start_folder(BrowseState& st, std::string& default_path, std::string& highlight) {
  if (g_remembered_folder.empty()) g_remembered_folder = add_trailing_slash(absolute_path(""));
  if (default_path.empty()) default_path = g_remembered_folder;
  default_path = simplify_path(absolute_path(default_path));
  const std::string bare = strip_trailing_slashes(default_path);
  // A folder with the extension rpgdir is handled like a file. "/games/x.rpgdir" starts the
  // browser in "/games/" with "x.rpgdir" to highlight. A path that is not a folder takes the same
  // way.
  if (is_directory(default_path) && ascii_lowercase(file_extension(bare)) != "rpgdir") {
    st.current_folder = add_trailing_slash(default_path);
    return;
  }
  st.current_folder = add_trailing_slash(directory_of_path(bare));
  highlight = filename_of_path(bare);
}

void highlight_entry(const std::vector<BrowseMenuEntry>& list, BrowseState& st, const std::string& name) {
  if (name.empty()) return;
  // Searches from the end, so an entry of the current folder is found before a drive or path entry
  // of the same name nearer the top. Without a match the cursor stays where it was.
  for (std::int32_t i = std::min(st.menu.last, std::int32_t(list.size()) - 1); i >= 0; i--) {
    if (strip_trailing_slashes(list[std::size_t(i)].filename) != name) continue;
    st.menu.pt = i;
    correct_menu_state(st.menu);
    return;
  }
}

std::string host_browse(std::int32_t kind, const std::string& default_folder, const std::string& mask,
                        const std::string& help_key) {
  // browse writes the final path into its argument, so it gets a local copy; the hook's caller
  // sees only the returned path, though the remembered folder still changes.
  std::string start = default_folder;
  return browse(kind, start, mask, help_key, false);
}

}  // namespace

std::string browse(std::int32_t kind, std::string& default_path, const std::string& mask,
                   const std::string& help_key, bool need_fade) {
  BrowseState st;
  st.kind = kind;
  st.mask = mask;
  st.version_line = kind == kBrowseRpg;
  st.previewer = make_file_previewer(kind);
  if (need_fade) fadeout_to_rgb(0, 0, 0, kFadeMs);

  std::string result;
  {
    // The copies are taken before the switch to 32-bit colour. They are drawn back when this block
    // closes, after the old colour depth has been restored.
    const KeptPage page2(2), page3(3);
    const bool was_32bit = using_32bit_color();
    ensure_32bit_color();
    std::vector<std::int32_t> font(FONT_BITMAP_WORDS);
    get_default_font(font.data());
    rebuild_fonts(font.data());
    push_gfxio_state();

    std::string highlight;
    start_folder(st, default_path, highlight);
    lay_out(st, true);
    std::vector<BrowseMenuEntry> list;
    rebuild(list, st);
    highlight_entry(list, st, highlight);
    // Skipped when building the list left a message, since show_highlighted would clear it before
    // it was seen.
    if (st.alert.empty()) st.menu.need_update = -1;

    TypingState typing;
    XYPair screen = get_resolution();
    bool first_frame = true;
    while (true) {
      schedule_tick(kTickMs, 0);
      SETKEYS(true);
      // Leaves with an empty result, just as a cancel does.
      if (tools_headless_end()) break;
      if (get_resolution() != screen) {
        screen = get_resolution();
        lay_out(st, false);
        // Runs after lay_out, so a picture that asks to be reloaded is scaled to the new preview
        // area.
        if (st.previewer) st.previewer->resized(st);
      }
      if (pressed(kCancel)) break;
      if (pressed(scF1)) help_viewer(help_key);
      if (usemenu(st.menu, kUp, kDown)) st.menu.need_update = -1;
      mouse_drag_menu(st.menu, kLeftButton, 10, 1.0);
      // During a search, Space belongs to the query and must not confirm the entry.
      const bool space_types = held(scSpace) && !typing.query.empty();
      if (!space_types && cursor_on_entry(list, st) && menu_confirm_pressed(st.menu) &&
          confirm_entry(list, st, result))
        break;
      // While Ctrl is down the typing search is not run, so Ctrl+H and Ctrl+P do not also look for
      // entries by letter.
      if (held(scCtrl)) {
        if (pressed(scH)) {
          st.show_hidden = !st.show_hidden;
          rebuild(list, st);
          st.menu.need_update = -1;
        }
        auto* images = dynamic_cast<IMAGEPREVIEWER*>(st.previewer.get());
        if (pressed(scP) && images) {
          images->switch_8bit_mode();
          st.menu.need_update = -1;
        }
      } else if (update_select_by_typing(typing, true) && select_entry_by_typing(list, st, typing)) {
        correct_menu_state(st.menu);
        st.menu.need_update = -1;
      }
      // The cursor moved by something other than typing, so the old query no longer belongs to the
      // highlighted entry.
      if (typing.tracked_pt != st.menu.pt) {
        clear_select_by_typing(typing);
        typing.tracked_pt = st.menu.pt;
      }
      if (pressed(scF5)) {
        // Both fields have to be set before rebuild, which hands them to build_browse_list.
        st.drives_shown = 0;
        st.read_drive_labels = true;
        rebuild(list, st);
        st.menu.need_update = -1;
      }
      if (pressed(scBackspace)) {
        st.current_folder = parent_folder(st.current_folder);
        rebuild(list, st);
        st.menu.need_update = -1;
      }
      // Comes after the input steps and before drawing, so several changes in one pass cost a
      // single preview load and the new status text appears at once.
      if (st.menu.need_update) show_highlighted(list, st);
      draw_browser(list, st, typing);
      setvispage(vpage);
      // After a fade-out the palette comes back only now, when the first page is drawn and made
      // visible.
      if (first_frame && need_fade) set_master_palette(library_master_palette());
      first_frame = false;
      DOWAIT();
    }

    POP_GFXIO_STATE();
    rebuild_fonts(current_font_bitmap());
    if (!was_32bit) ensure_8bit_color();
    default_path = result.empty() ? st.current_folder : result;
    // After a choice this holds the file's path, so a later call without a default opens its
    // folder and highlights that file.
    g_remembered_folder = default_path;
    // Ends the preview here, before the kept pages are drawn back, instead of when st goes out of
    // scope.
    st.previewer.reset();
  }
  SETKEYS(false);
  return result;
}

const std::string& remembered_browse_folder() { return g_remembered_folder; }

// Empty bodies, not pure virtual, let a previewer override just what it needs; the music and sound
// ones have no draw or resized.
void FILEPREVIEWER::load(const std::string&, BrowseState&) {}
void FILEPREVIEWER::unload() {}
void FILEPREVIEWER::draw() {}
void FILEPREVIEWER::resized(BrowseState&) {}

void install_file_browser_hooks() {
  HostToolHooks tools = host_tool_hooks();
  // The table is reset for a moment to read its defaults, then the saved copy is put back with
  // browse filled in, so the other hooks survive.
  reset_host_tool_hooks();
  const HostToolHooks defaults = host_tool_hooks();
  hooks::fill_if_default(tools, defaults, &HostToolHooks::browse, host_browse);
  set_host_tool_hooks(tools);
}

void reset_file_browser_state() {
  g_remembered_folder.clear();
  HostToolHooks tools = host_tool_hooks();
  // A hook that somebody else has put in place since is left alone; the remembered folder is
  // cleared either way.
  if (tools.browse != host_browse) return;
  tools.browse = nullptr;
  set_host_tool_hooks(tools);
}
