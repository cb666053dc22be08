// The process-wide integer stack that battle code uses as scratch storage,
// and the position reset of the script interpreter's own integer stack.
#pragma once

#include <cstdint>

// Created at start-up with 8192 zeroed slots; grows by 8192 slots when full
// and never shrinks. Calling it again starts over with a fresh block.
void init_int_stack();
void push_stack_int(int32_t value);
// 0, with an engine-bug screen, on an empty stack.
int32_t pop_stack_int();
// offset -1 is the top, -2 the one below; a slot outside the stack gives 0.
int32_t read_stack(int32_t offset);
int32_t stack_depth();
// Capacity in slots (-1 once released).
int32_t int_stack_capacity();
// Run once at the end of the program.
void release_stack();
// No stack at all, as before start-up (capacity 0).
void reset_int_stack();

// The script interpreter keeps its integer stack in one of these; it creates
// and frees the storage and pushes and pops on it itself.
struct IntStackRecord {
  int32_t* pos = nullptr;     // the next free slot
  int32_t* bottom = nullptr;  // the first slot
  int32_t size = 0;           // capacity in slots
};

// Drops everything above the given depth; a depth outside 0 to the current
// depth is reported and changes nothing.
void SETSTACKPOSITION(IntStackRecord& stack, int32_t position);
