/*
 * Fills a slice tree with one of the game's slice collections, from the game's own file where
 * there is one and otherwise from a default tree built in code. load_slice_collection makes that
 * choice and hands the caller's root to the default builder of the kind. A builder makes detached
 * slices through Node, whose setters return the node so that calls chain, joins them with add, and
 * ends with finish, which hangs the top slices below root. Other code finds the slices by lookup
 * code: PLANK_MENU_APPEND needs the plank_holder codes and SET_PLANK_STATE the
 * plank_menu_selectable ones.
 */
#include "slices/slice_collections.h"

#include "core/debuglog.h"
#include "core/filesys.h"
#include "core/paths.h"
#include "graphics/sprites/spritefiles.h"
#include "slices/slice_collections_private.h"
#include "slices/slice_lookup.h"
#include "slices/slice_persist.h"
#include "slices/slice_types.h"

namespace collections {

// The slice starts without a parent, so nothing deletes it with a tree until add or finish gives
// it one. If none could be made, sl_ is null and the setters that write fields directly skip it,
// which keeps a chain of calls going.
Node::Node(std::int32_t type, std::int32_t lookup) : sl_(NewSliceByType(type, nullptr, lookup)) {}

Node& Node::xy(std::int32_t x, std::int32_t y) {
  if (sl_) sl_->Pos = {x, y};
  return *this;
}
Node& Node::size(std::int32_t w, std::int32_t h) {
  if (sl_) sl_->Size = {w, h};
  return *this;
}
Node& Node::width(std::int32_t w) {
  if (sl_) sl_->Size.x = w;
  return *this;
}
Node& Node::height(std::int32_t h) {
  if (sl_) sl_->Size.y = h;
  return *this;
}
Node& Node::align(std::int32_t h, std::int32_t v) {
  if (sl_) sl_->AlignHoriz = h, sl_->AlignVert = v;
  return *this;
}
Node& Node::anchor(std::int32_t h, std::int32_t v) {
  if (sl_) sl_->AnchorHoriz = h, sl_->AnchorVert = v;
  return *this;
}
Node& Node::centred() { return align(1, 1).anchor(1, 1); }
// The order is top, left, right, bottom: pad(5, 8, 8, 16) leaves 5 above and 16 below.
Node& Node::pad(std::int32_t t, std::int32_t l, std::int32_t r, std::int32_t b) {
  if (sl_) {
    sl_->PaddingTop = t;
    sl_->PaddingLeft = l;
    sl_->PaddingRight = r;
    sl_->PaddingBottom = b;
  }
  return *this;
}
// The builders pair mode 1 with a fixed height and mode 2 with a fixed width, the size that
// filling leaves to them.
Node& Node::fill(std::int32_t mode) {
  if (sl_) sl_->Fill = -1, sl_->FillMode = mode;
  return *this;
}
Node& Node::clip() {
  if (sl_) sl_->Clip = -1;
  return *this;
}

Node& Node::rect_style(std::int32_t style, std::int32_t translucent, std::int32_t fuzzfactor) {
  ChangeRectangleSlice(sl_, style, -999, -999, -3, translucent, fuzzfactor);
  return *this;
}
// Takes the foreground first, while ChangeRectangleSlice takes the background first, so the two
// are swapped on the way: rect_colours(20, -999, -2) arrives as style -2, bgcol -999, fgcol 20,
// border -2.
Node& Node::rect_colours(std::int32_t fgcol, std::int32_t bgcol, std::int32_t border, std::int32_t translucent) {
  ChangeRectangleSlice(sl_, -2, bgcol, fgcol, border, translucent);
  return *this;
}
Node& Node::text(const std::string& s, std::int32_t col, std::int32_t outline, std::int32_t wrap, std::int32_t bgcol) {
  ChangeTextSlice(sl_, s, col, outline, wrap, bgcol);
  return *this;
}
Node& Node::grid(std::int32_t rows, std::int32_t cols) {
  ChangeGridSlice(sl_, rows, cols);
  return *this;
}
Node& Node::panel(std::int32_t vertical, std::int32_t primary, std::int32_t pixels, double percent,
                  std::int32_t padding) {
  ChangePanelSlice(sl_, vertical, primary, pixels, percent, padding);
  return *this;
}
Node& Node::sprite_type(std::int32_t type) {
  ChangeSpriteSlice(sl_, type);
  return *this;
}

// From here on the child belongs to this slice and is deleted with it. SetSliceParent puts it
// last, so the order of the calls is the order of the siblings.
Node& Node::add(Node child) {
  if (sl_ && child.sl_) SetSliceParent(child.sl_, sl_);
  return *this;
}
Node& Node::add(std::initializer_list<Node> children) {
  for (const Node& ch : children) add(ch);
  return *this;
}

// Turns root into a filling container and hangs the finished top slices below it in list order.
// Root is written to without a check, so it must not be null; load_slice_collection tests that
// before it calls a builder.
void finish(Slice* root, std::initializer_list<Node> tops) {
  Slice* container = NewSliceByType(slContainer, nullptr, 0);
  // Root changes type but stays the same slice, because callers keep using their pointer:
  // PLANK_MENU_APPEND searches the collection after loading it and then deletes it.
  if (container) ReplaceSliceType(root, container);
  root->Fill = -1;
  for (const Node& top : tops) {
    if (top.slice()) SetSliceParent(top.slice(), root);
  }
}

}  // namespace collections

using collections::Node;

namespace {

constexpr std::int32_t kOn = -1;  // a boolean setting turned on

// One button of the item screen's top row: a plank menu entry of its own.
Node item_button(std::int32_t lookup, std::int32_t text_width, const char* text) {
  // Text widths here are 8 pixels for each character of the unexpanded insert code: "${EXIT}" has
  // 7 characters and gets 56, "${TRASH}" has 8 and gets 64. A line of text is 10 high.
  return Node(slContainer, lookup)
      .pad(0, 4, 4, 0)
      .fill()
      .add({Node(slRectangle, lookup::plank_menu_selectable).fill().rect_colours(20, -999, -2),
            Node(slText, lookup::plank_menu_selectable).size(text_width, 10).text(text, -2)});
}

// The spell-list and spell planks differ in colour, width and text.
void spell_plank(Slice* root, std::int32_t fgcol, std::int32_t text_width, const char* text) {
  // Position and size serve the template by itself; PLANK_MENU_APPEND turns Fill on in the copy it
  // puts into a menu.
  Node holder = Node(slContainer, lookup::plank_holder).xy(110, 90).size(88, 8);
  // Both slices carry the selectable code, so SET_PLANK_STATE reaches both. With the default look,
  // state 1 shows the rectangle and gives the text colour -5, while state 0 hides the rectangle
  // and gives the text -2, the colour it starts with here.
  holder.add(Node(slRectangle, lookup::plank_menu_selectable)
                 .width(88)
                 .fill(2)
                 .rect_colours(fgcol, -999, -2)
                 .add(Node(slText, lookup::plank_menu_selectable).size(text_width, 10).text(text, -2)));
  collections::finish(root, {holder});
}

}  // namespace

// Kind 5 with id 0 gives "slicetree_5_0.reld" in the working directory. Trailing slashes are
// stripped before one is added, so the directory may come with or without them.
std::string slice_collection_path(std::int32_t kind, std::int32_t id) {
  std::string name = "slicetree_" + std::to_string(kind) + "_" + std::to_string(id) + ".reld";
  return add_trailing_slash(strip_trailing_slashes(game_file_hooks().working_dir())) + name;
}

// The defaults depend on the kind alone: any id without a file of its own gets the same tree.
void load_slice_collection(Slice* root, std::int32_t kind, std::int32_t id) {
  if (!root) return debug("load_slice_collection null ptr");
  // The file may be stored in other upper or lower case than the name built here, which matters on
  // case-sensitive file systems.
  std::string path = find_path_anycase(slice_collection_path(kind, id), fileTypeFile);
  if (is_file(path)) {
    // Once the file exists the default is not tried, whatever the load makes of it. Only script
    // collections pass their id on; other kinds pass -1.
    SliceLoadFromFile(root, path, false, kind == collection_kind::script ? id : -1);
    return;
  }
  switch (kind) {
    case collection_kind::item_screen: return default_item_screen_collection(root);
    case collection_kind::item_plank: return default_item_plank_collection(root);
    case collection_kind::status_screen: return default_status_screen_collection(root);
    case collection_kind::label_value_plank: return default_label_value_plank_collection(root);
    case collection_kind::spell_screen: return default_spell_screen_collection(root);
    case collection_kind::spell_list_plank: return default_list_plank_collection(root);
    case collection_kind::spell_plank: return default_attack_plank_collection(root);
    case collection_kind::virtual_keyboard: return default_virtual_keyboard_collection(root);
    // Root is left as it came. PLANK_MENU_APPEND then finds no plank holder in its empty container
    // and makes the container itself the plank.
    default: debug("WARNING: no default slice collection for collection kind " + std::to_string(kind));
  }
}

void default_item_plank_collection(Slice* root) {
  Node holder = Node(slContainer, lookup::plank_holder).xy(140, 70).size(117, 8).pad(0, 4, 4, 0);
  // The name and the count are both selectable, so they change colour together with the highlight.
  holder.add({Node(slRectangle, lookup::plank_menu_selectable).fill().rect_colours(19, -999, -2),
              Node(slText, lookup::plank_menu_selectable).size(56, 10).text("${ITEM}"),
              Node(slText, lookup::plank_menu_selectable).size(48, 10).align(2, 0).anchor(2, 0).text("${NUM}")});
  collections::finish(root, {holder});
}

void default_item_screen_collection(Slice* root) {
  // The button row is 8 high and the item list below starts at y 8 in the same scroll slice, so a
  // change to this height must also move the list.
  Node buttons = Node(slGrid).height(8).fill(1).grid(0, 3);
  buttons.add({item_button(lookup::item_exitbutton, 56, "${EXIT}"), item_button(lookup::item_sortbutton, 56, "${SORT}"),
               item_button(lookup::item_trashbutton, 64, "${TRASH}")});
  // The bottom padding of 16 keeps the list clear of the description bar, which is 16 high.
  Node main = Node(slContainer).pad(5, 8, 8, 16).fill();
  main.add(Node(slRectangle)
               .pad(6, 6, 6, 5)
               .fill()
               .rect_style(0)
               .add(Node(slScroll).fill().clip().add(
                   {buttons, Node(slGrid, lookup::item_itemlist).xy(0, 8).height(8).fill(1).grid(0, 3)})));
  Node desc = Node(slContainer).height(16).align(2, 2).anchor(1, 2).pad(0, 2, 2, 0).fill(1);
  desc.add(Node(slRectangle).fill().rect_style(1).add(
      Node(slText).size(56, 10).centred().text("${DESC}", -14, kOn)));
  collections::finish(root, {main, desc});
}

void default_label_value_plank_collection(Slice* root) {
  Node holder = Node(slContainer, lookup::plank_holder).xy(70, 50).size(129, 10);
  // Neither text has the selectable code, so SET_PLANK_STATE changes nothing in this plank.
  holder.add({Node(slText).size(64, 10).text("${LABEL}"),
              Node(slText).size(48, 10).align(2, 0).anchor(2, 0).text("${CUR}")});
  collections::finish(root, {holder});
}

void default_list_plank_collection(Slice* root) { spell_plank(root, -9, 88, "${LISTNAME}"); }
void default_attack_plank_collection(Slice* root) { spell_plank(root, -8, 72, "${ATTACK}"); }

void default_spell_screen_collection(Slice* root) {
  Node lists = Node(slPanel).fill().panel(-2, -1, 98, 0.0);
  // The grid starts with a sample rectangle in the colour of the list planks. It is an ordinary
  // child of the menu, so clear_spell_planks removes it; planks appended without clearing first
  // would come after it.
  lists.add({Node(slContainer)
                 .pad(11, 10, 4, 6)
                 .fill()
                 .add(Node(slRectangle)
                          .pad(4, 2, 2, 4)
                          .fill()
                          .rect_style(1)
                          .add(Node(slScroll).fill().clip().add(
                              Node(slGrid, lookup::spell_listlist)
                                  .height(8)
                                  .fill(1)
                                  .add(Node(slRectangle).fill().rect_colours(-9, -999, -2))))),
             Node(slContainer)
                 .pad(19, 5, 9, 8)
                 .fill()
                 .add(Node(slRectangle).height(17).fill(1).rect_style(1).add(
                     Node(slText).size(88, 10).centred().text("${HERONAME}", -14)))});
  Node footer = Node(slContainer).fill();
  // The first line and the description share one lookup code, so hiding them means handling both
  // slices. The second line and the cancel and cost strip lack the code and stay.
  footer.add({Node(slRectangle, lookup::spell_hide_if_no_list).height(1).fill(1).rect_colours(-999, -16, -3),
              Node(slText, lookup::spell_hide_if_no_list).xy(4, 3).size(56, 10).text("${DESC}", -16),
              Node(slRectangle).xy(0, 12).height(1).fill(1).rect_colours(-999, -16, -3),
              Node(slContainer)
                  .height(13)
                  .align(0, 2)
                  .anchor(0, 2)
                  .fill(1)
                  .add({Node(slText).xy(12, 2).size(72, 10).text("${CANCEL}", -2),
                        Node(slText).xy(-10, 2).size(56, 10).align(2, 0).anchor(2, 0).text("${COST}", -16)})});
  // The 26 pixels match the footer: 12 down to the second line, 1 for that line and 13 for the
  // strip.
  Node spells = Node(slPanel).fill().panel(kOn, 1, 26, 0.0);
  // The spell grid also holds a sample entry, which clear_spell_planks deletes like the one in the
  // list grid.
  spells.add({Node(slContainer)
                  .pad(4, 6, 6, 4)
                  .fill()
                  .add(Node(slScroll).fill().clip().add(
                      Node(slGrid, lookup::spell_spelllist)
                          .height(8)
                          .fill(1)
                          .grid(0, 3)
                          .add(Node(slContainer).fill().add(
                              Node(slRectangle).width(84).fill(2).rect_colours(-8, -999, -2))))),
              footer});
  Node top = Node(slContainer).pad(9, 5, 5, 8).fill();
  top.add(Node(slRectangle).fill().rect_style(0, 1).add(
      Node(slPanel)
          .fill()
          .panel(kOn, -1, -1, 0.42)
          .add({lists, Node(slContainer).pad(0, 2, 2, 10).fill().add(Node(slRectangle).fill().rect_style(1).add(spells))})));
  collections::finish(root, {top});
}

void default_status_screen_collection(Slice* root) {
  Node info = Node(slContainer).fill();
  info.add({Node(slText).xy(0, 4).size(88, 10).align(1, 0).anchor(1, 0).text("${HERONAME}"),
            Node(slText).xy(0, 14).size(144, 10).align(1, 0).anchor(1, 0).text("${LEVLABEL} ${LEV}"),
            Node(slText, lookup::status_hide_if_max_lev)
                .xy(4, 24)
                .size(360, 10)
                .align(1, 0)
                .anchor(1, 0)
                .text("${EXPNEED} ${EXPLABEL} ${FORNEXT} ${LEVLABEL}")});
  Node pictures = Node(slContainer).fill();
  // The portrait sits inside the frame that carries the hide code, so making the frame invisible
  // hides the picture too.
  pictures.add({Node(slSprite, lookup::status_battlesprite).xy(1, 0).size(32, 40).centred(),
                Node(slRectangle, lookup::status_hide_if_no_portrait)
                    .xy(8, -8)
                    .size(50, 50)
                    .align(2, 0)
                    .anchor(2, 0)
                    .rect_style(3)
                    .add(Node(slSprite, lookup::status_portrait).size(50, 50).centred().sprite_type(8))});
  Node header = Node(slRectangle).fill().rect_style(3);
  header.add(Node(slPanel).fill().panel(-2, 1, 45, 0.0).add({info, pictures}));

  auto stat_text = [](std::int32_t lookup, std::int32_t y, std::int32_t w, std::int32_t h, const char* text) {
    return Node(slText, lookup).xy(0, y).size(w, h).align(1, 0).anchor(1, 0).text(text);
  };
  Node values = Node(slScroll).pad(2, 4, 4, 2).fill().clip();
  // Each label and its value share a hide code, so both must be handled together. Values start 10
  // below their labels and the groups 31 apart, at 3, 34 and 65. The level MP value has two lines,
  // hence height 20: it ends at 95, and the money follows at 101.
  values.add({stat_text(lookup::status_hide_if_no_hp, 3, 80, 10, "${HPLABEL}"),
              stat_text(lookup::status_hide_if_no_hp, 13, 136, 10, "${HPCUR}/${HPMAX}"),
              stat_text(lookup::status_hide_if_no_mp, 34, 80, 10, "${MPLABEL}"),
              stat_text(lookup::status_hide_if_no_mp, 44, 136, 10, "${MPCUR}/${MPMAX}"),
              stat_text(lookup::status_hide_if_no_lmp, 65, 104, 10, "${LEVMPLABEL}"),
              stat_text(lookup::status_hide_if_no_lmp, 75, 248, 20,
                        "${LMP1}/${LMP2}/${LMP3}/${LMP4}\n${LMP5}/${LMP6}/${LMP7}/${LMP8}"),
              Node(slText).xy(0, 101).size(64, 10).align(1, 0).anchor(1, 0).text("${MONEY}", -17)});
  Node stats_page = Node(slPanel).fill().panel(-2, -1, -1, -1.0, 12);
  stats_page.add({Node(slRectangle)
                      .fill()
                      .rect_style(3)
                      .add(Node(slScroll).pad(2, 4, 4, 2).fill().add(
                          Node(slGrid, lookup::status_statlist).height(10).fill(1))),
                  Node(slRectangle).fill().rect_style(3).add(values)});
  Node pages = Node(slSelect, lookup::status_page_select).fill();
  // The order of the children is the order of the pages: statistics first, then elements. The
  // elements text has no fixed size; it fills its box and wraps.
  pages.add({stats_page, Node(slRectangle).pad(4, 8, 8, 4).fill().rect_style(3).add(
                             Node(slText).fill().text("${ELEMENTS}", -999, -2, kOn))});

  Node top = Node(slContainer).pad(8, 8, 8, 8).fill();
  top.add(Node(slRectangle).fill().rect_style(3, 1, 45).add(
      Node(slPanel).pad(8, 8, 8, 12).fill().panel(kOn, -1, 42, 0.0, 8).add({header, pages})));
  collections::finish(root, {top});
}
