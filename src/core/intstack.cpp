/*
 * Keeps one global stack of 32-bit integers in a heap block that grows by fixed steps, and moves
 * the position of separate IntStackRecord stacks. g_bottom, g_pos and g_size describe the block
 * together, so whatever replaces it updates all three. The globals have no locking, so calls must
 * not overlap between threads.
 */
#include "core/intstack.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/messages.h"

namespace {

constexpr int32_t kBlockSlots = 8192;

int32_t* g_bottom = nullptr;
int32_t* g_pos = nullptr;
// Slots in the block: 0 before start-up or after a failed allocation, -1 after release_stack.
int32_t g_size = 0;

}  // namespace

void init_int_stack() {
  std::free(g_bottom);
  g_bottom = static_cast<int32_t*>(std::calloc(kBlockSlots, sizeof(int32_t)));
  g_pos = g_bottom;
  if (!g_bottom) {
    // Start-up goes on; the first push tries the allocation again.
    g_size = 0;
    debug_at_errlvl(ErrorLevel::DebugLine, "Not enough memory for stack");
    return;
  }
  g_size = kBlockSlots;
}

int32_t stack_depth() { return static_cast<int32_t>(g_pos - g_bottom); }

int32_t int_stack_capacity() { return g_size; }

void push_stack_int(int32_t value) {
  int32_t depth = stack_depth();
  if (depth >= g_size) {
    // After release_stack g_size is -1; counting it as 0 makes the new block exactly 8192 slots,
    // and realloc of a null pointer allocates afresh.
    int32_t grown = std::max(g_size, int32_t{0}) + kBlockSlots;
    auto* block = static_cast<int32_t*>(std::realloc(g_bottom, static_cast<std::size_t>(grown) * sizeof(int32_t)));
    if (!block) {
      debug_at_errlvl(ErrorLevel::DebugLine, "stack: out of memory");
      return;
    }
    // realloc may move the block, so g_pos is rebuilt from the depth taken before. On failure the
    // old block stays in use and the value is dropped.
    g_bottom = block;
    g_pos = block + depth;
    g_size = grown;
  }
  *g_pos++ = value;
}

int32_t pop_stack_int() {
  if (stack_depth() < 1) {
    debug_at_errlvl(ErrorLevel::BugScreen, "Stack underflow");
    return 0;
  }
  return *--g_pos;
}

int32_t read_stack(int32_t offset) {
  // With depth 3, offset -1 reads slot 2, and -4 gives slot -1 and so 0. The sum is 64-bit so that
  // extreme offsets cannot overflow.
  int64_t slot = static_cast<int64_t>(stack_depth()) + offset;
  // Offsets are meant to be negative; one that reaches past the block is
  // answered like one below the bottom instead of reading foreign memory.
  if (slot < 0 || slot >= g_size) return 0;
  return g_bottom[slot];
}

void release_stack() {
  // Makes a second call do nothing.
  if (g_size < 1) return;
  std::free(g_bottom);
  g_bottom = nullptr;
  g_pos = nullptr;
  g_size = -1;
}

void reset_int_stack() {
  std::free(g_bottom);
  g_bottom = nullptr;
  g_pos = nullptr;
  g_size = 0;
}

// Only moves the position down or leaves it; the dropped values stay in storage until overwritten.
void SETSTACKPOSITION(IntStackRecord& stack, int32_t position) {
  if (position < 0 || position > stack.pos - stack.bottom) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SETSTACKPOSITION: invalid, " + std::to_string(position));
    return;
  }
  stack.pos = stack.bottom + position;
}
