// The help viewer: a page in a box that slides up over the screen, searched
// as the user types and, where the help folder can be written, edited.
#include "tools/help_viewer.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/settings_dir.h"
#include "graphics/draw/uicolors.h"
#include "graphics/input/input_sampling.h"
#include "graphics/input/keyqueries.h"
#include "graphics/pages/gfxlib.h"
#include "graphics/pages/pages.h"
#include "graphics/pages/timing.h"
#include "graphics/pages/window.h"
#include "graphics/screens/hosttools.h"
#include "graphics/screens/modal.h"
#include "graphics/screens/slice_popup.h"
#include "graphics/text/text_measure.h"
#include "script/scriptdialogs.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_types.h"
#include "tools/prompts.h"
#include "tools/text_editing.h"
#include "tools/tools_floor.h"

namespace {

using std::int32_t;

// At 17 ms a frame, the 25 locked frames below add up to about 425 ms.
constexpr double kTickMs = 17;
// Input is ignored while the box slides in.
constexpr int32_t kLockedFrames = 25;
// Not a scancode, but read through keyval in the same way as the keys below.
constexpr int32_t kCancel = -9;
constexpr int32_t scE = 18, scCtrl = 29, scS = 31, scF1 = 59, scF6 = 64, scHome = 71, scUp = 72, scPageUp = 73, scEnd = 79,
                  scDown = 80, scPageDown = 81, scWin = 121;
// Indexes of UI colours. Slices take them through ui_code, which maps 0 to -1 and 13 to -14;
// markup takes what uilook_at returns for them.
constexpr int32_t kUiBackground = 0, kUiMenuItem = 1, kUiHighlight = 7, kUiText = 13;
constexpr int32_t kLineHeight = 10;
const char* const kHelpHelp = "share_helphelp";

// Stands in for the slice editor, so that F6 can call the hook without testing for null.
void no_slice_editor(Slice*) {}
constexpr HelpViewerHooks kDefaultHooks{no_slice_editor};
HelpViewerHooks g_hooks = kDefaultHooks;

// A value of 1 is the held bit alone, so a key that is merely down does not count as fired.
bool fired(int32_t key) { return keyval(key) > 1; }
bool held(int32_t key) { return (keyval(key) & 1) != 0; }
// A slice colour code for UI colour n.
int32_t ui_code(int32_t n) { return -(n + 1); }

// Works byte for byte, so the result has the length of the input and an index found in it is valid
// in the original text. The searches below rely on that. The cast is needed because tolower is
// undefined for negative char values.
std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// root is the owning handle; the other pointers lead to slices in its tree and must not be used
// after it is gone.
struct HelpScreen {
  SliceTree root;
  Slice* box = nullptr;
  Slice* scroll = nullptr;
  Slice* text = nullptr;
  Slice* left = nullptr;
  Slice* right = nullptr;
};

// Returns its argument so that it can wrap the call that makes the slice.
Slice* filling(Slice* sl) {
  sl->Fill = -1;
  return sl;
}

// Builds root, outer, box, inner, scroll and text, each inside the one before. The root starts a
// full screen height down, out of sight, and run() slides it up. The two labels hang from outer,
// not from the box, so the box's padding and clipping do not apply to them.
HelpScreen build_screen(const std::string& page, XYPair screen) {
  HelpScreen s;
  s.root.reset(NewSliceByType(slContainer, nullptr, 0));
  s.root->Size = screen;
  s.root->Pos = {0, screen.y};
  Slice* outer = filling(NewSliceByType(slContainer, s.root.get(), 0));
  outer->PaddingTop = outer->PaddingLeft = outer->PaddingRight = outer->PaddingBottom = 4;
  RectangleSliceData box;
  box.style = 1;
  s.box = filling(NewRectangleSlice(outer, box));
  s.box->PaddingTop = s.box->PaddingLeft = s.box->PaddingBottom = 8;
  s.box->Clip = -1;
  Slice* inner = filling(NewSliceByType(slContainer, s.box, 0));
  inner->PaddingRight = 4;
  s.scroll = filling(NewScrollSlice(inner, ScrollSliceData{}));
  s.scroll->PaddingRight = 4;
  TextSliceData text;
  text.s = page;
  text.wrap = -1;
  text.use_render_text = -1;
  s.text = filling(NewTextSlice(s.scroll, text));
  s.text->FillMode = 1;

  // Both labels are made from this one description; set_labels() gives them their words.
  TextSliceData label;
  label.col = ui_code(kUiMenuItem);
  label.bgcol = boxlook()[1].edgecol;
  label.use_render_text = -1;
  s.left = NewTextSlice(outer, label);
  s.left->AlignVert = 2;
  s.left->Pos = {3, -4};
  s.right = NewTextSlice(outer, label);
  s.right->AlignHoriz = s.right->AnchorHoriz = 2;
  s.right->AlignVert = s.right->AnchorVert = 2;
  s.right->Pos = {-3, -4};
  return s;
}

// One open page. original_ stays as loaded while text_ takes the edits, and a difference between
// them is what makes closing ask about saving. The frame methods pass results on through members:
// find() and edit_frame() leave a position in known_y_ or cursor_line_, and scroll(), called last,
// brings it into view.
class Viewer {
 public:
  // Members are initialised in the order they are declared, so s_ has to stay declared after
  // text_, which build_screen reads.
  Viewer(const std::string& key, XYPair screen)
      : key_(key), screen_(screen), original_(load_help_file(key)), text_(original_),
        s_(build_screen(text_, screen)) {}

  void run();

 private:
  // What run() does after a cancel key: go on, leave, or leave and write the page.
  enum class Next { Stay, Close, SaveAndClose };

  void draw_frame();
  void set_labels();
  Next on_cancel();
  void edit_frame();
  void search_while_editing();
  void view_frame();
  void find(int32_t step);
  void start_editing();
  void scroll();

  std::string key_;
  XYPair screen_;
  std::string original_, text_, search_;
  int32_t cursor_ = 0;       // the search cursor, or the insert cursor while editing
  // Counted by highlight_search_matches when find() runs, and shown in the right label.
  int32_t matches_ = 0;
  // Still -1 in the frame that starts editing, where scroll() already takes its editing branch but
  // stredit has not run yet.
  int32_t cursor_line_ = -1;
  int32_t known_y_ = -1;     // of the cursor's line or a match found this frame
  // Pixels scrolled down from the top of the page; scroll() keeps it between 0 and the part that
  // does not fit.
  int32_t offset_ = 0;
  bool editing_ = false;
  HelpScreen s_;
  KeptScreen kept_;
};

// Copying the kept page first wipes the frame before, so the sliding box leaves no trail. Callers
// schedule the tick beforehand, and DOWAIT ends the frame.
void Viewer::draw_frame() {
  copy_page(kept_.page, vpage);
  set_labels();
  DrawSlice(s_.root.get(), vpage);
  setvispage(vpage);
  DOWAIT();
}

// Runs in every draw_frame(), so a change to search_, matches_ or editing_ shows without any
// further call.
void Viewer::set_labels() {
  s_.left->Visible = s_.right->Visible = editing_ ? 0 : -1;
  if (search_.empty()) {
    ChangeTextSlice(s_.left, "Type to search");
    ChangeTextSlice(s_.right, "");
  } else {
    ChangeTextSlice(s_.left,
                    "Search: " + bgcolor_markup(fgcolor_markup(uilook_at(kUiText), search_), uilook_at(kUiHighlight)));
    ChangeTextSlice(s_.right, "Ctrl+S: next (" + std::to_string(matches_) + " matches)");
  }
}

// Compares contents, so an edit that was typed and then taken back closes without a question.
// Cancelling the question gives -1, which is neither answer and keeps the viewer open.
Viewer::Next Viewer::on_cancel() {
  if (text_ == original_) return Next::Close;
  // The question must not see a close request made before it, and one made
  // while it is up closes the viewer without saving.
  const bool pending = get_quit_request();
  set_quit_request(false);
  const int32_t choice = two_choice_prompt("Save changes to help for \"" + key_ + "\"?", "Yes", "No", 0, -1, "");
  const bool closed = get_quit_request();
  // Either request is put back, so that code running after the viewer still sees it.
  set_quit_request(pending || closed);
  if (closed) return Next::Close;
  if (choice == 0) return Next::SaveAndClose;
  return choice == 1 ? Next::Close : Next::Stay;
}

// Converts pixels to the units of stredit: a scroll area 168 high gives 168 / 10 + 1 = 17 lines,
// and the width is counted in columns of 8. stredit may change both text_ and cursor_, so both are
// handed to the slice afterwards.
void Viewer::edit_frame() {
  const int32_t visible_lines = s_.scroll->Size.y / kLineHeight + 1;
  cursor_line_ = stredit(text_, cursor_, 9999999, visible_lines, s_.text->Size.x / 8);
  ChangeTextSlice(s_.text, text_);
  GetTextSliceData(s_.text)->insert = cursor_;
}

void Viewer::search_while_editing() {
  // The prompt edits a copy, so cancelling leaves search_ and the cursor as they were.
  std::string wanted = search_;
  if (!prompt_for_string(wanted, "Search", 40)) return;
  search_ = wanted;
  if (search_.empty()) return;
  // Starting beyond the cursor lets a repeated search move on from the match it stands on. A start
  // past the end of the text finds nothing, which leads to the second look from the top.
  std::size_t at = lower(text_).find(lower(search_), std::size_t(cursor_) + 2);
  // The second look is in the text's own case.
  if (at == std::string::npos) at = text_.find(search_);
  if (at != std::string::npos) cursor_ = int32_t(at);
}

// Step 0 looks from the cursor itself, so a match stays put while more of its letters are typed.
// Steps 1 and -1 start one place further and wrap round. With matches at 0 and 5 and the cursor at
// 5, step 1 looks from 6, finds none and goes to 0; step -1 from there takes the last match, 5. An
// empty search only renews the page text, to replace the highlighted copy.
void Viewer::find(int32_t step) {
  if (!search_.empty()) {
    const std::string haystack = lower(text_), needle = lower(search_);
    std::size_t at = std::string::npos;
    if (step >= 0) {
      at = haystack.find(needle, std::size_t(cursor_ + step));
      if (at == std::string::npos) at = haystack.find(needle);
    } else {
      if (cursor_ > 0) at = haystack.rfind(needle, std::size_t(cursor_ - 1));
      if (at == std::string::npos) at = haystack.rfind(needle);
    }
    if (at != std::string::npos) {
      cursor_ = int32_t(at);
      TextCharPos pos;
      // Measured in the plain text, because cursor_ does not count the characters of the markup.
      find_text_char_position(pos, text_, cursor_, s_.text->Size.x, 0);
      known_y_ = pos.y;
    }
  }
  // Only the slice gets the marked-up copy; text_ stays plain, so the markup cannot end up in a
  // saved page.
  ChangeTextSlice(s_.text, highlight_search_matches(text_, search_, cursor_, matches_));
}

// There is no way back to viewing: once editing_ is set, it stays set until the viewer closes. A
// folder that cannot be written leaves everything unchanged after the message.
void Viewer::start_editing() {
  const std::string folder = find_help_dir("");
  if (!dir_is_writable(folder)) {
    slice_popup_message("Your \"" + folder + "\" folder is not writable. Try making a copy of it at \"" +
                        documents_dir() + "/mvlhelp\"");
    return;
  }
  editing_ = true;
  ChangeRectangleSlice(s_.box, -1, ui_code(kUiBackground), -999, -2);
  TextSliceData* dat = GetTextSliceData(s_.text);
  // Laid out as stredit wraps it, a character a column, so the cursor's
  // line is the line drawn.
  dat->use_render_text = 0;
  dat->show_insert = -1;
  // The slice may still hold the highlighted copy from find(), in which the insert position would
  // be counted wrongly.
  dat->s = text_;
  cursor_ = cursor_ - 1;
  dat->insert = cursor_;
}

// Cancel with a search present only clears the search. run() tests for closing before it calls
// this, so a single press cannot both clear the search and close the viewer.
void Viewer::view_frame() {
  bool cleared = false;
  if (fired(kCancel) && !search_.empty()) {
    search_.clear();
    cleared = true;
  }
  int32_t step = search_step_keys();
  bool changed = false;
  // Keeps the letters of chords such as Ctrl+S out of the search.
  if (!held(scCtrl) && !held(scWin)) changed = edit_text_line(search_, 60);
  // Typing wins over a search key pressed in the same frame.
  if (changed) step = 0;
  if (changed || step != 0 || cleared) find(step);
}

void Viewer::scroll() {
  const int32_t area = s_.scroll->Size.y;
  // At least 0 for a page that fits, since std::clamp needs its lower bound not above its upper
  // one.
  const int32_t largest = std::max(0, s_.text->Size.y - area);
  const MouseState& mouse = get_mouse_state();
  if (editing_) {
    if (cursor_line_ >= 0) known_y_ = cursor_line_ * kLineHeight;
    if (mouse.held) {
      TextCharPos pos;
      text_layout_info(pos, mouse.position, text_, s_.text->Size.x, s_.text->ScreenPos, 0, false);
      cursor_ = pos.charnum;
      // edit_frame() has already run in this frame, so the slice has to be told of the new
      // position here.
      GetTextSliceData(s_.text)->insert = cursor_;
    }
  } else {
    if (keyval_repeat(scUp, 30)) offset_ -= 8;
    if (keyval_repeat(scDown, 30)) offset_ += 8;
    // A page is 12 pixels less than the area, so a little over one line stays in view.
    if (fired(scPageUp)) offset_ -= area - 12;
    if (fired(scPageDown)) offset_ += area - 12;
    if (fired(scHome)) offset_ = 0;
    if (fired(scEnd)) offset_ = largest;
    offset_ += mouse.wheel_change / 4;
  }
  // Not while the mouse button is down, or the page would move under the pointer. With an area of
  // 160 and a line at y 300, offset_ is brought between 170 and 280, before the limits of the page
  // apply.
  if (known_y_ >= 0 && !mouse.held) {
    offset_ = std::max(offset_, known_y_ + 30 - area);
    offset_ = std::min(offset_, known_y_ - 20);
  }
  offset_ = std::clamp(offset_, 0, largest);
  s_.text->Pos.y = -offset_;
}

void Viewer::run() {
  push_gfxio_state();
  // At least 1, or the closing slide would not end on a very low screen. A height of 200 gives 13
  // pixels a frame, so 16 frames each way.
  const int32_t slide = std::max(1, screen_.y / 15);
  bool save = false;
  set_labels();
  for (int32_t frame = 0;; ++frame) {
    schedule_tick(kTickMs, 0);
    s_.root->Pos.y = std::max(0, s_.root->Pos.y - slide);
    draw_frame();
    SETKEYS(true);
    // A headless run with nothing more to give closes without asking: the
    // question could never be answered.
    if (tools_headless_end()) break;
    // Forgotten every frame, so a match pulls the page into view once and the user can then scroll
    // away from it.
    known_y_ = -1;
    // Comes before the cancel test, so on_cancel() compares text that includes this frame's
    // typing.
    if (editing_) edit_frame();
    if (frame < kLockedFrames) continue;
    if (fired(kCancel) && (editing_ || search_.empty())) {
      const Next next = on_cancel();
      if (next != Next::Stay) {
        save = next == Next::SaveAndClose;
        break;
      }
    }
    if (editing_) {
      if (held(scCtrl) && fired(scS)) search_while_editing();
    } else {
      view_frame();
    }
    if (!editing_ && held(scCtrl) && fired(scE)) start_editing();
    // The key test stops the help about help from opening on top of itself.
    if (fired(scF1) && key_ != kHelpHelp) help_viewer(kHelpHelp);
    if (fired(scF6)) g_hooks.edit_slices(s_.root.get());
    scroll();
  }
  // save is set only by a SaveAndClose answer, so a headless end writes nothing.
  if (save) save_help_file(key_, text_);
  while (s_.root->Pos.y < screen_.y) {
    schedule_tick(kTickMs, 0);
    s_.root->Pos.y += slide;
    draw_frame();
  }
  POP_GFXIO_STATE();
}

// Puts the default back only where the slot still holds our function, so a replacement set by
// other code survives. std::type_identity_t leaves F to be deduced from the slot alone, and a
// plain function name then converts to it.
template <class Table, class F>
void take_back(Table& table, const Table& defaults, F Table::*slot, std::type_identity_t<F> ours) {
  if (table.*slot == ours) table.*slot = defaults.*slot;
}

}  // namespace

void help_viewer(const std::string& key) {
  Viewer viewer(key, get_resolution());
  viewer.run();
}

// Works on a copy in which a null entry gets its default, so run() can call the hook untested.
void set_help_viewer_hooks(const HelpViewerHooks& hooks) {
  g_hooks = hooks;
  hooks::fill_defaults(g_hooks, kDefaultHooks, &HelpViewerHooks::edit_slices);
}

// For each table: copy the one in force, reset it so that its defaults can be read, fill our slot
// in the copy, and set the copy. Leaving out the last step would lose the hooks that others had
// set.
void install_help_viewer_hooks() {
  HostToolHooks tools = host_tool_hooks();
  reset_host_tool_hooks();
  hooks::fill_if_default(tools, host_tool_hooks(), &HostToolHooks::help_viewer, help_viewer);
  set_host_tool_hooks(tools);

  ScriptDialogHooks dialogs = script_dialog_hooks();
  set_script_dialog_hooks(ScriptDialogHooks{});
  hooks::fill_if_default(dialogs, script_dialog_hooks(), &ScriptDialogHooks::show_help, help_viewer);
  set_script_dialog_hooks(dialogs);

  PromptHooks prompts = prompt_hooks();
  set_prompt_hooks(PromptHooks{});
  hooks::fill_if_default(prompts, prompt_hooks(), &PromptHooks::help_page_exists, help_page_exists);
  set_prompt_hooks(prompts);
}

// Undoes the install with the same copy, reset and set steps, using take_back in place of the
// fill.
void reset_help_viewer_state() {
  set_help_engine_data_dir("");
  g_hooks = kDefaultHooks;

  HostToolHooks tools = host_tool_hooks();
  reset_host_tool_hooks();
  take_back(tools, host_tool_hooks(), &HostToolHooks::help_viewer, help_viewer);
  set_host_tool_hooks(tools);

  ScriptDialogHooks dialogs = script_dialog_hooks();
  set_script_dialog_hooks(ScriptDialogHooks{});
  take_back(dialogs, script_dialog_hooks(), &ScriptDialogHooks::show_help, help_viewer);
  set_script_dialog_hooks(dialogs);

  PromptHooks prompts = prompt_hooks();
  set_prompt_hooks(PromptHooks{});
  take_back(prompts, prompt_hooks(), &PromptHooks::help_page_exists, help_page_exists);
  set_prompt_hooks(prompts);
}
