// The private heap of a document.
#include <cstdlib>
#include <cstring>

#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

constexpr std::size_t kMaxChunk = 1 << 20;

std::size_t round_up(std::size_t size, std::size_t grain) { return (size + grain - 1) / grain * grain; }

}  // namespace

bool Arena::init() { return chunks_ != nullptr || new_chunk(0); }

bool Arena::new_chunk(std::size_t at_least) {
  std::size_t size = next_chunk_;
  if (size < at_least + sizeof(Chunk)) size = at_least + sizeof(Chunk);
  auto* chunk = static_cast<Chunk*>(std::malloc(size));
  if (!chunk) return false;
  chunk->next = chunks_;
  chunks_ = chunk;
  cur_ = reinterpret_cast<char*>(chunk) + round_up(sizeof(Chunk), kGrain);
  end_ = reinterpret_cast<char*>(chunk) + size;
  reserved_ += size;
  if (next_chunk_ < kMaxChunk) next_chunk_ *= 2;
  return true;
}

void* Arena::alloc(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kSmallMax) {
    if (size > SIZE_MAX - sizeof(Large)) return nullptr;
    auto* block = static_cast<Large*>(std::calloc(1, sizeof(Large) + size));
    if (!block) return nullptr;
    block->size = size;
    block->prev = nullptr;
    block->next = large_;
    if (large_) large_->prev = block;
    large_ = block;
    reserved_ += sizeof(Large) + size;
    return block + 1;
  }
  size = round_up(size, kGrain);
  FreeBlock*& list = free_[size / kGrain];
  if (list) {
    FreeBlock* block = list;
    list = block->next;
    std::memset(block, 0, size);
    return block;
  }
  if (static_cast<std::size_t>(end_ - cur_) < size) {
    // The rest of the old chunk is left unused.
    if (!new_chunk(size)) return nullptr;
  }
  void* block = cur_;
  cur_ += size;
  // Chunks come from malloc, not calloc: the bytes handed out are cleared
  // here, so pages are touched only as they are used.
  std::memset(block, 0, size);
  return block;
}

void Arena::release(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kSmallMax) {
    Large* large = static_cast<Large*>(block) - 1;
    if (large->prev) large->prev->next = large->next;
    else large_ = large->next;
    if (large->next) large->next->prev = large->prev;
    reserved_ -= sizeof(Large) + large->size;
    std::free(large);
    return;
  }
  size = round_up(size, kGrain);
  auto* free_block = static_cast<FreeBlock*>(block);
  free_block->next = free_[size / kGrain];
  free_[size / kGrain] = free_block;
}

void* Arena::resize(void* block, std::size_t old_size, std::size_t new_size) {
  if (!block) return alloc(new_size);
  if (old_size > kSmallMax && new_size > kSmallMax) {
    Large* large = static_cast<Large*>(block) - 1;
    Large* prev = large->prev;
    Large* next = large->next;
    auto* moved = static_cast<Large*>(std::realloc(large, sizeof(Large) + new_size));
    if (!moved) return nullptr;
    if (new_size > old_size) std::memset(reinterpret_cast<char*>(moved + 1) + old_size, 0, new_size - old_size);
    moved->size = new_size;
    if (prev) prev->next = moved;
    else large_ = moved;
    if (next) next->prev = moved;
    reserved_ = reserved_ - old_size + new_size;
    return moved + 1;
  }
  void* fresh = alloc(new_size);
  if (!fresh) return nullptr;
  std::memcpy(fresh, block, old_size < new_size ? old_size : new_size);
  release(block, old_size);
  return fresh;
}

void Arena::release_all() {
  while (chunks_) {
    Chunk* next = chunks_->next;
    std::free(chunks_);
    chunks_ = next;
  }
  while (large_) {
    Large* next = large_->next;
    std::free(large_);
    large_ = next;
  }
  cur_ = end_ = nullptr;
  std::memset(free_, 0, sizeof free_);
  reserved_ = 0;
  next_chunk_ = 8192;
}

}  // namespace RELOAD
