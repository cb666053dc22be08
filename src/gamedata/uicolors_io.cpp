/*
 * Moves one palette's interface colours and box styles between memory and two stores: a tree node
 * in the cached general.reld and a fixed-size record in uicolors.bin. A load tries the tree first,
 * then the record, then the built-in defaults, and colours that a source lacks are worked out by
 * FillMissingUIColor. A save goes to the tree and then to the record, which has room for the first
 * 18 colours but not the later ones. Loads share an index of palette nodes, trusted only while the
 * document's stamp still matches.
 */
#include "gamedata/uicolors_io.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "core/filelayer.h"
#include "core/messages.h"
#include "core/records.h"
#include "gamedata/general.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// Words of a uicolors.bin record: colours 0-17, then (bgcol, edgecol) of
// each style, then the fifteen borders.
constexpr int kOldColours = 18;
// The header spells this size as 63 in its declaration of uicolors_record_words, so the two must
// agree: 18 + 3 * 15 = 63.
constexpr int kRecordWords = kOldColours + 3 * kBoxStyleCount;

// Word 79 is the highest palette number, not a count: when it holds 2, palettes 0, 1 and 2 exist.
bool palette_exists(std::int32_t palette) { return palette >= 0 && palette <= gen()[79]; }

// Emptying the node first keeps a second save from adding a second set of entries beside the old
// ones.
void write_forpalette(ReloadNode* node, UiLook ui, BoxLook box) {
  FREECHILDREN(node);
  for (std::int32_t n = 0; n < kUiColourCount; n++) {
    SetChildInteger(AppendChildInteger(node, "uilook", n), "col", ui[n]);
  }
  for (std::int32_t n = 0; n < kBoxStyleCount; n++) {
    ReloadNode* style = AppendChildInteger(node, "boxlook", n);
    SetChildInteger(style, "bgcol", box[n].bgcol);
    SetChildInteger(style, "edgecol", box[n].edgecol);
    SetChildInteger(style, "border", box[n].border);
  }
}

// Where each palette's colours are among the children of the "uicolors"
// node, found in one pass when first asked for, so that loading the colours
// of every palette is not quadratic. Only a node whose children are all
// "forpalette" is indexed; any other child leaves the search to run as it
// always did, logging each stranger it passes. The index answers while the
// document's stamp is the one it was built at: any change to the document,
// or its release, makes it be built anew.
struct PaletteIndex {
  RELOAD::DocumentStamp stamp;
  ReloadNode* colours = nullptr;
  bool usable = false;
  std::unordered_map<std::int64_t, ReloadNode*> first_of;  // the node the search finds
};

// Holds bare pointers into the document. They are compared freely but followed only after
// palette_index has matched the stamp.
PaletteIndex g_palettes;

const PaletteIndex& palette_index(ReloadNode* colours) {
  RELOAD::DocumentStamp stamp = StampOf(NodeDocument(colours));
  if (g_palettes.colours == colours && g_palettes.stamp == stamp) return g_palettes;
  // Usable is assumed before the walk, so a node with no children gives a usable, empty index and
  // the load goes on to uicolors.bin.
  g_palettes = PaletteIndex{stamp, colours, true, {}};
  for (ReloadNode* child = FirstChildNode(colours); child; child = NextSiblingNode(child)) {
    if (NodeNameView(child) != "forpalette") {
      g_palettes.usable = false;
      g_palettes.first_of.clear();
      break;
    }
    // try_emplace keeps the first of two nodes with the same palette number, as the plain search
    // in LoadUIColors does by returning at its first match.
    g_palettes.first_of.try_emplace(NodeInteger(child), child);
  }
  return g_palettes;
}

}  // namespace

void forget_uicolors_index() { g_palettes = PaletteIndex{}; }

// A null node is accepted: every colour is then filled in and the box styles stay as the caller
// passed them.
void LoadUIColorsNode(ReloadNode* node, UiLook ui, BoxLook box, const RGBcolor* master) {
  bool found[kUiColourCount] = {};
  if (node) {
    LoadNodeChildren(node, false);
    for (ReloadNode* child = FirstChildNode(node); child; child = NextSiblingNode(child)) {
      std::string_view name = NodeNameView(child);
      std::int64_t n = NodeInteger(child);
      if (name == "uilook") {
        // The number comes from the file and becomes an array index, so it is checked first;
        // kUiColourCount itself is already out of range.
        if (n < 0 || n >= kUiColourCount) {
          debug_at_errlvl(ErrorLevel::DebugLine, "uilook out of range (" + std::to_string(n) + ")");
          continue;
        }
        ui[std::size_t(n)] = std::int32_t(ChildInteger(child, "col"));
        // Marks the colour as read so that the fill below leaves it alone. If a number occurs
        // twice, the later entry wins.
        found[n] = true;
      } else if (name == "boxlook") {
        if (n < 0 || n >= kBoxStyleCount) {
          debug_at_errlvl(ErrorLevel::DebugLine, "boxlook out of range (" + std::to_string(n) + ")");
          continue;
        }
        BoxStyle& style = box[std::size_t(n)];
        style.bgcol = std::int32_t(ChildInteger(child, "bgcol"));
        style.edgecol = std::int32_t(ChildInteger(child, "edgecol"));
        style.border = std::int32_t(ChildInteger(child, "border"));
      } else {
        debug_at_errlvl(ErrorLevel::DebugLine, "loading:2649, in LoadUIColorsNode: unexpected node node:/" + std::string(name));
      }
    }
  }
  // Runs after the whole walk because FillMissingUIColor is handed ui itself: by then it holds
  // every colour the node gave, and the lower-numbered gaps are filled too.
  for (std::int32_t n = 0; n < kUiColourCount; n++) {
    if (!found[n]) ui[n] = FillMissingUIColor(n, ui, master);
  }
}

void LoadUIColors(UiLook ui, BoxLook box, std::int32_t palette, const RGBcolor* master) {
  if (ReloadNode* colours = ChildByName(get_general_reld(), "uicolors")) {
    LoadNodeChildren(colours, false);
    if (const PaletteIndex& index = palette_index(colours); index.usable) {
      // A palette missing from a usable index is known to have no node, so control drops straight
      // to uicolors.bin without a search.
      auto found = index.first_of.find(palette);
      if (found != index.first_of.end()) {
        LoadUIColorsNode(found->second, ui, box, master);
        return;
      }
    } else {
      for (ReloadNode* child = FirstChildNode(colours); child; child = NextSiblingNode(child)) {
        if (NodeNameView(child) != "forpalette") {
          debug_at_errlvl(ErrorLevel::DebugLine,
                          "loading:2589, in LoadUIColors: unexpected node uic:/" + NodeName(child));
        } else if (NodeInteger(child) == palette) {
          LoadUIColorsNode(child, ui, box, master);
          return;
        }
      }
    }
  }
  std::string path = workingdir_file("uicolors.bin");
  std::vector<int> record(kRecordWords, 0);
  std::int32_t size = GETBINSIZE(binUICOLORS);
  int fnum = 0;
  // Checked before any read, since the palette number sets the file offset.
  if (!palette_exists(palette) || OPENFILE(path, FOR_BINARY | ACCESS_READ, fnum) != 0) {
    default_uicolors(master, ui, box);
    return;
  }
  {
    OpenedFile file(fnum);
    for (int w = 0; w < kRecordWords; w++) {
      // Positions count from 1 and the stride is the stored record size. With 126-byte records,
      // word 3 of palette 2 is at 252 + 6 + 1 = 259.
      record[std::size_t(w)] = read_short_at(fnum, std::int64_t(size) * palette + 2 * w + 1);
    }
  }
  for (int n = 0; n < kOldColours; n++) ui[n] = record[std::size_t(n)];
  // Style 2 takes bgcol from word 22, edgecol from word 23 and its border from word 18 + 30 + 2 =
  // 50.
  for (int n = 0; n < kBoxStyleCount; n++) {
    box[n].bgcol = record[std::size_t(kOldColours + 2 * n)];
    box[n].edgecol = record[std::size_t(kOldColours + 2 * n + 1)];
    box[n].border = record[std::size_t(kOldColours + 2 * kBoxStyleCount + n)];
  }
  for (std::int32_t n = kOldColours; n < kUiColourCount; n++) ui[n] = FillMissingUIColor(n, ui, master);
}

bool store_uicolors_node(UiLook ui, BoxLook box, std::int32_t palette) {
  if (!palette_exists(palette)) {
    debug_at_errlvl(ErrorLevel::BugScreen,
                    "SAVEUICOLORS: attempt to save UIcols for nonexistent palette " + std::to_string(palette));
    return false;
  }
  ReloadNode* colours = GetOrCreateChild(get_general_reld(), "uicolors");
  bool rewritten = false;
  // Goes on after a match, so duplicate nodes for one palette all end up with the same colours.
  // Unexpected children are logged and kept.
  for (ReloadNode* child = FirstChildNode(colours); child; child = NextSiblingNode(child)) {
    if (NodeName(child) != "forpalette") {
      debug_at_errlvl(ErrorLevel::DebugLine, "loading:2674, in SaveUIColors: unexpected node uic:/" + NodeName(child));
    } else if (NodeInteger(child) == palette) {
      write_forpalette(child, ui, box);
      rewritten = true;
    }
  }
  if (!rewritten) write_forpalette(AppendChildInteger(colours, "forpalette", palette), ui, box);
  return true;
}

// The inverse of the record layout read in LoadUIColors; a change to one has to be made in the
// other.
std::array<std::int32_t, kRecordWords> uicolors_record_words(UiLook ui, BoxLook box) {
  std::array<std::int32_t, kRecordWords> words{};
  for (int n = 0; n < kOldColours; n++) words[std::size_t(n)] = ui[n];
  for (int n = 0; n < kBoxStyleCount; n++) {
    words[std::size_t(kOldColours + 2 * n)] = box[n].bgcol;
    words[std::size_t(kOldColours + 2 * n + 1)] = box[n].edgecol;
    words[std::size_t(kOldColours + 2 * kBoxStyleCount + n)] = box[n].border;
  }
  return words;
}

void SaveUIColors(UiLook ui, BoxLook box, std::int32_t palette) {
  // A refused palette ends here, before either file is written.
  if (!store_uicolors_node(ui, box, palette)) return;
  save_general_reld();

  int fnum = 0;
  if (OPENFILE(workingdir_file("uicolors.bin"), FOR_BINARY | ACCESS_READ_WRITE | OR_ERROR, fnum) != 0) return;
  std::array<std::int32_t, kRecordWords> words = uicolors_record_words(ui, box);
  // The first write sets the position and the later ones pass -1 to carry on from it. With
  // 126-byte records, palette 2 starts at 253.
  write_short_at(fnum, std::int64_t(GETBINSIZE(binUICOLORS)) * palette + 1, words[0]);
  for (int w = 1; w < kRecordWords; w++) write_short_at(fnum, -1, words[std::size_t(w)]);
  file_close(fnum);
}
