// The builders of the default collections describe each tree top-down in
// code while the slices are still made the way the trees are defined: each
// one detached, its fields set, then its type's change operation applied,
// and only then appended to its parent, children in order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "slices/slice.h"

namespace collections {

class Node {
 public:
  explicit Node(std::int32_t type, std::int32_t lookup = 0);

  Node& xy(std::int32_t x, std::int32_t y);
  Node& size(std::int32_t w, std::int32_t h);
  Node& height(std::int32_t h);
  Node& width(std::int32_t w);
  Node& align(std::int32_t h, std::int32_t v);
  Node& anchor(std::int32_t h, std::int32_t v);
  // Aligned and anchored at the centre both ways.
  Node& centred();
  Node& pad(std::int32_t t, std::int32_t l, std::int32_t r, std::int32_t b);
  Node& pad(std::int32_t all) { return pad(all, all, all, all); }
  Node& fill(std::int32_t mode = 0);
  Node& clip();

  // The change operations, with "unchanged" for what a table leaves out.
  Node& rect_style(std::int32_t style, std::int32_t translucent = -1, std::int32_t fuzzfactor = 0);
  Node& rect_colours(std::int32_t fgcol, std::int32_t bgcol, std::int32_t border, std::int32_t translucent = -1);
  Node& text(const std::string& s, std::int32_t col = -999, std::int32_t outline = -2, std::int32_t wrap = -2,
             std::int32_t bgcol = -999);
  Node& grid(std::int32_t rows, std::int32_t cols);
  Node& panel(std::int32_t vertical, std::int32_t primary, std::int32_t pixels, double percent,
              std::int32_t padding = -1);
  Node& sprite_type(std::int32_t type);

  Node& add(Node child);
  Node& add(std::initializer_list<Node> children);
  Slice* slice() const { return sl_; }

 private:
  Slice* sl_;
};

// Root becomes a filling Container that then holds the tops.
void finish(Slice* root, std::initializer_list<Node> tops);

}  // namespace collections
