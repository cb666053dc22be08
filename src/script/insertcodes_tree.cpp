// The insert codes of slice trees: a subtree's texts expanded in place, and
// the expansion the slices floor asks for when it fills its own trees.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "script/insertcodes.h"
#include "slices/slice.h"
#include "slices/slice_lookup.h"
#include "slices/slice_types.h"

namespace {

// The slices floor hands its own callback with its arguments; the
// expansion calls it for every code with the replacement chosen so far.
void forward_to_slice_callback(const std::string& code, std::string& replacement, void* args) {
  const InsertCodeArgs& slice_args = *static_cast<const InsertCodeArgs*>(args);
  if (slice_args.callback) slice_args.callback(code, replacement, slice_args);
}

std::string expand_for_slices(const std::string& text, const InsertCodeArgs& args) {
  return expand_insert_codes(text, -1, forward_to_slice_callback, const_cast<InsertCodeArgs*>(&args));
}

}  // namespace

void install_slice_insert_codes() {
  SliceLookupHooks h = slice_lookup_hooks();
  h.expand_insert_codes = expand_for_slices;
  set_slice_lookup_hooks(h);
}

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
