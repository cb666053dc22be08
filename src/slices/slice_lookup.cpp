/*
 * Translates lookup codes to names and finds or changes slices by their code. Negative codes are
 * named from the built-in tables, positive ones from a text file in the game's working directory,
 * and 0 stands for no code. The tree functions share one walk, stepping with NextSliceInTree from
 * a root until it runs out. Reading the name file and expanding text codes go through g_hooks,
 * which holds plain defaults until set_slice_lookup_hooks replaces them.
 */
#include "slices/slice_lookup.h"

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/paths.h"
#include "graphics/sprites/spritefiles.h"
#include "slices/slice.h"
#include "slices/slice_types.h"

namespace {

void plain_lines(std::vector<std::string>& lines, const std::string& file) { lines_from_file(lines, file, false); }
// Returns the text as it is, so insert codes stay visible until a real expander is installed.
std::string unexpanded(const std::string& text, const InsertCodeArgs&) { return text; }

const SliceLookupHooks kDefaultHooks{plain_lines, unexpanded};
// Defined after kDefaultHooks because it is copied from it, and objects in one source file are
// initialised in the order of their definitions.
SliceLookupHooks g_hooks = kDefaultHooks;

// One run of built-in codes: first, first - 1, ... named in that order.
struct CodeGroup {
  // Codes run downwards from first, so names[i] belongs to first - i. In the group starting at
  // -200, code -202 is the third name, "editor thingbrowser back holder".
  std::int32_t first;
  const char* const* names;
  std::int32_t count;
};

// In this and the following tables the position of a name fixes its code. Adding or removing one
// in the middle would rename the codes after it, so new names belong at the end.
const char* const kEditorSplash[] = {"editor splash menu"};
const char* const kThingBrowser[] = {
    "editor thingbrowser thinglist",     "editor thingbrowser plank sprite",   "editor thingbrowser back holder",
    "editor thingbrowser mode indicator", "editor thingbrowser new holder",     "editor thingbrowser noscroll area",
    "editor thingbrowser filter holder", "editor thingbrowser type query",     "editor thingbrowser filter text"};
const char* const kPromptForString[] = {"editor prompt for string text", "editor prompt for string caption"};
const char* const kSpriteSetEditor[] = {
    "editor ssed list",         "editor ssed set templ",     "editor ssed frame holder",   "editor ssed frame templ",
    "editor ssed frame sprite", "editor ssed info text",     "editor ssed palette grid",   "editor ssed palette text",
    "editor ssed set info",     "editor ssed set",           "editor ssed palette root",   "editor ssed info text right",
    "editor ssed caption text"};
const char* const kEnemySprite[] = {"editor enemy sprite"};
const char* const kGame[] = {"root",
                             "textbox text",
                             "textbox portrait",
                             "textbox choice0",
                             "textbox choice1",
                             "script layer",
                             "textbox layer",
                             "string layer",
                             "maproot",
                             "obsolete overhead",
                             "walkabout layer",
                             "hero layer",
                             "npc layer",
                             "walkabout sprite",
                             "walkabout shadow",
                             "backdrop",
                             "textbox box",
                             "textbox portrait box",
                             "textbox choice box",
                             "textbox root",
                             "map overlay",
                             "reserve"};
const char* const kScreens[] = {"status portrait",
                                "status walkabout",
                                "status battlesprite",
                                "status page select",
                                "status statlist",
                                "status hide if no mp",
                                "status hide if no lmp",
                                "status hide if max lev",
                                "plank holder",
                                "status hide if no portrait",
                                "item itemlist",
                                "item exitbutton",
                                "item sortbutton",
                                "item trashbutton",
                                "plank menu selectable",
                                "spell listlist",
                                "spell spelllist",
                                "spell hide if no list",
                                "spell cancelbutton",
                                "virtual keyboard button",
                                "virtual keyboard buttontext",
                                "virtual keyboard shift",
                                "virtual keyboard symbols",
                                "virtual keyboard select",
                                "virtual keyboard entrytext",
                                "virtual keyboard del",
                                "virtual keyboard enter",
                                "shop buy info panel",
                                "status hide if no hp"};
const char* const kPathfind[] = {"pathfind dest display"};

// Takes the count from the array type, so it stays right when a name is added to a table.
template <std::size_t N>
constexpr CodeGroup group(std::int32_t first, const char* const (&names)[N]) {
  return {first, names, static_cast<std::int32_t>(N)};
}
// The ranges must not overlap, because the search takes the first group that matches. A table that
// grows needs free codes below its last one.
const CodeGroup kGroups[] = {
    group(-100, kEditorSplash),     group(-200, kThingBrowser), group(-300, kPromptForString),
    group(-400, kSpriteSetEditor),  group(-500, kEnemySprite),  group(lookup::root, kGame),
    group(lookup::status_portrait, kScreens), group(lookup::pathfind_dest_display, kPathfind),
};

// Map layers are named by number instead of from a table: the code 3 below map_layer0 becomes "map
// layer3".
constexpr std::int32_t kMapLayers = 16;

std::string builtin_name(std::int32_t code) {
  for (const CodeGroup& g : kGroups) {
    // The range includes first and ends before first - count, which keeps the index between 0 and
    // count - 1.
    if (code <= g.first && code > g.first - g.count) return g.names[g.first - code];
  }
  if (code <= lookup::map_layer0 && code > lookup::map_layer0 - kMapLayers) {
    return "map layer" + std::to_string(lookup::map_layer0 - code);
  }
  // An empty name tells the caller that the code is unknown.
  return "";
}

// The code is used directly as a line index counted from 0, so code 1 is the second line of the
// file. The file is read again on each call, which matters when many names are needed in a loop. A
// code past the last line gives an empty name.
std::string game_codename(std::int32_t code) {
  std::vector<std::string> lines;
  g_hooks.decoded_lines_from_file(lines, add_trailing_slash(game_file_hooks().working_dir()) + "slicelookup.txt");
  if (static_cast<std::size_t>(code) < lines.size()) return lines[static_cast<std::size_t>(code)];
  return "";
}

}  // namespace

void set_slice_lookup_hooks(const SliceLookupHooks& hooks) {
  // Defaults are filled into a copy, as the caller's struct is const. The parameter does not hide
  // the namespace of the same name on the next line, since a name before :: is looked up among
  // namespaces, types and templates alone.
  SliceLookupHooks h = hooks;
  hooks::fill_defaults(h, kDefaultHooks, &SliceLookupHooks::decoded_lines_from_file,
                       &SliceLookupHooks::expand_insert_codes);
  g_hooks = h;
}
// The reference is to the live table, so it shows later changes by the set and reset functions.
const SliceLookupHooks& slice_lookup_hooks() { return g_hooks; }
void reset_slice_lookup_state() { g_hooks = kDefaultHooks; }

// The fallback also covers a blank line in the name file: code 7 without a name becomes "Lookup7".
// Code 0 gives an empty string even when a fallback is asked for.
std::string SliceLookupCodename(std::int32_t code, bool fallback) {
  if (code == 0) return "";
  std::string name = code < 0 ? builtin_name(code) : game_codename(code);
  if (name.empty() && fallback) name = "Lookup" + std::to_string(code);
  return name;
}

std::string SliceLookupCodenameOf(Slice* sl, bool fallback) {
  if (!sl) return "[nullptr]";
  return SliceLookupCodename(sl->Lookup, fallback);
}

// Returns the first match in tree order, with -1 accepting any slice type. Passing the last result
// as startafter continues the search behind it, so repeated calls step through the matches;
// without it the root itself can match.
Slice* LookupSlice(std::int32_t code, Slice* root, std::int32_t slicetype, Slice* startafter) {
  if (!root) {
    debug("LookupSlice null root slice");
    return nullptr;
  }
  // Slices without a code hold 0, so searching for it would return an arbitrary one of them.
  if (code == 0) return nullptr;
  Slice* sl = startafter ? NextSliceInTree(startafter, root) : root;
  for (; sl; sl = NextSliceInTree(sl, root)) {
    if (sl->Lookup == code && (slicetype == -1 || sl->SliceType == slicetype)) return sl;
  }
  return nullptr;
}

// A missing slice is logged and created under root, so callers can go on with a slice of the type
// they asked for. The tree may therefore grow during what looks like a plain search.
Slice* LookupSliceSafe(std::int32_t code, Slice* root, std::int32_t slicetype) {
  if (Slice* found = LookupSlice(code, root, slicetype)) return found;
  if (!root) return nullptr;
  std::string type_name = slicetype == -1 ? "any" : SliceTypeNameOfId(slicetype);
  debug("Builtin slice collection missing " + type_name + " slice with lookup code " + std::to_string(code));
  // The wildcard -1 is no type that can be created, so a container is made instead.
  return NewSliceByType(slicetype == -1 ? slContainer : slicetype, root, code);
}

void HIDE_SLICES_BY_LOOKUP_CODE(Slice* root, std::int32_t code, std::int32_t hide) {
  if (!root) return report_engine_bug("HIDE_SLICES_BY_LOOKUP_CODE: null slice ptr");
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root)) {
    // The bits are inverted, so hide has to be 0 or -1: -1 gives 0, hidden, and 0 gives -1,
    // visible. A hide of 1 would give -2, which still counts as visible. Passing 0 also reveals
    // slices that were hidden before.
    if (sl->Lookup == code) sl->Visible = ~hide;
  }
}

void SET_SPRITES_BY_LOOKUP_CODE(Slice* root, std::int32_t code, std::int32_t spritetype, std::int32_t record,
                                std::int32_t palette) {
  if (!root) return report_engine_bug("SET_SPRITES_BY_LOOKUP_CODE: null slice ptr");
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root)) {
    // The type is checked as well because slices of other types may carry the same code.
    if (sl->Lookup == code && sl->SliceType == slSprite) ChangeSpriteSlice(sl, spritetype, record, palette);
  }
}

namespace {

// Covers the descendants of parent but not parent itself. Calling it on a plank holder therefore
// expands that plank, while a holder met further down is skipped with everything in it.
void expand_children(Slice* parent, const InsertCodeArgs& args) {
  for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) {
    // A plank holder is the template of planks, each expanded on its own.
    if (ch->Lookup == lookup::plank_holder) continue;
    if (ch->SliceType == slText) {
      if (TextSliceData* dat = GetTextSliceData(ch)) {
        // The unexpanded text is saved before the first change and used as the source from then
        // on. Without it a second call would find the codes already replaced and could not show
        // new values.
        if (dat->s_orig.empty()) dat->s_orig = dat->s;
        ChangeTextSlice(ch, g_hooks.expand_insert_codes(dat->s_orig, args));
      }
    }
    // Runs for text slices too, as they can have children of their own.
    expand_children(ch, args);
  }
}

}  // namespace

void EXPAND_SLICE_TEXT_INSERT_CODES(Slice* root, const InsertCodeArgs& args) {
  if (!root) return report_engine_bug("EXPAND_SLICE_TEXT_INSERT_CODES: null slice ptr");
  expand_children(root, args);
}
