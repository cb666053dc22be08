// Loading documents of the RELD form, whole or delayed.
//
// A damaged file never makes the loader read or allocate beyond what the
// file holds: a node's size, a string and a child count must fit in what is
// left of the file (a child takes at least 7 bytes), and the end of the file
// inside a node or the name table fails the load. A size that merely
// disagrees with what the node holds is found once the node has been read.
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "core/filelayer.h"
#include "core/messages.h"
#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

// Size field, name index, type and child count.
constexpr std::int64_t kSmallestNode = 7;

void debug(const std::string& text) { debug_at_errlvl(ErrorLevel::DebugLine, text); }

std::string at(std::int64_t position) { return "LoadNode: node @" + std::to_string(position); }

[[gnu::cold, gnu::noinline]] ReloadNode* fail(ReloadNode* node, const std::string& text) {
  FREENODE(node);
  debug(text);
  return nullptr;
}

// The failures of LoadNode, kept out of its way.
[[gnu::cold, gnu::noinline]] ReloadNode* fail_gosh(ReloadNode* node, std::int64_t read, std::int32_t size) {
  return fail(node, "GOSH-diddly-DARN-it! Why did we read " + std::to_string(read) + " bytes instead of " +
                        std::to_string(size) + "!?");
}
[[gnu::cold, gnu::noinline]] ReloadNode* fail_type(ReloadNode* node, int type) {
  return fail(node, "unknown node type " + std::to_string(type));
}
// at(start) + what, then n and after when after is given.
[[gnu::cold, gnu::noinline]] ReloadNode* fail_at(ReloadNode* node, std::int64_t start, const char* what,
                                                 std::int64_t n = 0, const char* after = "") {
  std::string text = at(start) + what;
  if (*after) text += std::to_string(n) + after;
  return fail(node, text);
}

int depth_of(const ReloadNode* node) {
  int depth = 0;
  for (const ReloadNode* up = node->parent; up; up = up->parent) ++depth;
  return depth;
}

}  // namespace

std::int64_t ReadVarInt(Reader& file) {
  std::size_t available;
  const std::uint8_t* p = file.window(available);
  if (available >= 10) {
    // The whole number is in the buffer: the usual case.
    std::uint8_t byte = p[0];
    std::uint64_t magnitude = byte & 0x3F;
    std::size_t used = 1;
    int shift = 6;
    while (byte & 0x80) {
      if (used == available) break;
      byte = p[used++];
      if (shift < 64) magnitude |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      shift += 7;
    }
    if (!(byte & 0x80)) {
      file.skip(used);
      auto value = static_cast<std::int64_t>(magnitude);
      return (p[0] & 0x40) ? ~value : value;
    }
  }
  std::uint8_t byte = file.u8();
  bool negative = byte & 0x40;
  std::uint64_t magnitude = byte & 0x3F;
  int shift = 6;
  while (byte & 0x80) {
    byte = file.u8();
    // Groups beyond the 64th bit of an overlong number are dropped.
    if (shift < 64) magnitude |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    shift += 7;
    if (file.eof) break;
  }
  if (file.eof) return 0;
  auto value = static_cast<std::int64_t>(magnitude);
  return negative ? ~value : value;
}

bool ReadStringTable(Reader& file, ReloadDocument* doc) {
  std::int64_t count = read_varint(file);
  if (file.eof || count < 0) return false;
  if (count == 0) return true;
  // Every name takes at least its length byte.
  if (count > file.size() - file.tell() || count >= kMaxNames) return false;
  auto capacity = static_cast<int>(count + 1);
  auto* names = static_cast<NameEntry*>(
      doc->arena.resize(doc->names, sizeof(NameEntry) * doc->name_capacity, sizeof(NameEntry) * capacity));
  if (!names) return false;
  doc->names = names;
  doc->name_capacity = capacity;
  for (int i = 1; i <= count; ++i) {
    std::int64_t length = read_varint(file);
    if (file.eof || length < 0 || length > file.size() - file.tell()) return false;
    auto* text = static_cast<char*>(doc->arena.alloc_for_copy(static_cast<std::size_t>(length) + 1));
    if (!text) return false;
    text[length] = 0;
    if (file.read(text, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) return false;
    // A name is a text up to its first 0 byte.
    doc->names[i] = {text, static_cast<std::uint32_t>(std::strlen(text))};
    doc->name_count = i + 1;
    if (!hash_name(doc, i)) return false;
  }
  return true;
}

namespace {

// What LoadNode needs of a node once its name, value and child count are read.
struct Header {
  std::int64_t start;  // the file position after the size field
  std::int32_t size;
  std::int64_t count;
};

// The usual node, read straight from the buffer: every field in it, varints
// of at most 10 bytes, a known name, a string that fits, a child count that
// can fit. Anything else is left to read_header, which says why; nothing is
// consumed then. kFastWindow bytes cover every field but a string's bytes.
constexpr std::size_t kFastWindow = 48;

// A varint of at most 10 bytes from p; false when it is longer.
[[gnu::always_inline]] inline bool fast_varint(const std::uint8_t*& p, std::int64_t& value) {
  std::uint8_t first = *p++;
  std::uint64_t magnitude = first & 0x3F;
  if (first & 0x80) [[unlikely]] {
    int shift = 6;
    std::uint8_t byte;
    do {
      if (shift == 6 + 7 * 9) return false;
      byte = *p++;
      magnitude |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      shift += 7;
    } while (byte & 0x80);
  }
  auto v = static_cast<std::int64_t>(magnitude);
  value = (first & 0x40) ? ~v : v;
  return true;
}

// By type byte 0-6: the value's bytes (a string's are its own) and the
// node type it makes.
constexpr std::uint8_t kValueBytes[7] = {0, 1, 2, 4, 8, 8, 0};
constexpr std::uint8_t kTypeOf[7] = {NODE_NULL, NODE_INTEGER, NODE_INTEGER, NODE_INTEGER, NODE_INTEGER,
                                     NODE_FLOAT, NODE_STRING};

// The node at p, which has `available` readable bytes (at least
// kFastWindow) and is at file position `at`: p is moved past it on success.
[[gnu::always_inline]] inline ReloadNode* fast_node(const std::uint8_t*& p, std::size_t available, std::int64_t at,
                                                    ReloadDocument* doc, int depth, std::int64_t limit, Header& h) {
  const std::uint8_t* q = p;
  std::uint32_t raw_size;
  std::memcpy(&raw_size, q, 4);
  q += 4;
  auto size = static_cast<std::int32_t>(raw_size);
  std::int64_t start = at + 4;
  if (size < 0 || size > limit - start) return nullptr;
  std::int64_t index_value;
  if (!fast_varint(q, index_value)) return nullptr;
  auto index = static_cast<std::int16_t>(static_cast<std::uint16_t>(index_value & 0xFFFF));
  if (index < 0 || index >= doc->name_count) return nullptr;
  unsigned type = *q++;
  if (type > 6) return nullptr;
  std::int64_t value = 0;
  std::int64_t length = 0;
  const std::uint8_t* text = nullptr;
  if (type == 6) {
    if (!fast_varint(q, length)) return nullptr;
    // Room for the string and a child count of 10 bytes after it.
    std::size_t used = static_cast<std::size_t>(q - p);
    if (length < 0 || length > limit - (at + static_cast<std::int64_t>(used)) ||
        static_cast<std::uint64_t>(length) + 10 > available - used) {
      return nullptr;
    }
    text = q;
    q += length;
  } else if (int bytes = kValueBytes[type]) {
    std::uint64_t raw;
    std::memcpy(&raw, q, 8);
    int shift = 64 - 8 * bytes;
    value = static_cast<std::int64_t>(raw << shift) >> shift;
    q += bytes;
  }
  std::int64_t count;
  if (!fast_varint(q, count)) return nullptr;
  // count > left / kSmallestNode, without the division for a sane count.
  std::int64_t left = limit - (at + (q - p));
  if (static_cast<std::uint64_t>(count) > (1u << 28) || count * kSmallestNode > left ||
      (count > 0 && depth >= MAX_LOAD_DEPTH)) {
    return nullptr;
  }
  ReloadNode* node = new_node(doc);
  if (!node) return nullptr;
  if (text) {
    auto* copy = static_cast<char*>(doc->arena.alloc_for_copy(static_cast<std::size_t>(length) + 1));
    if (!copy) {
      doc->arena.release(node, Arena::kNodeSize);
      return nullptr;
    }
    std::memcpy(copy, text, static_cast<std::size_t>(length));
    copy[length] = 0;
    node->str = copy;
    node->str_len = static_cast<std::int32_t>(length);
  } else {
    node->integer = value;
  }
  node->name_index = index;
  node->type = kTypeOf[type];
  p = q;
  h = {start, size, count};
  return node;
}

// A node's size, name, value and child count at the file's position, with
// the checks and messages of every damaged form; nullptr once reported.
ReloadNode* read_header(Reader& file, ReloadDocument* doc, int depth, std::int64_t limit, Header& h) {
  file.eof = false;
  std::size_t available;
  const std::uint8_t* p = file.window(available);
  if (available >= kFastWindow) {
    const std::uint8_t* from = p;
    if (ReloadNode* node = fast_node(p, available, file.tell(), doc, depth, limit, h)) {
      file.skip(static_cast<std::size_t>(p - from));
      return node;
    }
  }
  auto size = static_cast<std::int32_t>(file.le(4));
  std::int64_t start = file.tell();
  if (file.eof) {
    debug(at(start) + ": cut short by the end of the file");
    return nullptr;
  }
  // A delayed node is skipped by its size, so it must not lead out of the file.
  if (size < 0 || size > limit - start) {
    debug(at(start) + ": size " + std::to_string(size) + " runs past the end of the file");
    return nullptr;
  }
  ReloadNode* node = new_node(doc);
  if (!node) {
    debug(at(start) + ": out of memory");
    return nullptr;
  }
  std::int64_t index_value = read_varint(file);
  auto index = static_cast<std::int16_t>(static_cast<std::uint16_t>(index_value & 0xFFFF));
  if (index < 0 || index >= doc->name_count) {
    if (!file.eof) debug("Node has invalid name: #" + std::to_string(index));
  } else {
    node->name_index = index;
  }
  int type = file.u8();
  switch (type) {
    case 0: break;
    case 1: node->type = NODE_INTEGER; node->integer = static_cast<std::int8_t>(file.u8()); break;
    case 2: node->type = NODE_INTEGER; node->integer = file.le(2); break;
    case 3: node->type = NODE_INTEGER; node->integer = file.le(4); break;
    case 4: node->type = NODE_INTEGER; node->integer = file.le(8); break;
    case 5: {
      std::int64_t bits = file.le(8);
      node->type = NODE_FLOAT;
      std::memcpy(&node->number, &bits, sizeof bits);
      break;
    }
    case 6: {
      std::int64_t length = read_varint(file);
      if (file.eof) break;
      if (length < 0 || length > limit - file.tell() || length >= INT32_MAX) [[unlikely]] {
        return fail_at(node, start, ": string of ", length, " bytes runs past the end of the file");
      }
      auto* text = static_cast<char*>(doc->arena.alloc_for_copy(static_cast<std::size_t>(length) + 1));
      if (!text) [[unlikely]] return fail_at(node, start, ": out of memory");
      node->type = NODE_STRING;
      node->str = text;
      node->str_len = static_cast<std::int32_t>(length);
      text[length] = 0;
      // Cut short by the end of the file: the node fails below; meanwhile
      // no byte of it is left undefined.
      if (file.read(text, static_cast<std::size_t>(length)) != static_cast<std::size_t>(length)) {
        std::memset(text, 0, static_cast<std::size_t>(length));
      }
      break;
    }
    default:
      if (file.eof) break;
      return fail_type(node, type);
  }
  std::int64_t count = read_varint(file);
  if (file.eof) [[unlikely]] return fail_at(node, start, ": cut short by the end of the file");
  std::int64_t left = limit - file.tell();
  if (count < 0 || count > left / kSmallestNode) [[unlikely]] {
    return fail(node, at(start) + ": " + std::to_string(count) + " children can't fit in the " +
                          std::to_string(left) + " bytes left in the file");
  }
  if (count > 0 && depth >= MAX_LOAD_DEPTH) [[unlikely]] {
    return fail_at(node, start, ": nested deeper than ", MAX_LOAD_DEPTH, " levels");
  }
  h = {start, size, count};
  return node;
}

// A node read whole ends where its size says.
inline bool ends_right(Reader& file, const Header& h) { return file.tell() - h.start == h.size; }

}  // namespace

ReloadNode* LoadNode(Reader& file, ReloadDocument* doc, bool force, int depth, std::int64_t limit) {
  Header h;
  ReloadNode* root = read_header(file, doc, depth, limit, h);
  if (!root) return nullptr;
  if (!force && doc->delayed) {
    if (h.count > 0) {
      std::int64_t here = file.tell();
      if (here > UINT32_MAX) [[unlikely]] return fail_at(root, h.start, ": beyond the 4 GB a RELD file can address");
      root->flags |= NODE_CHILDREN_UNLOADED;
      root->children_pos = static_cast<std::uint32_t>(here);
      root->child_count = static_cast<std::int32_t>(h.count);
    }
    file.seek(h.start + h.size);
    return root;
  }
  // The subtree is read depth first with a stack of the nodes still open,
  // rather than by recursion: a tree at the depth limit needs no deep
  // machine stack. A failure is reported by the failing node, then by each
  // open node from the innermost out, each freeing its subtree.
  struct Open {
    ReloadNode* node;
    Header header;
    std::int64_t read;  // children linked so far
  };
  constexpr int kShallow = 64;
  Open shallow[kShallow];
  std::unique_ptr<Open[]> deep;
  Open* stack = shallow;
  int top = -1;
  ReloadNode* node = root;
  for (;;) {
    if (h.count > 0) {
      if (top + 1 == kShallow && !deep) {
        deep.reset(new (std::nothrow) Open[MAX_LOAD_DEPTH + 1]);
        if (!deep) {
          node = fail_at(node, h.start, ": out of memory");
          break;
        }
        std::memcpy(deep.get(), shallow, sizeof shallow);
        stack = deep.get();
      }
      stack[++top] = {node, h, 0};
    } else if (!ends_right(file, h)) [[unlikely]] {
      node = fail_gosh(node, file.tell() - h.start, h.size);
      break;
    } else if (top < 0) {
      return node;
    } else {
      link_last(stack[top].node, node);
      ++stack[top].read;
    }
    // Close every node whose children are all read.
    while (stack[top].read == stack[top].header.count) {
      Open& done = stack[top];
      if (!ends_right(file, done.header)) [[unlikely]] {
        --top;
        node = fail_gosh(done.node, file.tell() - done.header.start, done.header.size);
        goto failed;
      }
      if (top == 0) return done.node;
      --top;
      link_last(stack[top].node, done.node);
      ++stack[top].read;
    }
    // The next child, straight from the buffer when it can be.
    std::size_t available;
    const std::uint8_t* p = file.window(available);
    if (available >= kFastWindow) [[likely]] {
      const std::uint8_t* from = p;
      node = fast_node(p, available, file.tell(), doc, depth + top + 1, limit, h);
      if (node) [[likely]] {
        file.skip(static_cast<std::size_t>(p - from));
        continue;
      }
    }
    node = read_header(file, doc, depth + top + 1, limit, h);
    if (!node) break;
  }
failed:
  for (; top >= 0; --top) {
    fail_at(stack[top].node, stack[top].header.start, " child ", stack[top].read, " node load failed");
  }
  return nullptr;
}

bool LoadNodeChildren(ReloadNode* node, bool force) {
  if (!node) return false;
  if (!(node->flags & NODE_CHILDREN_UNLOADED)) return true;
  ReloadDocument* doc = node->doc;
  // Children linked while these were still in the file come after them.
  ReloadNode* added_first = node->first_child;
  int added = 0;
  for (ReloadNode* c = added_first; c; c = c->next_sibling) ++added;
  int pending = node->child_count - added;
  node->first_child = nullptr;
  node->child_count = 0;
  // Cleared first: whatever happens the file's children are read once, so
  // none can be attached twice.
  node->flags &= ~NODE_CHILDREN_UNLOADED;
  bool ok = true;
  if (pending > 0 && !doc->file) {
    debug(at(node->children_pos) + ": the document's file is closed");
    ok = false;
  } else if (pending > 0) {
    Reader& file = *doc->file;
    int depth = depth_of(node) + 1;
    file.seek(node->children_pos);
    for (int i = 0; i < pending; ++i) {
      if (++doc->delayed_children_read > file.size() / kSmallestNode) [[unlikely]] {
        debug(at(node->children_pos) + ": more children than the file's " + std::to_string(file.size()) +
              " bytes can hold; its nodes overlap");
        ok = false;
        break;
      }
      ReloadNode* child = LoadNode(file, doc, force, depth, file.size());
      if (!child) {
        debug(at(node->children_pos) + " child " + std::to_string(i) + " node load failed");
        ok = false;
        break;
      }
      link_last(node, child);
    }
  }
  if (added_first) {
    ReloadNode* first = node->first_child;
    if (first) {
      ReloadNode* added_last = added_first->prev_sibling;
      first->prev_sibling->next_sibling = added_first;
      added_first->prev_sibling = first->prev_sibling;
      first->prev_sibling = added_last;
    } else {
      node->first_child = added_first;
    }
    node->child_count += added;
  }
  return ok;
}

void close_document_file(ReloadDocument* doc) { doc->file.reset(); }

ReloadDocument* LOADDOCUMENT(const std::string& file, int flags) {
  auto started = std::chrono::steady_clock::now();
  record_recent_file(file);
  int error = 0;
  // Whichever way this returns early, the owners close the file and free
  // the half-made document once.
  std::unique_ptr<Reader> reader =
      Reader::open(file, (flags & LOAD_WHOLE_TREE) ? Reader::kWholeBuffer : Reader::kDelayedBuffer, error);
  if (!reader) {
    if (!(flags & LOAD_MISSING_OK)) debug("failed to open file " + file);
    return nullptr;
  }
  char magic[4];
  if (reader->read(magic, 4) != 4 || std::memcmp(magic, "RELD", 4) != 0) {
    debug("Failed to load " + file + ": No magic RELD signature");
    return nullptr;
  }
  int version = reader->u8();
  if (version != 1) {
    debug("Failed to load " + file + ": Reload version " + std::to_string(version) + " not supported");
    return nullptr;
  }
  auto header_size = static_cast<std::int32_t>(reader->le(4));
  if (header_size != 13) {
    debug("Failed to load " + file + ": Reload header is " + std::to_string(header_size) + "instead of 13");
    return nullptr;
  }
  auto table_offset = static_cast<std::int32_t>(reader->le(4));
  DocPtr doc(CreateDocument());
  if (!doc) return nullptr;
  doc->version = version;
  doc->delayed = !(flags & LOAD_WHOLE_TREE);
  reader->eof = false;
  reader->seek(table_offset);
  if (table_offset < 13 || !ReadStringTable(*reader, doc.get())) {
    debug("Failed to load " + file + ": the name table is damaged or cut short");
    return nullptr;
  }
  reader->seek(header_size);
  ReloadNode* root = LoadNode(*reader, doc.get(), false, 0, reader->size());
  if (!root) return nullptr;
  doc->root = root;
  if (doc->delayed) doc->file = std::move(reader);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (seconds > 0.1) {
    debug_at_errlvl(ErrorLevel::LogOnly, "RELOAD.LOADDOCUMENT(" + file + ") took " +
                                             std::to_string(static_cast<long long>(std::nearbyint(seconds * 1000))) + "ms");
  }
  return doc.release();
}

}  // namespace RELOAD
