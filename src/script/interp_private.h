// The interpreter's state, shared by its own files only (interpreter.cpp,
// eval.cpp, math.cpp); everything else goes through interpreter.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/interpreter.h"

namespace interp {

// The int stack never grows past this many ints: far more than the deepest
// legal nesting of a script of any size, small enough to fail cleanly.
constexpr std::int32_t kStackCap = 1 << 22;

struct IntStack {
  std::int32_t* data = nullptr;
  std::int32_t top = 0;  // number of ints held
  std::int32_t capacity = 0;
};

struct State {
  std::array<ScriptState, kScratEntries> scrat{};
  std::array<ScriptInstance, kScratEntries> inst{};
  std::int32_t nowscript = -1;
  std::array<std::int32_t, kScriptHeapSize> heap{};
  std::vector<std::int32_t> globals = std::vector<std::int32_t>(kMaxGlobal + 1);
  std::array<std::int32_t, kMaxCommandArgs> args{};
  const std::int32_t* current_node = nullptr;
  std::int32_t return_value = 0;
  bool inside = false;
  std::int32_t continue_interpreting = 0;
  // Loop passes since the stuck-script check last ran.
  std::int32_t loop_passes = 0;
  // Steps of the walk since the interpreter was entered, nested walks of
  // called scripts included.
  std::uint32_t steps = 0;
  // Set when a nested walk came to where the interpreter ends its burst:
  // every walk out to it ends there too.
  bool leave = false;
  IntStack stack;
};

extern State g;

// Room for count more ints; false (reported, all scripts ending) when the
// stack would pass its cap or cannot be allocated.
bool grow_stack(std::int32_t count);
inline bool ensure_stack_space(std::int32_t count) {
  return (count >= 0 && g.stack.top + count < g.stack.capacity) || grow_stack(count);
}
inline void push(std::int32_t v) { g.stack.data[g.stack.top++] = v; }
// Reads below the top instance's base give 0 rather than another's values.
inline std::int32_t pop() { return g.stack.top > 0 ? g.stack.data[--g.stack.top] : 0; }
inline void drop(std::int32_t n) { g.stack.top = n < g.stack.top ? g.stack.top - n : 0; }
inline std::int32_t& stack_top() { return g.stack.data[g.stack.top - 1]; }
void set_stack_depth(std::int32_t depth);

inline ScriptState& top() { return g.scrat[g.nowscript]; }

// Reports at the script error level and sets the top instance's state to
// "error" (which kills all scripts at the walk's next step).
void corrupt(const std::string& text, std::int32_t level = 7);
void report(const std::string& text, std::int32_t level);

// The heap index of slot of frame (0 own, 1-4 enclosing) of the top
// instance; -1, reported and all scripts ending, outside its frames.
std::int32_t read_heap_slot(std::int32_t frame, std::int32_t slot);

// The walk (eval.cpp).
void stnext();

// The math functions that never report: mod and divide (b not 0), multiply
// to >=, not, the three logic ones, abs and sign. All wrap in unsigned
// arithmetic; INT_MIN / -1 is INT_MIN, remainder 0.
inline std::int32_t pure_math(std::int32_t id, std::int32_t a, std::int32_t b) {
  const auto ua = static_cast<std::uint32_t>(a);
  const auto ub = static_cast<std::uint32_t>(b);
  switch (id) {
    case 2: return b == -1 ? 0 : a % b;
    case 3: return b == -1 ? static_cast<std::int32_t>(0u - ua) : a / b;
    case 4: return static_cast<std::int32_t>(ua * ub);
    case 5: return static_cast<std::int32_t>(ua - ub);
    case 6: return static_cast<std::int32_t>(ua + ub);
    case 7: return a ^ b;
    case 8: return a | b;
    case 9: return a & b;
    case 10: return a == b;
    case 11: return a != b;
    case 12: return a < b;
    case 13: return a > b;
    case 14: return a <= b;
    case 15: return a >= b;
    case 19: return a == 0;
    case 20:
    case 21: return b != 0;
    case 22: return (a != 0) != (b != 0);
    case 23: return a < 0 ? static_cast<std::int32_t>(0u - ua) : a;
    case 24: return (a > 0) - (a < 0);
    default: return 0;
  }
}
// Math function 0: a number from a to b drawn from the runtime generator.
std::int32_t random_in(std::int32_t a, std::int32_t b);

}  // namespace interp
