// The touch-screen keyboard's default collection: a prompt and entry text
// above three pages of keys (lower case, upper case, digits and signs) in a
// Select slice, with the special keys in a grid drawn over the pages.
#include <string>
#include <vector>

#include "slices/slice_collections.h"
#include "slices/slice_collections_private.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

using collections::Node;

namespace {

constexpr std::int32_t kOn = -1;

// A cell of a row: a key with its character, the space key, or one of the
// two kinds of empty cell.
enum class Cell { Key, Space, Empty, Padded };
struct CellSpec {
  Cell kind;
  char ch;
};
constexpr CellSpec key(char c) { return {Cell::Key, c}; }
constexpr CellSpec kSpace{Cell::Space, ' '};
constexpr CellSpec kEmpty{Cell::Empty, 0};
constexpr CellSpec kPadded{Cell::Padded, 0};

using Row = std::vector<CellSpec>;
struct Page {
  Row rows[4];
  std::int32_t space_padding;  // spreads the space key over its empty neighbours
};

std::vector<CellSpec> keys_of(const char* chars) {
  Row row;
  for (const char* c = chars; *c; ++c) row.push_back(key(*c));
  return row;
}

Row between_empties(const char* chars) {
  Row row{kEmpty};
  for (const CellSpec& c : keys_of(chars)) row.push_back(c);
  row.push_back(kEmpty);
  return row;
}

std::vector<Page> pages() {
  const Row letters_last = {kEmpty, key('/'), kPadded, kPadded, kSpace, kPadded, kPadded, key('.'), kEmpty};
  return {
      {{keys_of("qwertyuiop"), keys_of("asdfghjkl"), between_empties("zxcvbnm"), letters_last}, -60},
      {{keys_of("QWERTYUIOP"), keys_of("ASDFGHJKL"), between_empties("ZXCVBNM"), letters_last}, -60},
      {{keys_of("1234567890"),
        keys_of("@#$%&-+()"),
        between_empties("*\"':;!?"),
        {kEmpty, key(','), key('_'), kPadded, kSpace, kPadded, key('\\'), key('.'), kEmpty}},
       -30},
  };
}

Node key_cell(char ch, std::int32_t padl, std::int32_t padr) {
  return Node(slContainer)
      .pad(2, padl, padr, 2)
      .fill()
      .add(Node(slRectangle, lookup::virtual_keyboard_button)
               .fill()
               .rect_colours(-2, -999, -2)
               .add(Node(slText, lookup::virtual_keyboard_buttontext)
                        .size(8, 10)
                        .centred()
                        .text(std::string(1, ch), -14, kOn)));
}

Node cell(const CellSpec& c, std::int32_t space_padding) {
  switch (c.kind) {
    case Cell::Key: return key_cell(c.ch, 2, 2);
    case Cell::Space: return key_cell(' ', space_padding, space_padding);
    case Cell::Padded: return Node(slContainer).pad(2);
    case Cell::Empty: break;
  }
  return Node(slContainer);
}

Node row_grid(const Row& row, std::int32_t space_padding) {
  Node grid = Node(slGrid).fill().grid(0, static_cast<std::int32_t>(row.size()));
  for (const CellSpec& c : row) grid.add(cell(c, space_padding));
  return grid;
}

// Rows 2 to 4 are indented by half a key.
Node indented(Node grid) { return Node(slContainer).pad(0, 16, 16, 0).fill().add(grid); }

Node page(const Page& p) {
  Node rows = Node(slGrid).fill().grid(4, 0);
  rows.add(row_grid(p.rows[0], p.space_padding));
  for (int r = 1; r < 4; ++r) rows.add(indented(row_grid(p.rows[r], p.space_padding)));
  return Node(slContainer).fill().add(rows);
}

// A special key over the first or last cell of a row; it reaches 14 pixels
// past that cell's outer edge. It fills its cell as the other keys do.
Node special_key(bool first, std::int32_t lookup, std::int32_t fgcol, std::int32_t text_width, const char* text) {
  return Node(slContainer)
      .pad(2, first ? -14 : 2, first ? 2 : -14, 2)
      .fill()
      .add(Node(slRectangle, lookup).fill().rect_colours(fgcol, -999, -2).add(
          Node(slText).size(text_width, 10).centred().text(text, -999, kOn)));
}

Node special_row(Node first, Node last) {
  Node grid = Node(slGrid).fill().grid(0, 9);
  grid.add(first);
  for (int c = 2; c <= 8; ++c) grid.add(c == 6 ? Node(slContainer) : Node(slContainer).pad(2));
  grid.add(last);
  return indented(grid);
}

}  // namespace

void default_virtual_keyboard_collection(Slice* root) {
  Node entry = Node(slRectangle).pad(4).fill().rect_colours(-2, -999, -2, 1);
  entry.add(Node(slRectangle).fill().rect_colours(-1, -999, -2).add({
      Node(slText).xy(0, 4).size(72, 10).align(1, 0).anchor(1, 0).text("${PROMPT}", -2, kOn),
      Node(slText, lookup::virtual_keyboard_entrytext).xy(0, 5).size(128, 10).centred().text("This is the text",
                                                                                              -999, -2, -2, -8),
  }));
  Node select = Node(slSelect, lookup::virtual_keyboard_select).fill();
  for (const Page& p : pages()) select.add(page(p));
  Node specials = Node(slGrid).fill().grid(4, 0);
  specials.add({Node(slContainer), Node(slContainer),
                special_row(special_key(true, lookup::virtual_keyboard_shift, -6, 40, "SHIFT"),
                            special_key(false, lookup::virtual_keyboard_del, -6, 24, "DEL")),
                special_row(special_key(true, lookup::virtual_keyboard_symbols, -6, 24, "123"),
                            special_key(false, lookup::virtual_keyboard_enter, -9, 40, "ENTER"))});
  Node keys = Node(slContainer).fill();
  keys.add({select, Node(slContainer).fill().add(specials)});
  Node top = Node(slPanel).fill().panel(kOn, -1, -1, 0.25);
  top.add({entry, keys});
  collections::finish(root, {top});
}
