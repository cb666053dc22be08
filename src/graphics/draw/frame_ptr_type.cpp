// The vector element type "Frame ptr": each element holds one reference.
#include "core/array.h"
#include "core/array_types.h"
#include "graphics/draw/frame.h"
#include "graphics/pages/gfxlib.h"

namespace {

void frame_ptr_copy(void* dst, const void* src) {
  Frame* f = *static_cast<Frame* const*>(src);
  *static_cast<Frame**>(dst) = frame_reference(f);
}

void frame_ptr_dtor(void* elem) { frame_unload(static_cast<Frame**>(elem)); }

}  // namespace

constinit const TypeTable type_table_Frame_ptr = {
    .element_len = sizeof(Frame*),
    .copy = frame_ptr_copy,
    .dtor = frame_ptr_dtor,
    // The heap block holds the pointer itself, not a reference.
    .heap_copy = pointer_heap_copy,
    .heap_free = pointer_heap_free,
    .compare = pointer_compare,
    .name = "Frame ptr",
};
