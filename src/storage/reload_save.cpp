// Saving documents in the RELD form. The document goes to the target's
// name + ".tmp" through BufferedFile; only when every write, the sync and
// the close succeeded is that renamed over the target, which is never
// deleted first: until the rename the old document stays whole.
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "storage/bufferedfile.h"
#include "storage/reload_internal.h"

namespace RELOAD {

namespace {

// Strings up to this length are written with their node's other fields.
constexpr std::size_t kInlineString = 256;

// A node's fields, gathered for one write.
struct Fields {
  std::uint8_t bytes[40 + kInlineString];
  std::size_t length = 0;

  void put(std::uint8_t b) { bytes[length++] = b; }
  void append(const char* data, std::size_t count) {
    std::memcpy(bytes + length, data, count);
    length += count;
  }
  void le(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) put(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  void varint(std::int64_t value) {
    std::uint8_t first = 0;
    auto rest = static_cast<std::uint64_t>(value);
    if (value < 0) {
      rest = ~rest;
      first = 0x40;
    }
    std::uint8_t pending = static_cast<std::uint8_t>(first | (rest & 0x3F));
    rest >>= 6;
    while (rest != 0) {
      put(pending | 0x80);
      pending = static_cast<std::uint8_t>(rest & 0x7F);
      rest >>= 7;
    }
    put(pending);
  }
};

bool write(BufferedFile* file, const Fields& fields) { return BufferedFile_write(file, fields.bytes, fields.length); }

// The smallest of types 1 to 4 that holds the value.
int integer_type(std::int64_t v) {
  if (v >= -128 && v <= 127) return 1;
  if (v >= -32768 && v <= 32767) return 2;
  if (v >= INT32_MIN && v <= INT32_MAX) return 3;
  return 4;
}

bool write_name_table(BufferedFile* file, const ReloadDocument* doc) {
  Fields count;
  count.varint(doc->name_count - 1);
  if (!write(file, count)) return false;
  // Every entry, used or not, so that the indices written with the nodes hold.
  for (int i = 1; i < doc->name_count; ++i) {
    Fields length;
    length.varint(doc->names[i].length);
    if (!write(file, length) || !BufferedFile_write(file, doc->names[i].text, doc->names[i].length)) return false;
  }
  return true;
}

}  // namespace

bool WriteVarInt(BufferedFile* file, std::int64_t value) {
  Fields fields;
  fields.varint(value);
  return write(file, fields);
}

namespace {

enum class Head { Failed, Leaf, Open };

// Writes a node up to its child count. A leaf is then whole; an open node
// leaves its size field at size_position to be patched once its children
// are written.
Head write_node_head(ReloadNode* node, BufferedFile* file, std::int64_t& size_position) {
  if ((node->flags & NODE_CHILDREN_UNLOADED) && !LoadNodeChildren(node, true)) return Head::Failed;
  if (node->name_index < 0) {
    // Writing such a node would leave a broken file behind: the save fails.
    bug("RELOAD.SERIALIZEBIN: node without valid name index");
    return Head::Failed;
  }
  size_position = BufferedFile_tell(file);
  Fields fields;
  fields.le(0, 4);
  fields.varint(node->name_index);
  bool leaf = node->first_child == nullptr;
  bool long_string = false;
  switch (node->type) {
    case NODE_INTEGER: {
      int type = integer_type(node->integer);
      fields.put(static_cast<std::uint8_t>(type));
      fields.le(static_cast<std::uint64_t>(node->integer), type == 4 ? 8 : 1 << (type - 1));
      break;
    }
    case NODE_FLOAT: {
      std::uint64_t bits;
      std::memcpy(&bits, &node->number, sizeof bits);
      fields.put(5);
      fields.le(bits, 8);
      break;
    }
    case NODE_STRING:
      fields.put(6);
      fields.varint(node->str_len);
      long_string = static_cast<std::size_t>(node->str_len) > kInlineString;
      if (!long_string) fields.append(node->str, static_cast<std::size_t>(node->str_len));
      break;
    default: fields.put(0); break;
  }
  if (leaf) {
    // Its size is known now: no field to patch afterwards.
    std::int64_t size = static_cast<std::int64_t>(fields.length) - 4 + 1 + (long_string ? node->str_len : 0);
    Fields size_field;
    size_field.le(static_cast<std::uint64_t>(size), 4);
    std::memcpy(fields.bytes, size_field.bytes, 4);
    if (long_string) {
      Fields count;
      count.put(0);
      bool ok = write(file, fields) && BufferedFile_write(file, node->str, static_cast<std::size_t>(node->str_len)) &&
                write(file, count);
      return ok ? Head::Leaf : Head::Failed;
    }
    fields.put(0);
    return write(file, fields) ? Head::Leaf : Head::Failed;
  }
  if (long_string) {
    if (!write(file, fields) || !BufferedFile_write(file, node->str, static_cast<std::size_t>(node->str_len))) {
      return Head::Failed;
    }
    fields.length = 0;
  }
  fields.varint(node->child_count);
  return write(file, fields) ? Head::Open : Head::Failed;
}

// Patches the size field of a node whose children are all written.
bool close_node(BufferedFile* file, std::int64_t size_position) {
  std::int64_t end = BufferedFile_tell(file);
  std::int64_t size = end - (size_position + 4);
  if (size > INT32_MAX) {
    bug("RELOAD.SERIALIZEBIN: a node of " + std::to_string(size) + " bytes does not fit its size field");
    return false;
  }
  Fields size_field;
  size_field.le(static_cast<std::uint64_t>(size), 4);
  return BufferedFile_seek(file, size_position) && write(file, size_field) && BufferedFile_seek(file, end);
}

// Whether the tree holds a node that a load would refuse to open: one with
// children MAX_LOAD_DEPTH levels below top or deeper. Walks the links, so
// that no depth costs stack.
bool nested_too_deep(ReloadNode* top) {
  int depth = 0;
  ReloadNode* node = top;
  while (true) {
    // A failure here is the writer's to report.
    if (node->flags & NODE_CHILDREN_UNLOADED) LoadNodeChildren(node, true);
    if (node->first_child) {
      if (depth >= MAX_LOAD_DEPTH) return true;
      node = node->first_child;
      ++depth;
      continue;
    }
    while (node != top && !node->next_sibling) {
      node = node->parent;
      --depth;
    }
    if (node == top) return false;
    node = node->next_sibling;
  }
}

}  // namespace

bool SerializeBinNode(ReloadNode* node, BufferedFile* file, ReloadDocument* doc) {
  (void)doc;
  if (!node) {
    bug("RELOAD.SERIALIZEBIN: null node ptr");
    return false;
  }
  // The nodes whose children are being written, outermost first: a walk
  // of its own rather than recursion, as no depth a load accepts may cost
  // more stack than this.
  struct OpenNode {
    ReloadNode* node;
    std::int64_t size_position;
  };
  std::array<OpenNode, MAX_LOAD_DEPTH> open;
  std::size_t depth = 0;
  ReloadNode* top = node;
  while (true) {
    std::int64_t size_position = 0;
    Head head = write_node_head(node, file, size_position);
    if (head == Head::Failed) return false;
    if (head == Head::Open) {
      if (depth >= open.size()) {
        bug("RELOAD.SERIALIZEBIN: nodes nested deeper than " + std::to_string(MAX_LOAD_DEPTH) +
            " levels, more than a load accepts");
        return false;
      }
      open[depth++] = {node, size_position};
      node = node->first_child;
      continue;
    }
    // A whole node: on to its next sibling, closing the parents it ends.
    while (node != top && !node->next_sibling) {
      --depth;
      if (!close_node(file, open[depth].size_position)) return false;
      node = open[depth].node;
    }
    if (node == top) return true;
    node = node->next_sibling;
  }
}

bool SerializeBin(const std::string& file, ReloadDocument* doc) {
  auto started = std::chrono::steady_clock::now();
  if (!doc) {
    bug("RELOAD.SERIALIZEBIN: null doc");
    return false;
  }
  if (!doc->root) {
    bug("RELOAD.SERIALIZEBIN: null root");
    return false;
  }
  if (doc->name_count > MAX_SAVED_NAMES) {
    bug("RELOAD.SERIALIZEBIN: " + file + " not written: its " + std::to_string(doc->name_count) +
        " names are more than a node's 16-bit name index can tell apart (" + std::to_string(MAX_SAVED_NAMES) + ")");
    return false;
  }
  // Only a document that ever had a node marked can hold provisional nodes.
  if (doc->has_provisional) {
    PruneProvisionalNodes(doc->root);
    doc->has_provisional = false;
  }
  if (!doc->root) {
    bug("RELOAD.SERIALIZEBIN: null root");
    return false;
  }
  if (nested_too_deep(doc->root)) {
    bug("RELOAD.SERIALIZEBIN: " + file + " not written: its nodes are nested deeper than the " +
        std::to_string(MAX_LOAD_DEPTH) + " levels a load accepts");
    return false;
  }
  std::string temporary = file + ".tmp";
  delete_file_if_present(temporary);
  BufferedFile* out = BufferedFile_open(temporary);
  if (!out) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "RELOAD.SERIALIZEBIN: Unable to open " + temporary);
    return false;
  }
  Fields header;
  for (char c : {'R', 'E', 'L', 'D'}) header.put(static_cast<std::uint8_t>(c));
  header.put(1);
  header.le(13, 4);
  header.le(0, 4);  // the name table's offset, patched below
  bool ok = write(out, header) && SerializeBinNode(doc->root, out, doc);
  std::int64_t table_offset = BufferedFile_tell(out);
  if (ok && table_offset > INT32_MAX) {
    bug("RELOAD.SERIALIZEBIN: " + file + " would be larger than 2 GB");
    ok = false;
  }
  Fields offset;
  offset.le(static_cast<std::uint64_t>(table_offset), 4);
  ok = ok && BufferedFile_seek(out, 9) && write(out, offset) && BufferedFile_seek(out, table_offset) &&
       write_name_table(out, doc);
  bool closed = BufferedFile_close(out, true);
  if (!ok || !closed) {
    delete_file_if_present(temporary);
    debug_at_errlvl(ErrorLevel::ErrorScreen,
                    "RELOAD.SERIALIZEBIN: could not write " + temporary + "; " + file + " is left as it was");
    return false;
  }
  // Every node was read by SerializeBinNode: a delayed document needs its file no more.
  close_document_file(doc);
  doc->delayed = false;
  if (!renamefile(temporary, file)) {
    debug_at_errlvl(ErrorLevel::ErrorScreen, "SerializeBin: could not rename " + temporary + " to " + file);
    return false;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (seconds > 0.1) {
    debug_at_errlvl(ErrorLevel::LogOnly, "RELOAD.SERIALIZEBIN(" + file + ") took " +
                                             std::to_string(static_cast<long long>(std::nearbyint(seconds * 1000))) + "ms");
  }
  return true;
}

}  // namespace RELOAD
