/*
 * Splits a set of colours into boxes and keeps the splits as a binary tree for nearest-colour
 * lookups. Both builders fill the colours array and run median_cut, which keeps cutting the
 * costliest leaf on the heap; a box is a range of that one array, reordered in place. Afterwards
 * the builders give the leaves their palette indices, one reusing the source's indices, the other
 * averaging new colours. The search reads those indices and the palette, so it needs a finished
 * tree.
 */
#include "graphics/draw/palette_tree.h"

#include <new>
#include <vector>

namespace {

// A tree of n leaves has 2n - 1 nodes, so the 255 leaves of bit depth 8 take 509.
constexpr int kMaxNodes = 512;
// Channel numbers of the split axes, in the byte order of a colour.
constexpr int kBlue = 0, kGreen = 1, kRed = 2;

struct TaggedColour {
  std::uint8_t ch[3];  // blue, green, red
  // Carries the palette index along while the selection reorders the colours.
  std::int32_t tag;
};

struct Node {
  bool leaf = true;
  int axis = kGreen;
  int split = 0;  // values below go left, the rest right
  int left = -1, right = -1;
  int start = 0, count = 0;  // the colours of the box
  std::int64_t cost = 0;
  std::int32_t index = 0;  // palette index of a leaf
};

}  // namespace

struct GifPaletteTree {
  std::vector<Node> nodes;
  std::vector<int> heap;  // leaves, costliest first
  std::vector<TaggedColour> colours;
  RGBcolor palette[256];
};

namespace {

// Picks the widest channel as the split axis; green wins its ties and blue wins a tie with red.
// The cost is count times that width, so 10 colours spread over 40 cost 400. A cost of 0 means an
// empty box or identical colours, which can't be split.
void measure(GifPaletteTree& t, Node& n) {
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (int i = n.start; i < n.start + n.count; i++)
    for (int ch = 0; ch < 3; ch++) {
      int v = t.colours[i].ch[ch];
      if (v < lo[ch]) lo[ch] = v;
      if (v > hi[ch]) hi[ch] = v;
    }
  int range[3];
  for (int ch = 0; ch < 3; ch++) range[ch] = n.count ? hi[ch] - lo[ch] : 0;
  if (range[kRed] > range[kGreen] && range[kRed] > range[kBlue])
    n.axis = kRed;
  else if (range[kBlue] > range[kGreen])
    n.axis = kBlue;
  else
    n.axis = kGreen;
  int largest = range[kRed] > range[kGreen] ? range[kRed] : range[kGreen];
  if (range[kBlue] > largest) largest = range[kBlue];
  n.cost = std::int64_t(n.count) * largest;
}

// A binary max-heap written out so that the order of leaves of equal cost
// does not depend on the standard library's heap.
void heap_push(GifPaletteTree& t, int id) {
  t.heap.push_back(id);
  std::size_t at = t.heap.size() - 1;
  while (at > 0) {
    std::size_t parent = (at - 1) / 2;
    // Stops at equal cost too, so a new leaf stays below an older parent of the same cost.
    if (t.nodes[t.heap[at]].cost <= t.nodes[t.heap[parent]].cost) break;
    std::swap(t.heap[at], t.heap[parent]);
    at = parent;
  }
}

int heap_pop(GifPaletteTree& t) {
  int top = t.heap.front();
  t.heap.front() = t.heap.back();
  t.heap.pop_back();
  std::size_t at = 0, n = t.heap.size();
  for (;;) {
    // The right child must cost strictly more than the left to be chosen, which fixes the order of
    // ties.
    std::size_t l = 2 * at + 1, r = l + 1, big = at;
    if (l < n && t.nodes[t.heap[l]].cost > t.nodes[t.heap[big]].cost) big = l;
    if (r < n && t.nodes[t.heap[r]].cost > t.nodes[t.heap[big]].cost) big = r;
    if (big == at) break;
    std::swap(t.heap[at], t.heap[big]);
    at = big;
  }
  return top;
}

// Quickselect in three groups: afterwards [lo, run_start) holds values
// below the value at k, [run_start, run_end) values equal to it and the rest
// values above it.
int select_around(std::vector<TaggedColour>& c, int lo, int hi, int k, int axis, int& run_start, int& run_end) {
  for (;;) {
    int pivot = c[lo + (hi - lo) / 2].ch[axis];
    int lt = lo, i = lo, gt = hi;
    // Here [lo, lt) is below the pivot, [lt, i) equal to it and [gt, hi) above it. A value swapped
    // in from gt has not been looked at yet, so i stays put.
    while (i < gt) {
      int v = c[i].ch[axis];
      if (v < pivot)
        std::swap(c[lt++], c[i++]);
      else if (v > pivot)
        std::swap(c[i], c[--gt]);
      else
        i++;
    }
    if (k < lt)
      hi = lt;
    else if (k >= gt)
      lo = gt;
    else {
      run_start = lt;
      run_end = gt;
      return pivot;
    }
  }
}

void add_leaf(GifPaletteTree& t, int start, int count) {
  Node n;
  n.start = start;
  n.count = count;
  measure(t, n);
  t.nodes.push_back(n);
  heap_push(t, int(t.nodes.size()) - 1);
}

// Needs a leaf of cost above 0: its axis then has at least two different values, so both halves
// get colours. For the values 10 20 20 20 30, mid is 2 and the run of 20 is [1, 4); its start is
// nearer, giving 10 on the left and split value 20.
void split_leaf(GifPaletteTree& t, int id) {
  Node n = t.nodes[id];
  int lo = n.start, hi = n.start + n.count, mid = lo + n.count / 2;
  int run_start = 0, run_end = 0;
  int median = select_around(t.colours, lo, hi, mid, n.axis, run_start, run_end);
  // The split may not cut a run of equal values: it moves to the run's
  // nearer end, never to an end of the box.
  int at = run_start, value = median;
  bool to_end = run_start == lo || run_end - mid < mid - run_start;
  // A run at the start of the box is cut at its end: 20 20 20 30 splits at 3 with value 21, so the
  // 20s go left. A run reaching hi keeps run_start instead.
  if (to_end && run_end != hi) {
    at = run_end;
    value = median + 1;
  }
  Node& node = t.nodes[id];
  node.leaf = false;
  node.split = value;
  // The children take the next two node numbers, so the left one has to be added first.
  node.left = int(t.nodes.size());
  node.right = node.left + 1;
  add_leaf(t, lo, at - lo);
  add_leaf(t, at, hi - at);
}

void median_cut(GifPaletteTree& t, int maxleaves) {
  t.nodes.reserve(kMaxNodes);
  add_leaf(t, 0, int(t.colours.size()));
  int leaves = 1;
  // A front cost of 0 means that no leaf is left to split. On return the heap holds exactly the
  // tree's leaves.
  while (leaves < maxleaves && !t.heap.empty() && t.nodes[t.heap.front()].cost > 0 &&
         int(t.nodes.size()) + 2 <= kMaxNodes) {
    split_leaf(t, heap_pop(t));
    leaves++;
  }
}

void search(const GifPaletteTree& t, int id, const int c[3], std::int32_t& best, std::int64_t& bestdist) {
  const Node& n = t.nodes[id];
  if (n.leaf) {
    RGBcolor p = t.palette[n.index];
    std::int64_t dr = c[kRed] - p.r, dg = c[kGreen] - p.g, db = c[kBlue] - p.b;
    std::int64_t d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
    if (d < bestdist) {
      bestdist = d;
      best = n.index;
    }
    return;
  }
  int v = c[n.axis];
  if (v >= n.split) {
    search(t, n.right, c, best, bestdist);
    // The left side ends at split - 1, so with split 100 and v 103 the gap is 4. The left side is
    // then visited only if the best distance so far exceeds 3 * 16 = 48.
    std::int64_t d = v - n.split + 1;
    if (3 * d * d < bestdist) search(t, n.left, c, best, bestdist);
  } else {
    search(t, n.left, c, best, bestdist);
    std::int64_t d = n.split - v;
    if (3 * d * d < bestdist) search(t, n.right, c, best, bestdist);
  }
}

}  // namespace

GifPaletteTree* new_palette_tree(const RGBcolor* colours, std::int32_t bitdepth, std::int32_t firstindex) {
  if (!colours || bitdepth < 1 || bitdepth > 8) return nullptr;
  auto* t = new (std::nothrow) GifPaletteTree;
  if (!t) return nullptr;
  int n = 1 << bitdepth;
  if (firstindex < 0) firstindex = 0;
  if (firstindex > n - 1) firstindex = n - 1;
  for (int i = 0; i < 256; i++) t->palette[i] = i < n ? colours[i] : RGBcolor{};
  t->colours.resize(n);
  for (int i = 0; i < n; i++) {
    int from = i < firstindex ? firstindex : i;
    RGBcolor c = colours[from];
    t->colours[i] = TaggedColour{{c.b, c.g, c.r}, from};
  }
  // One leaf fewer than entries, so at least one leaf holds several colours; the first of them in
  // the reordered range gives the index.
  median_cut(*t, n - 1);
  for (Node& node : t->nodes)
    if (node.leaf) node.index = t->colours[node.start].tag;
  return t;
}

std::int32_t palette_tree_nearest(const GifPaletteTree* tree, RGBcolor colour) {
  return palette_tree_nearest_from(tree, colour, 0);
}

std::int32_t palette_tree_nearest_from(const GifPaletteTree* tree, RGBcolor colour, std::int32_t first_best) {
  if (!tree || tree->nodes.empty()) return first_best;
  const int c[3] = {colour.b, colour.g, colour.r};
  std::int32_t best = first_best;
  // Above the largest possible distance, 9 * 255 * 255 = 585225, so the first leaf reached
  // replaces first_best.
  std::int64_t bestdist = 1000000;
  search(*tree, 0, c, best, bestdist);
  return best;
}

void free_palette_tree(GifPaletteTree* tree) { delete tree; }

GifPaletteTree* median_cut_palette_tree(const RGBcolor* colours, std::size_t count, std::int32_t bitdepth) {
  if ((!colours && count) || bitdepth < 1 || bitdepth > 8) return nullptr;
  auto* t = new (std::nothrow) GifPaletteTree;
  if (!t) return nullptr;
  t->colours.resize(count);
  for (std::size_t i = 0; i < count; i++) t->colours[i] = TaggedColour{{colours[i].b, colours[i].g, colours[i].r}, 0};
  for (RGBcolor& c : t->palette) c = RGBcolor{};
  median_cut(*t, (1 << bitdepth) - 1);
  // Entries follow the leaves' order in the queue.
  for (std::size_t i = 0; i < t->heap.size(); i++) {
    Node& leaf = t->nodes[t->heap[i]];
    // Numbering from 1 keeps entry 0 free; 255 leaves fill entries 1 to 255.
    leaf.index = std::int32_t(i + 1);
    std::int64_t sum[3] = {0, 0, 0};
    for (int k = leaf.start; k < leaf.start + leaf.count; k++)
      for (int ch = 0; ch < 3; ch++) sum[ch] += t->colours[k].ch[ch];
    RGBcolor& out = t->palette[i + 1];
    // With count 0 the single leaf is empty: it keeps index 1 and its black entry, and the
    // division is avoided. Adding n / 2 rounds to nearest, so a sum of 11 over 2 colours gives 6.
    if (leaf.count > 0) {
      std::int64_t n = leaf.count;
      out.b = std::uint8_t((sum[kBlue] + n / 2) / n);
      out.g = std::uint8_t((sum[kGreen] + n / 2) / n);
      out.r = std::uint8_t((sum[kRed] + n / 2) / n);
    }
  }
  return t;
}

const RGBcolor* palette_tree_palette(const GifPaletteTree* tree) { return tree ? tree->palette : nullptr; }
