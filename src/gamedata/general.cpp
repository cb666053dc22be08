/*
 * Unpacks flags and derived numbers from the gen words, and keeps one general.reld document in
 * memory for edits by path. The number helpers compute from gen afresh on each call, so they have
 * nothing to refresh. The document is shared through g_general: get_general_reld fills it, and
 * edits stay in memory until save_general_reld, which must run before close_general_reld or they
 * are lost.
 */
#include "gamedata/general.h"

#include <cmath>

#include "core/bitarray.h"
#include "core/filesys.h"
#include "core/messages.h"
#include "gamedata/session.h"
#include "graphics/sprites/spritetypes.h"
#include "storage/reload.h"
#include "storage/reload_ext.h"

using namespace RELOAD;
using RELOAD::EXT::NodeByPath;

namespace {

ReloadDocument* g_general = nullptr;

}  // namespace

bool read_general_bitset(std::int32_t bit) {
  if (bit < 16) return readbit_bool(gen(), 101, bit);
  if (bit < 48) return readbit_bool(gen(), 177, bit - 16);
  return readbit_bool(gen(), 222, bit - 48);
}

std::int32_t max_tag_number() { return read_general_bitset(32) ? 15999 : 999; }

std::int32_t gen_period_or_default() {
  if (gen()[229] > 0) return gen()[229];
  std::int32_t tick = gen()[198];
  if (tick == 0) return 1;
  // A tick of 44 gives 2.5, which rounds to 2; a tick of 300 gives about 0.37, which rounds to 0
  // and is raised to 1.
  std::int32_t period = std::int32_t(std::nearbyint(110.0 / tick));
  return period == 0 ? 1 : period;
}

std::int32_t gen_period_span() { return 2 * gen_period_or_default() - 1; }

std::int32_t gen_indexed_limit(const SpriteTypeInfo& entry) {
  std::int32_t word = entry.limit_word < 0 ? 0 : gen()[entry.limit_word];
  return word + entry.limit_offset;
}

ReloadNode* get_general_reld() {
  if (!g_general) {
    std::string path = workingdir_file("general.reld");
    if (is_file(path)) g_general = LOADDOCUMENT(path, 1);
  }
  if (!g_general) {
    debug_at_errlvl(ErrorLevel::LogOnly, "general.reld not present, creating");
    g_general = CreateDocument();
  }
  // A document just created has no root yet, and callers attach children to it straight away.
  if (!DocumentRoot(g_general)) SETROOTNODE(g_general, CREATENODE(g_general, "general_data"));
  return DocumentRoot(g_general);
}

void set_gen_bool(const std::string& path, bool value) {
  ReloadNode* node = NodeByPath(get_general_reld(), path, true);
  if (node) SetNodeInteger(node, value ? 1 : 0);
}

RELOAD::ReloadDocument* general_reld_document() { return g_general; }

void close_general_reld() {
  if (g_general) FreeDocument(g_general);
  g_general = nullptr;
}

void save_general_reld() {
  if (g_general) SerializeBin(workingdir_file("general.reld"), g_general);
}
