// The records behind RELOAD documents and nodes, the arena they live on and
// the reader of the binary form: shared by the reload*.cpp files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/reload.h"

namespace RELOAD {

// A document's private heap: small blocks come from large chunks (reused
// through per-size free lists once released), big ones from malloc, and
// everything goes back in one step.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena() { release_all(); }

  bool init();
  // Zero-filled; nullptr when memory is exhausted.
  void* alloc(std::size_t size);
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
  struct Chunk {
    Chunk* next;
  };
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Large {
    Large* prev;
    Large* next;
    std::size_t size;
    std::size_t pad;
  };
  bool new_chunk(std::size_t at_least);

  Chunk* chunks_ = nullptr;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  std::size_t next_chunk_ = 8192;
  FreeBlock* free_[kSmallMax / kGrain + 1] = {};
  Large* large_ = nullptr;
  std::size_t reserved_ = 0;
};

// Node flags.
constexpr std::uint8_t NODE_CHILDREN_UNLOADED = 1;
constexpr std::uint8_t NODE_PROVISIONAL = 2;

struct ReloadNode {
  ReloadDocument* doc;
  ReloadNode* parent;
  ReloadNode* first_child;
  ReloadNode* last_child;
  ReloadNode* next_sibling;
  ReloadNode* prev_sibling;
  union {
    std::int64_t integer;
    double number;
    char* str;  // str_len bytes and a 0 byte, on the arena
  };
  // With NODE_CHILDREN_UNLOADED: the file position of the first child still
  // in the file. child_count then also counts those children; the ones
  // linked meanwhile (ADDCHILD) are the listed ones, and the file's
  // children go before them when read.
  std::int64_t children_pos;
  std::int32_t child_count;
  std::int32_t str_len;
  std::int32_t name_index;  // -1 when the name table could not grow
  std::uint8_t type;
  std::uint8_t flags;
};

struct NameEntry {
  const char* text;  // zero-terminated, on the arena
  std::uint32_t length;
};

struct NameHashItem {
  NameHashItem* next;
  std::int32_t index;
};

constexpr int kNameHashBuckets = 65;

class Reader;

struct ReloadDocument {
  int version = 1;
  ReloadNode* root = nullptr;
  Arena arena;
  NameEntry* names = nullptr;
  int name_count = 0;
  int name_capacity = 0;
  NameHashItem* buckets[kNameHashBuckets] = {};
  NameHashItem* bucket_tails[kNameHashBuckets] = {};
  bool delayed = false;
  Reader* file = nullptr;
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

// The index of a name through the name hash, -1 when absent.
int lookup_name(const ReloadDocument* doc, std::string_view name);
// Appends a name to the hash chain of its bucket.
bool hash_name(ReloadDocument* doc, int index);
// A node with no name, value or links yet; nullptr when out of memory.
ReloadNode* new_node(ReloadDocument* doc);
// Appends child (parentless) to parent's children.
void link_last(ReloadNode* parent, ReloadNode* child);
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
  static constexpr std::size_t kBufferSize = 65536;
  // nullptr when the file can't be opened as a regular file; error is then
  // the errno.
  static Reader* open(const std::string& path, int& error);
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
  std::int64_t le(int bytes);

  bool eof = false;

 private:
  Reader() = default;
  std::uint8_t slow_u8();
  bool refill();

  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t base_ = 0;  // file position of buffer_[0]
  std::size_t cur_ = 0;
  std::size_t len_ = 0;
  std::uint8_t* buffer_ = nullptr;
};

// Signed varint: bit 7 more bytes follow, bit 6 of the first byte negative
// (the complement is stored), 6 bits then 7 bits a byte, lowest first. The
// end of the file at any byte gives 0.
std::int64_t ReadVarInt(Reader& file);
// Reads one node at the file's position, its children too unless the
// document is delayed and not force. limit: the end of the enclosing data.
ReloadNode* LoadNode(Reader& file, ReloadDocument* doc, bool force, int depth, std::int64_t limit);
// False when the table is damaged or cut short.
bool ReadStringTable(Reader& file, ReloadDocument* doc);

}  // namespace RELOAD
