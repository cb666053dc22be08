/*
 * Moves NPC definitions and the NPC instances of a map between memory and files. Definitions and
 * the older location files are 16-bit words behind a 7-byte header, read whole into memory and
 * picked apart with word_at. The newer instance files are RELOAD documents with one npc node per
 * occupied slot, and the node functions can also be used on a larger document. Before a slot is
 * loaded again it is released through the free_npc_instance hook, which has a default that just
 * clears the instance. An id of 0 marks an empty slot throughout.
 */
#include "gamedata/npcs.h"

#include <cmath>

#include "core/filelayer.h"
#include "core/filesys.h"
#include "core/hook_tables.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "gamedata/recordfiles.h"
#include "gamedata/session.h"
#include "storage/reload.h"

using namespace RELOAD;

namespace {

// The loaders skip these bytes without checking them, and the savers write them as zeros.
constexpr std::int64_t kHeaderBytes = 7;
// A speed of 10 is kept in the file as 3: LOADNPCD turns 3 into 10 and SAVENPCD turns 10 into 3. A
// definition given a speed of 3 in memory therefore comes back as 10.
constexpr std::int32_t kStoredSpeedTen = 3;

void zero_instance(NPCInstance& instance) { instance = NPCInstance{}; }

// The code below calls free_npc_instance without a null test, so this entry must remain set.
constexpr NPCHooks kDefaultHooks{.free_npc_instance = zero_instance};
NPCHooks g_hooks = kDefaultHooks;

std::vector<std::uint8_t> read_all(int fnum) {
  std::int64_t length = file_length(fnum);
  std::vector<std::uint8_t> bytes(std::size_t(std::max<std::int64_t>(length, 0)));
  if (file_seek(fnum, 0)) bytes.resize(file_read(fnum, bytes.data(), bytes.size()));
  return bytes;
}

std::int16_t word_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // Both bytes must be inside the data, so a truncated file reads as zeros from the cut on. The
  // result is signed: FF FF gives -1.
  if (offset + 1 >= bytes.size()) return 0;
  return std::int16_t(std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8)));
}

std::string file_part(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Releases the instances through the hook but leaves the number of slots as it is.
void free_all(NPCInstances& instances) {
  for (NPCInstance& instance : instances) g_hooks.free_npc_instance(instance);
}

}  // namespace

std::int32_t GetNPCD(const NPCDefinition& definition, std::int32_t field) {
  if (field < 0 || field >= kNPCDataFields) {
    report_engine_bug("GetNPCD: " + std::to_string(field) + " is an invalid integer offset");
    return 0;
  }
  return definition.fields[std::size_t(field)];
}

void SetNPCD(NPCDefinition& definition, std::int32_t field, std::int32_t value) {
  if (field < 0 || field >= kNPCDataFields) {
    report_engine_bug("SetNPCD: " + std::to_string(field) + " is an invalid integer offset");
    return;
  }
  definition.fields[std::size_t(field)] = value;
}

void LOADNPCD(const std::string& filename, NPCDefinitionPool& pool) {
  // Stays empty when the file can't be opened, which then ends in the corrupt or missing message
  // below.
  std::vector<std::uint8_t> bytes;
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) == 0) {
    OpenedFile file(fnum);
    bytes = read_all(fnum);
  }
  const std::int64_t size = GETBINSIZE(binN);
  // The record size is checked before it divides anything.
  if (size / 2 != kNPCDataFields) {
    // On a size mismatch the pool still gets as many blank definitions as the file has records,
    // and at least one, so that low indexes remain usable.
    std::int64_t n = size > 0 ? (std::int64_t(bytes.size()) - kHeaderBytes) / size : 0;
    pool.assign(std::size_t(std::max<std::int64_t>(n, 1)), NPCDefinition{});
    debug_at_errlvl(ErrorLevel::BugScreen, "LOADNPCD: maxNPCDataField not updated");
    return;
  }
  // A partial record at the end is dropped by the division. With no bytes at all the count is not
  // positive, and the pool gets one blank definition.
  std::int64_t n = (std::int64_t(bytes.size()) - kHeaderBytes) / size;
  if (n <= 0) {
    pool.assign(1, NPCDefinition{});
    debug_and_notify("NPC data is corrupt or missing, " + file_part(filename) + " is length " +
                     std::to_string(bytes.size()));
    return;
  }
  pool.assign(std::size_t(n), NPCDefinition{});
  for (std::int64_t k = 0; k < n; ++k) {
    std::size_t base = std::size_t(kHeaderBytes + k * size);
    for (std::int32_t j = 0; j < kNPCDataFields; ++j) SetNPCD(pool[std::size_t(k)], j, word_at(bytes, base + 2 * j));
    if (GetNPCD(pool[std::size_t(k)], npcdSpeed) == kStoredSpeedTen) SetNPCD(pool[std::size_t(k)], npcdSpeed, 10);
  }
}

void SAVENPCD(const std::string& filename, const NPCDefinitionPool& pool) {
  // Checked before anything is written, so a mismatch leaves the existing file alone.
  if (GETBINSIZE(binN) / 2 != kNPCDataFields) {
    debug_at_errlvl(ErrorLevel::BugScreen, "SAVENPCD: maxNPCDataField not updated");
    return;
  }
  std::vector<std::uint8_t> out(std::size_t(kHeaderBytes), 0);
  for (const NPCDefinition& def : pool) {
    for (std::int32_t j = 0; j < kNPCDataFields; ++j) {
      std::int32_t v = def.fields[std::size_t(j)];
      append_word(out, j == npcdSpeed && v == 10 ? kStoredSpeedTen : v);
    }
  }
  write_file_bytes(filename, out);
}

std::string globalnpcs_filename(std::int32_t set) {
  return workingdir_file("globalnpcs" + std::to_string(set) + ".n");
}

void load_npc_locations(const std::string& filename, NPCInstances& instances) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) return;
  OpenedFile file(fnum);
  std::vector<std::uint8_t> bytes = read_all(fnum);
  // Reached only once the file is open, so a failed open leaves the caller's instances unchanged.
  // Old contents are released before the fields are overwritten.
  instances.resize(kMapNPCInstances);
  free_all(instances);
  // The file is stored by column: 300 words of x, then 300 of y, and so on, 600 bytes each. Slot 5
  // of column 2 is at 7 + 1200 + 10 = 1217. The 600 must stay in step with kMapNPCInstances, which
  // sets the column length when saving.
  auto column = [&bytes](std::int32_t c, std::int32_t i) {
    return word_at(bytes, std::size_t(kHeaderBytes + 600 * c + 2 * i));
  };
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) {
    NPCInstance& npc = instances[std::size_t(i)];
    npc.x = column(0, i) * 20;
    // Positions are stored in tiles of 20 pixels, and y one tile too high: a stored 5 becomes 80,
    // and save_npc_locations turns 80 back into 5.
    npc.y = (column(1, i) - 1) * 20;
    npc.id = column(2, i);
    npc.d = column(3, i);
    npc.fr = column(4, i);
    // Taken as unsigned so that a negative word also fails the test for pools 0 and 1.
    std::uint16_t pool = std::uint16_t(column(5, i));
    npc.pool = pool;
    if (pool > 1) {
      debug_at_errlvl(ErrorLevel::ErrorLine, "Invalid pool_id " + std::to_string(pool) + " for NPC instance " +
                                                 std::to_string(i) + " in npc location file " + filename);
      // The slot is emptied, not moved to another pool.
      npc.id = 0;
      npc.pool = 0;
    }
  }
}

void save_npc_locations(const std::string& filename, const NPCInstances& instances) {
  std::vector<std::uint8_t> out(std::size_t(kHeaderBytes), 0);
  // Slots beyond the vector's end are written as default instances, so the columns keep their full
  // length.
  auto at = [&instances](std::int32_t i) {
    return std::size_t(i) < instances.size() ? instances[std::size_t(i)] : NPCInstance{};
  };
  // A position between tiles goes to the nearest one: x 50 is 2.5 tiles and, in the default
  // rounding mode, becomes the even 2. The order of the six loops is the column order
  // load_npc_locations expects.
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, std::int32_t(std::nearbyint(at(i).x / 20.0)));
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, std::int32_t(std::nearbyint(at(i).y / 20.0)) + 1);
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, at(i).id);
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, at(i).d);
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, at(i).fr);
  for (std::int32_t i = 0; i < kMapNPCInstances; ++i) append_word(out, at(i).pool);
  write_file_bytes(filename, out);
}

void load_npc_instance(ReloadNode* node, NPCInstance& npc, XYPair offset) {
  if (NodeName(node) != "npc")
    debug_at_errlvl(ErrorLevel::ErrorLine,
                    "load_npc_instance: loading npc data into a node misnamed \"" + NodeName(node) + "\"");
  // Without an id the slot counts as empty and its other fields keep whatever they held, which is
  // why load_npc_instances releases the slot first.
  if (!HasChild(node, "id")) {
    npc.id = 0;
    return;
  }
  // Documents come from save files too: values past 32 bits are held at
  // the ends, and so are positions the offset moves past them.
  auto get = [node](const char* name) { return saturate_int32(ChildInteger(node, name, 0)); };
  // Ids are stored one lower than in memory, where 0 means empty: a stored 4 becomes 5.
  npc.id = one_above(ChildInteger(node, "id", 0));
  npc.pool = get("pool");
  // The offset is in tiles: a stored x of 100 with an offset of 2 gives 140. The sum is made in 64
  // bits so that it can't overflow before it is clamped.
  npc.x = saturate_int32(std::int64_t{get("x")} + 20 * std::int64_t{offset.x});
  npc.y = saturate_int32(std::int64_t{get("y")} + 20 * std::int64_t{offset.y});
  npc.z = get("z");
  npc.d = get("d");
  npc.fr = get("fr");
  npc.xgo = get("xgo");
  npc.ygo = get("ygo");
  // Cleared first because save_npc_instance leaves out extras that are 0.
  npc.extra = {0, 0, 0};
  for (ReloadNode* e = FirstChildNode(node, "extra"); e; e = NextSiblingNode(e, "extra")) {
    std::int64_t k = NodeInteger(e);
    if (k >= 0 && k <= 2)
      npc.extra[std::size_t(k)] = saturate_int32(ChildInteger(e, "int", 0));
    else
      debug_at_errlvl(ErrorLevel::ErrorLine, "bad npc extra " + std::to_string(k));
  }
  // These flags are set by the presence of the child; its value is not looked at.
  npc.ignore_walls = HasChild(node, "ignore_walls");
  npc.not_obstruction = HasChild(node, "not_obstruction");
  npc.suspend_use = HasChild(node, "suspend_use");
  npc.suspend_move = HasChild(node, "suspend_move");
}

void load_npc_instances(ReloadNode* node, NPCInstances& instances) {
  if (NodeName(node) != "npcs")
    debug_at_errlvl(ErrorLevel::ErrorLine, "WARNING: load_npc_instances expected a node named 'npcs' but found '" +
                                               NodeName(node) + "' instead.");
  // Driven by the slots, not the nodes: a slot without a node ends up released, and nodes numbered
  // past the vector's end are ignored. The caller chooses the size beforehand.
  for (std::size_t i = 0; i < instances.size(); ++i) {
    g_hooks.free_npc_instance(instances[i]);
    if (ReloadNode* n = FindChildByInteger(node, std::int64_t(i), "npc")) load_npc_instance(n, instances[i], {0, 0});
  }
}

void LOAD_NPC_INSTANCES(const std::string& filename, NPCInstances& instances) {
  ReloadDocument* doc = LOADDOCUMENT(filename, LOAD_WHOLE_TREE);
  if (!doc) {
    debug_at_errlvl(ErrorLevel::ErrorLine, "LOAD_NPC_INSTANCES: load failed");
    return;
  }
  if (ReloadNode* root = DocumentRoot(doc)) load_npc_instances(root, instances);
  FreeDocument(doc);
}

void save_npc_instance(ReloadNode* parent, std::int32_t i, const NPCInstance& npc, XYPair offset) {
  ReloadNode* n = AppendChildInteger(parent, "npc", i);
  if (!n) return;
  // The sign is dropped: ids 5 and -5 are both stored as 4 and load as 5. Widening first keeps the
  // absolute value of the lowest 32-bit number in range.
  SetChildInteger(n, "id", std::abs(std::int64_t{npc.id}) - 1);
  SetChildInteger(n, "pool", npc.pool);
  // Takes off the offset that load_npc_instance adds, so both need the same one for a position to
  // survive a round trip.
  SetChildInteger(n, "x", npc.x - 20 * offset.x);
  SetChildInteger(n, "y", npc.y - 20 * offset.y);
  SetChildInteger(n, "z", npc.z);
  SetChildInteger(n, "d", npc.d);
  SetChildInteger(n, "fr", npc.fr);
  // Left out when 0, which is what the loader assumes for a missing child.
  if (npc.xgo) SetChildInteger(n, "xgo", npc.xgo);
  if (npc.ygo) SetChildInteger(n, "ygo", npc.ygo);
  for (std::int32_t k = 0; k < 3; ++k)
    if (npc.extra[std::size_t(k)]) SetChildInteger(AppendChildInteger(n, "extra", k), "int", npc.extra[std::size_t(k)]);
  if (npc.ignore_walls) SetChildNull(n, "ignore_walls");
  if (npc.not_obstruction) SetChildNull(n, "not_obstruction");
  if (npc.suspend_use) SetChildNull(n, "suspend_use");
  if (npc.suspend_move) SetChildNull(n, "suspend_move");
  SetChildInteger(n, "edit", 0);
}

void save_npc_instances_node(ReloadNode* node, const NPCInstances& instances) {
  if (int count = ChildNodeCount(node); count > 0)
    debug_at_errlvl(ErrorLevel::ErrorLine, "WARNING: saving NPC instances to a Reload node that already has " +
                                               std::to_string(count) + " children!");
  for (std::size_t i = 0; i < instances.size(); ++i)
    if (instances[i].id != 0) save_npc_instance(node, std::int32_t(i), instances[i], {0, 0});
}

void save_npc_instances(const std::string& filename, const NPCInstances& instances) {
  ReloadDocument* doc = CreateDocument();
  if (!doc) return;
  ReloadNode* root = CREATENODE(doc, "npcs");
  if (root) {
    // The node is made the document's root before it is filled and serialized; if it can't be
    // created, no file is written.
    SETROOTNODE(doc, root);
    save_npc_instances_node(root, instances);
    SerializeBin(filename, doc);
  }
  FreeDocument(doc);
}

void set_npc_hooks(const NPCHooks& hooks) {
  NPCHooks h = hooks;
  // Works on a copy and gives free_npc_instance its default if the caller left it null, so a
  // partly filled table can be passed.
  hooks::fill_defaults(h, kDefaultHooks, &NPCHooks::free_npc_instance);
  g_hooks = h;
}
const NPCHooks& npc_hooks() { return g_hooks; }
void reset_npc_hooks() { g_hooks = kDefaultHooks; }
