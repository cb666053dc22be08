// The vector element type "Frame ptr": each element holds one reference.
#include <cstdlib>

#include "core/array.h"
#include "graphics/frame.h"
#include "graphics/gfxlib.h"

namespace {

// Overwrites dst without unloading a pointer already there, so dst must not hold a reference that
// still has to be released.
void frame_ptr_copy(void* dst, const void* src) {
  Frame* f = *static_cast<Frame* const*>(src);
  *static_cast<Frame**>(dst) = frame_reference(f);
}

void frame_ptr_dtor(void* elem) { frame_unload(static_cast<Frame**>(elem)); }

// The block holds the pointer itself, not a reference.
void* frame_ptr_heap_copy(const void* elem) {
  auto* block = static_cast<Frame**>(std::malloc(sizeof(Frame*)));
  if (block) *block = *static_cast<Frame* const*>(elem);
  return block;
}

// Frees the block alone: frame_ptr_heap_copy took no reference, so unloading the Frame here would
// drop one that belongs to someone else.
void frame_ptr_heap_free(void* p) { std::free(p); }

// Orders by address, so two Frames with equal pixels still differ. The integers give a definite
// order where < on unrelated pointers would not.
int frame_ptr_compare(const void* a, const void* b) {
  auto x = reinterpret_cast<std::uintptr_t>(*static_cast<Frame* const*>(a));
  auto y = reinterpret_cast<std::uintptr_t>(*static_cast<Frame* const*>(b));
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

constinit const TypeTable type_table_Frame_ptr = {
    .element_len = sizeof(Frame*),
    .copy = frame_ptr_copy,
    .dtor = frame_ptr_dtor,
    .heap_copy = frame_ptr_heap_copy,
    .heap_free = frame_ptr_heap_free,
    .compare = frame_ptr_compare,
    .name = "Frame ptr",
};
