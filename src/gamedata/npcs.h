// NPC definitions (what an NPC of an id looks like and does; a pool per
// map and one global pool) with their record file, and the two stored
// forms of a map's NPC instances: the column lump "l" and the "npcs"
// document.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/xypair.h"

namespace RELOAD {
struct ReloadNode;
}  // namespace RELOAD

constexpr std::int32_t kNPCDataFields = 19;
// Field numbers, as the scripts address them.
enum NPCDataField : std::int32_t {
  npcdPicture = 0, npcdPalette = 1, npcdMoveType = 2, npcdSpeed = 3, npcdTextbox = 4, npcdFaceType = 5,
  npcdItem = 6, npcdPushability = 7, npcdActivation = 8, npcdTag1 = 9, npcdTag2 = 10, npcdUsetag = 11,
  npcdScript = 12, npcdScriptArg = 13, npcdVehicle = 14, npcdDefaultZone = 15, npcdDefaultWallZone = 16,
  npcdIgnorePassmap = 17, npcdMoveSetting = 18,
};

struct NPCDefinition {
  std::array<std::int32_t, kNPCDataFields> fields{0, -1, 0, 4};
};
using NPCDefinitionPool = std::vector<NPCDefinition>;

// Field 0-18; another number is reported and gives 0 (or changes nothing).
std::int32_t GetNPCD(const NPCDefinition& definition, std::int32_t field);
void SetNPCD(NPCDefinition& definition, std::int32_t field, std::int32_t value);

// The whole pool from a definition file (at least one definition, the
// defaults when the file holds none).
void LOADNPCD(const std::string& filename, NPCDefinitionPool& pool);
void SAVENPCD(const std::string& filename, const NPCDefinitionPool& pool);
std::string globalnpcs_filename(std::int32_t set);

// One NPC on the current map. The game loop adds its own state.
struct NPCInstance {
  std::int32_t x = 0, y = 0, z = 0;  // pixels
  std::int32_t id = 0;                // definition id + 1; 0 empty, negative hidden
  std::int32_t pool = 0;
  std::int32_t xgo = 0, ygo = 0;
  std::int32_t d = 0, fr = 0;
  std::array<std::int32_t, 3> extra{};
  bool ignore_walls = false, not_obstruction = false, suspend_use = false, suspend_move = false;
};
constexpr std::int32_t kMapNPCInstances = 300;
using NPCInstances = std::vector<NPCInstance>;

void load_npc_locations(const std::string& filename, NPCInstances& instances);
void save_npc_locations(const std::string& filename, const NPCInstances& instances);
void load_npc_instance(RELOAD::ReloadNode* node, NPCInstance& instance, XYPair offset);
void load_npc_instances(RELOAD::ReloadNode* node, NPCInstances& instances);
void LOAD_NPC_INSTANCES(const std::string& filename, NPCInstances& instances);
void save_npc_instance(RELOAD::ReloadNode* parent, std::int32_t i, const NPCInstance& instance, XYPair offset);
void save_npc_instances_node(RELOAD::ReloadNode* node, const NPCInstances& instances);
void save_npc_instances(const std::string& filename, const NPCInstances& instances);

// What the NPC loaders call in the game loop above.
struct NPCHooks {
  // Frees what the game loop attached to an instance and empties it.
  // Default: zeroes the fields declared here.
  void (*free_npc_instance)(NPCInstance& instance) = nullptr;
};
void set_npc_hooks(const NPCHooks& hooks);
const NPCHooks& npc_hooks();
void reset_npc_hooks();
