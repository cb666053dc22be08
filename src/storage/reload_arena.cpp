// The private heap of a document. Chunks grow from 8 KB (most documents
// are small) to 4 MB; the large ones are mapped on their own and asked for
// huge pages, so loading a big document costs few page faults. The large
// node chunks of a freed document are kept for the next one (up to
// kKeptNodeChunks): a game loads and saves documents of the same size
// again and again, and fresh mappings cost their page faults and clearing
// every time.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

constexpr std::size_t kMallocChunkMax = 1 << 20;
constexpr std::size_t kMappedChunk = 4 << 20;
constexpr std::size_t kHugePage = 2 << 20;

std::size_t round_up(std::size_t size, std::size_t grain) { return (size + grain - 1) / grain * grain; }

constexpr int kKeptNodeChunks = 8;

// Node chunks of kMappedChunk bytes given back by freed documents, linked
// through their first bytes; documents may be freed on any thread.
struct KeptChunks {
  std::mutex mutex;
  void* first = nullptr;
  int count = 0;
};
KeptChunks g_kept;

void* take_kept_chunk() {
  std::lock_guard<std::mutex> lock(g_kept.mutex);
  void* chunk = g_kept.first;
  if (chunk) {
    std::memcpy(&g_kept.first, chunk, sizeof(void*));
    --g_kept.count;
  }
  return chunk;
}

bool keep_chunk(void* chunk) {
  std::lock_guard<std::mutex> lock(g_kept.mutex);
  if (g_kept.count >= kKeptNodeChunks) return false;
  std::memcpy(chunk, &g_kept.first, sizeof(void*));
  g_kept.first = chunk;
  ++g_kept.count;
  return true;
}

// A zero-filled mapping of size bytes (a multiple of kHugePage) that starts
// on a huge-page boundary.
void* map_aligned(std::size_t size) {
  void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<std::uintptr_t>(raw);
  std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  std::uintptr_t tail = aligned + size;
  std::uintptr_t raw_end = start + size + kHugePage;
  if (raw_end > tail) munmap(reinterpret_cast<void*>(tail), raw_end - tail);
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

bool Arena::init() { return chunks_ != nullptr || new_chunk(0, kGrain, cur_, end_); }

bool Arena::new_chunk(std::size_t at_least, std::size_t align, char*& cur, char*& end, bool nodes) {
  std::size_t header = round_up(sizeof(Chunk), align);
  std::size_t size = next_chunk_;
  if (size < at_least + header) size = round_up(at_least + header, 8192);
  bool mapped = size >= kMappedChunk;
  // Nodes are cleared as they are handed out: their chunks need no
  // clearing, and a kept one (its pages already there) serves any size.
  void* memory = nodes && size <= kMappedChunk ? take_kept_chunk() : nullptr;
  if (memory) {
    size = kMappedChunk;
    mapped = true;
    RELOAD_UNPOISON(memory, size);
  } else if (mapped) {
    size = round_up(size, kHugePage);
    memory = map_aligned(size);
  } else {
    // calloc: chunk memory must start zero, since blocks are handed out
    // without clearing them.
    memory = nodes ? std::malloc(size) : std::calloc(1, size);
  }
  if (!memory) return false;
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->next = chunks_;
  chunk->size = size;
  chunk->mapped = mapped;
  chunk->nodes = nodes;
  chunks_ = chunk;
  cur = static_cast<char*>(memory) + header;
  end = static_cast<char*>(memory) + size;
  RELOAD_POISON(cur, static_cast<std::size_t>(end - cur));
  reserved_ += size;
  if (next_chunk_ < kMallocChunkMax) next_chunk_ *= 2;
  else next_chunk_ = kMappedChunk;
  return true;
}

void* Arena::alloc_slow(std::size_t size, bool zero) {
  if (size == 0) size = 1;
  if (size > kSmallMax) {
    if (size > SIZE_MAX - sizeof(Large)) return nullptr;
    auto* block = static_cast<Large*>(zero ? std::calloc(1, sizeof(Large) + size) : std::malloc(sizeof(Large) + size));
    if (!block) return nullptr;
    block->size = size;
    block->in_chunk = 0;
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
    RELOAD_UNPOISON(block, size);
    list = block->next;
    std::memset(block, 0, size);
    return block;
  }
  // The rest of the old chunk is left unused.
  if (static_cast<std::size_t>(end_ - cur_) < size && !new_chunk(size, kGrain, cur_, end_)) return nullptr;
  void* block = cur_;
  cur_ += size;
  RELOAD_UNPOISON(block, size);
  return block;
}

void* Arena::alloc_chunked(std::size_t size) {
  std::size_t total = sizeof(Large) + round_up(size, kGrain);
  if (static_cast<std::size_t>(end_ - cur_) < total && !new_chunk(total, kGrain, cur_, end_)) return nullptr;
  auto* block = reinterpret_cast<Large*>(cur_);
  cur_ += total;
  RELOAD_UNPOISON(block, total);
  block->prev = block->next = nullptr;
  block->size = size;
  block->in_chunk = 1;
  return block + 1;
}

void* Arena::alloc_node_slow() {
  FreeBlock*& list = free_[kNodeSize / kGrain];
  if (list) {
    FreeBlock* block = list;
    RELOAD_UNPOISON(block, kNodeSize);
    list = block->next;
    return block;
  }
  if (static_cast<std::size_t>(node_end_ - node_cur_) < kNodeSize &&
      !new_chunk(kNodeSize, kNodeSize, node_cur_, node_end_, true)) {
    return nullptr;
  }
  void* block = node_cur_;
  node_cur_ += kNodeSize;
  RELOAD_UNPOISON(block, kNodeSize);
  return block;
}

void Arena::release(void* block, std::size_t size) {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kSmallMax) {
    Large* large = static_cast<Large*>(block) - 1;
    if (large->in_chunk) {
      RELOAD_POISON(large, sizeof(Large) + round_up(size, kGrain));
      return;
    }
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
  RELOAD_POISON(block, size);
}

void* Arena::resize(void* block, std::size_t old_size, std::size_t new_size) {
  if (!block) return alloc(new_size);
  if (old_size > kSmallMax && new_size > kSmallMax && !(static_cast<Large*>(block) - 1)->in_chunk) {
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
    RELOAD_UNPOISON(chunks_, chunks_->size);
    if (chunks_->mapped && chunks_->nodes && chunks_->size == kMappedChunk && keep_chunk(chunks_)) {
      // A node left in a freed document is still caught when used.
      RELOAD_POISON(reinterpret_cast<char*>(chunks_) + sizeof(void*), kMappedChunk - sizeof(void*));
    } else if (chunks_->mapped) {
      munmap(chunks_, chunks_->size);
    } else {
      std::free(chunks_);
    }
    chunks_ = next;
  }
  while (large_) {
    Large* next = large_->next;
    std::free(large_);
    large_ = next;
  }
  cur_ = end_ = nullptr;
  node_cur_ = node_end_ = nullptr;
  std::memset(free_, 0, sizeof free_);
  reserved_ = 0;
  next_chunk_ = 8192;
}

}  // namespace RELOAD
