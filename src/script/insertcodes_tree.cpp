// The insert codes of a slice tree's texts. This file stays apart from
// insertcodes.cpp: the slice lookup header names its own callback type
// InsertCodeCallback, so the two headers cannot meet in one file, and the
// two routines used here are declared again as script/insertcodes.h has them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

void expand_text_codes(std::string& text, std::int32_t max_length, std::int32_t save_slot);
void expand_codes_in_slice_tree(Slice* sl, std::int32_t save_slot);

void expand_codes_in_slice_tree(Slice* sl, std::int32_t save_slot) {
  // A game's tree may be deep; the walk keeps its own stack.
  std::vector<Slice*> pending;
  if (sl) pending.push_back(sl);
  while (!pending.empty()) {
    Slice* at = pending.back();
    pending.pop_back();
    if (at->SliceType == slText)
      if (TextSliceData* dat = GetTextSliceData(at)) {
        std::string text = dat->s;
        expand_text_codes(text, 0, save_slot);
        ChangeTextSlice(at, text);
      }
    const std::size_t first = pending.size();
    for (Slice* ch = at->FirstChild; ch; ch = ch->NextSibling)
      if (ch->Lookup != lookup::plank_holder) pending.push_back(ch);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
}
