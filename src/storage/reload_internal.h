// The records behind RELOAD documents and nodes, the arena they live on and
// the reader of the binary form: shared by the reload*.cpp files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "storage/reload.h"

namespace RELOAD {

#if defined(__SANITIZE_ADDRESS__)
#define RELOAD_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELOAD_ARENA_ASAN 1
#endif
#endif
#ifdef RELOAD_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define RELOAD_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define RELOAD_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RELOAD_POISON(p, n) ((void)(p), (void)(n))
#define RELOAD_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// A document's private heap: small blocks come from large chunks (reused
// through per-size free lists once released), big ones from malloc (but
// for the loader's copies of up to 64 KB, which come from the chunks and
// stay there until the end), and everything goes back in one step. Under AddressSanitizer the unused and
// released parts of chunks are poisoned, so a node used after FREENODE is
// caught as a heap error would be.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { release_all(); }

  bool init();
  // Zero-filled; nullptr when memory is exhausted.
  void* alloc(std::size_t size) {
    std::size_t rounded = (size + kGrain - 1) & ~(kGrain - 1);
    // Fresh chunk memory is zero already: the common case costs a bump.
    if (rounded != 0 && rounded <= kSmallMax && !free_[rounded / kGrain] &&
        static_cast<std::size_t>(end_ - cur_) >= rounded) {
      void* block = cur_;
      cur_ += rounded;
      RELOAD_UNPOISON(block, rounded);
      return block;
    }
    return alloc_slow(size, true);
  }
  // A block of kNodeSize bytes on a cache-line boundary, from chunks that
  // hold nothing else, so that each node takes one line. Not cleared:
  // new_node writes every byte (node chunks are reused from documents
  // freed before, see release_all).
  static constexpr std::size_t kNodeSize = 64;
  void* alloc_node() {
    if (!free_[kNodeSize / kGrain] && static_cast<std::size_t>(node_end_ - node_cur_) >= kNodeSize) {
      void* block = node_cur_;
      node_cur_ += kNodeSize;
      RELOAD_UNPOISON(block, kNodeSize);
      return block;
    }
    return alloc_node_slow();
  }
  // For a caller that writes every byte itself: a large block is not
  // cleared first, and one of up to kChunkedMax bytes is cut from the
  // chunks as small ones are (the long strings of a large document then
  // cost no page faults of their own).
  void* alloc_for_copy(std::size_t size) {
    if (size <= kSmallMax) return alloc(size);
    return size <= kChunkedMax ? alloc_chunked(size) : alloc_slow(size, false);
  }
  // size must be the size the block was allocated with.
  void release(void* block, std::size_t size);
  // Keeps the first min(old, new) bytes; zero-fills the rest. nullptr (the
  // block unchanged) when memory is exhausted.
  void* resize(void* block, std::size_t old_size, std::size_t new_size);
  void release_all();
  // Bytes taken from the system.
  std::size_t reserved() const { return reserved_; }

 private:
  static constexpr std::size_t kGrain = 8;
  static constexpr std::size_t kSmallMax = 512;
  static constexpr std::size_t kChunkedMax = 65536;
  struct Chunk {
    Chunk* next;
    std::size_t size;
    bool mapped;
    bool nodes;
  };
  struct FreeBlock {
    FreeBlock* next;
  };
  // The header of every block over kSmallMax bytes. One cut from a chunk
  // is on no list and is given back with its chunk.
  struct Large {
    Large* prev;
    Large* next;
    std::size_t size;
    std::size_t in_chunk;
  };
  void* alloc_slow(std::size_t size, bool zero);
  void* alloc_chunked(std::size_t size);
  void* alloc_node_slow();
  // A chunk of at least at_least bytes after its header, whose free part
  // (from an offset of `align`) becomes [cur, end).
  bool new_chunk(std::size_t at_least, std::size_t align, char*& cur, char*& end, bool nodes = false);

  Chunk* chunks_ = nullptr;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  char* node_cur_ = nullptr;
  char* node_end_ = nullptr;
  std::size_t next_chunk_ = 8192;
  FreeBlock* free_[kSmallMax / kGrain + 1] = {};
  Large* large_ = nullptr;
  std::size_t reserved_ = 0;
};

// Node flags.
constexpr std::uint8_t NODE_CHILDREN_UNLOADED = 1;
constexpr std::uint8_t NODE_PROVISIONAL = 2;

// 64 bytes, one cache line: loading a large document is mostly the cost
// of the memory its nodes take.
struct ReloadNode {
  ReloadDocument* doc;
  ReloadNode* parent;
  ReloadNode* first_child;
  ReloadNode* next_sibling;
  // The previous sibling; the first child's is the last child, so that
  // appending takes no walk (prev_sibling_of gives the plain meaning).
  ReloadNode* prev_sibling;
  union {
    std::int64_t integer;
    double number;
    char* str;  // str_len bytes and a 0 byte, on the arena
  };
  std::int32_t child_count;
  // With NODE_CHILDREN_UNLOADED: the file position of the first child still
  // in the file (RELD files stay below 4 GB: their offsets and sizes are
  // 32-bit). child_count then also counts those children; the ones linked
  // meanwhile (ADDCHILD) are the listed ones, and the file's children go
  // before them when read.
  std::uint32_t children_pos;
  std::int32_t str_len;
  std::int32_t name_index : 24;  // -1 when the name table could not grow
  std::uint32_t type : 4;
  std::uint32_t flags : 4;
};

// The most names a document holds in memory (the node's 24-bit index).
constexpr int kMaxNames = (1 << 23) - 1;

struct NameEntry {
  const char* text;  // zero-terminated, on the arena
  std::uint32_t length;
};

// A slot of the name hash: open addressing with linear probing, so a
// lookup reads neighbouring slots rather than following a chain. Slots are
// filled in index order and never emptied, so of two equal names (a file's
// table may hold both) the one of lower index is met first.
struct NameSlot {
  std::uint32_t hash;
  std::int32_t index_plus_one;  // 0: empty
};

class Reader;

struct ReloadDocument {
  int version = 1;
  // See DocumentStamp.
  std::uint64_t serial = 0;
  std::uint64_t changes = 0;
  ReloadNode* root = nullptr;
  Arena arena;
  NameEntry* names = nullptr;
  int name_count = 0;
  int name_capacity = 0;
  // Kept at most half full; its size a power of two.
  NameSlot* name_slots = nullptr;
  std::uint32_t name_slot_count = 0;
  int names_hashed = 0;
  bool delayed = false;
  // A delayed document's open file, closed with the document.
  std::unique_ptr<Reader> file;
  // Children read on demand so far. Disjoint nodes of at least seven bytes
  // can never outnumber the file's bytes over seven; damaged sizes can make
  // nodes overlap, whose children would then be read again and again.
  std::int64_t delayed_children_read = 0;
  // Set by MARKPROVISIONAL, cleared once the writer has pruned.
  bool has_provisional = false;
  // Name codes.
  bool has_group = false;
  std::intptr_t group_key = 0;
  std::int16_t* code_map = nullptr;
  int code_map_length = 0;
  std::uint8_t* code_bits = nullptr;
  int code_bits_length = 0;
};

inline std::string_view node_name_view(const ReloadNode* node) {
  const ReloadDocument* doc = node->doc;
  if (node->name_index < 0 || node->name_index >= doc->name_count) return {};
  const NameEntry& e = doc->names[node->name_index];
  return {e.text, e.length};
}

// Level 8, the engine-bug screen, with the caller as the call site (a
// screen can be silenced per site).
[[gnu::noinline]] void bug(const std::string& text);

// The index of a name (cut at its first zero byte already) through the
// name hash, -1 when absent.
int lookup_name(const ReloadDocument* doc, std::string_view name);
// Enters names[index] in the name hash; indices come in order from 0.
bool hash_name(ReloadDocument* doc, int index);
// A node with no name, value or links yet; nullptr when out of memory.
inline ReloadNode* new_node(ReloadDocument* doc) {
  static_assert(sizeof(ReloadNode) == Arena::kNodeSize);
  auto* node = static_cast<ReloadNode*>(doc->arena.alloc_node());
  if (!node) return nullptr;
  std::memset(static_cast<void*>(node), 0, sizeof(ReloadNode));
  node->doc = doc;
  return node;
}
inline ReloadNode* last_child_of(const ReloadNode* parent) {
  return parent->first_child ? parent->first_child->prev_sibling : nullptr;
}
inline ReloadNode* prev_sibling_of(const ReloadNode* node) {
  return node->parent && node->parent->first_child != node ? node->prev_sibling : nullptr;
}
// Every public routine that alters a tree calls this; the loader's own
// linking does not, since reading a node's children from the file leaves
// the document as it was.
inline void note_change(ReloadDocument* doc) { ++doc->changes; }
// Appends child (parentless) to parent's children.
inline void link_last(ReloadNode* parent, ReloadNode* child) {
  child->parent = parent;
  child->next_sibling = nullptr;
  ReloadNode* first = parent->first_child;
  if (first) {
    ReloadNode* last = first->prev_sibling;
    last->next_sibling = child;
    child->prev_sibling = last;
    first->prev_sibling = child;
  } else {
    parent->first_child = child;
    child->prev_sibling = child;
  }
  parent->child_count++;
}
// Loads a delayed node's children before they are looked at.
inline bool ensure_children(ReloadNode* node) {
  if (!(node->flags & NODE_CHILDREN_UNLOADED)) return true;
  return LoadNodeChildren(node, false);
}
void close_document_file(ReloadDocument* doc);

// Reads a file through a buffer with random positioning. Reading past the
// end gives zeros and sets eof.
class Reader {
 public:
  // A whole load reads on in large pieces (few system calls); a delayed
  // document jumps about, and reads little after each jump.
  static constexpr std::size_t kWholeBuffer = 262144;
  static constexpr std::size_t kDelayedBuffer = 16384;
  // nullptr when the file can't be opened as a regular file; error is then
  // the errno (ENOMEM, reported, when the reader can't be allocated). The
  // buffer is at most buffer_size bytes.
  static std::unique_ptr<Reader> open(const std::string& path, std::size_t buffer_size, int& error);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::int64_t size() const { return size_; }
  std::int64_t tell() const { return base_ + static_cast<std::int64_t>(cur_); }
  void seek(std::int64_t position);
  std::uint8_t u8() {
    if (cur_ < len_) return buffer_[cur_++];
    return slow_u8();
  }
  // Bytes actually copied into data.
  std::size_t read(void* data, std::size_t count);
  // A signed little-endian integer of 1, 2, 4 or 8 bytes.
  std::int64_t le(int bytes) {
    if (len_ - cur_ >= 8) {
      std::uint64_t value;
      std::memcpy(&value, buffer_ + cur_, 8);
      cur_ += static_cast<std::size_t>(bytes);
      if (bytes == 8) return static_cast<std::int64_t>(value);
      int shift = 64 - 8 * bytes;
      return static_cast<std::int64_t>(value << shift) >> shift;
    }
    return slow_le(bytes);
  }
  // The buffered bytes from the position on (at least the ones asked for
  // are there when count says so).
  const std::uint8_t* window(std::size_t& count) const {
    count = len_ - cur_;
    return buffer_ + cur_;
  }
  void skip(std::size_t count) { cur_ += count; }

  bool eof = false;

 private:
  Reader() = default;
  std::uint8_t slow_u8();
  std::int64_t slow_le(int bytes);
  bool refill();

  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t base_ = 0;  // file position of buffer_[0]
  std::size_t cur_ = 0;
  std::size_t len_ = 0;
  std::size_t capacity_ = 0;
  std::uint8_t* buffer_ = nullptr;
};

// Signed varint: bit 7 more bytes follow, bit 6 of the first byte negative
// (the complement is stored), 6 bits then 7 bits a byte, lowest first. The
// end of the file at any byte gives 0.
std::int64_t ReadVarInt(Reader& file);
// ReadVarInt with the usual case, a number of one or two bytes that is in
// the buffer, inline.
inline std::int64_t read_varint(Reader& file) {
  std::size_t available;
  const std::uint8_t* p = file.window(available);
  if (available >= 2) {
    if (!(p[0] & 0x80)) {
      file.skip(1);
      std::int64_t value = p[0] & 0x3F;
      return (p[0] & 0x40) ? ~value : value;
    }
    if (!(p[1] & 0x80)) {
      file.skip(2);
      std::int64_t value = (p[0] & 0x3F) | (static_cast<std::int64_t>(p[1]) << 6);
      return (p[0] & 0x40) ? ~value : value;
    }
  }
  return ReadVarInt(file);
}
// Reads one node at the file's position, its children too unless the
// document is delayed and not force. limit: where the file's data ends;
// nothing of the node, its children included, is read beyond it.
ReloadNode* LoadNode(Reader& file, ReloadDocument* doc, bool force, int depth, std::int64_t limit);
// False when the table is damaged or cut short.
bool ReadStringTable(Reader& file, ReloadDocument* doc);

}  // namespace RELOAD
