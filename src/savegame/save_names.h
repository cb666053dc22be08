// The node names of the save document as name codes, and the small
// readers every section shares. Every reader of the
// document switches on these codes: all of them are registered in one
// group with one code a name, so that a name two sections share (stats,
// id, x, slot...) means the same code in both, and reading one section
// never drops the codes another is using.
#pragma once

#include <cstdint>

namespace RELOAD {
struct ReloadDocument;
struct ReloadNode;
}  // namespace RELOAD

enum SaveName : std::int32_t {
  snUnknown = 0,
  // The root and its sections.
  snVer = 1, snGameClient, snState, snScript, snSlices, snMaps, snTags, snOnetime, snParty, snInventory,
  snShops, snVehicle,
  // state
  snCurrentMap, snCaterpillar, snHero, snX, snY, snD, snRandomBattleCountdown, snCamera, snMode, snArg1,
  snArg2, snArg3, snArg4, snGold, snPlaytime, snDays, snHours, snMinutes, snSeconds, snTextbox, snBackdrop,
  snDamageCap, snLevelCap, snStats, snStat, snCap,
  // script
  snGlobals, snGlobal, snInt, snStrings, snString, snStr, snCol, snBgcol, snVisible, snStyle,
  snGameoverScript, snLoadgameScript, snId, snName, snSuspend, snNpcs, snPlayer, snObstruction,
  snHerowalls, snNpcwalls, snRandomenemies, snBoxadvance, snOverlay, snAmbientmusic,
  // slices, tags, onetime
  snSpriteLayer, snCount, snData,
  // vehicle
  snActive, snNpc, snOldSpeed, snMounting, snRising, snFalling, snInitDismount, snTriggerCleanup, snAhead,
  // party
  snSlot, snLocked, snCur, snMax, snBase, snLev, snLevGain, snExp, snExpNext, snExpMult, snDefWep, snHand,
  snFrame, snInBattle, snPic, snPal, snWalkabout, snPortrait, snSpellLists, snList, snSpells, snSpell,
  snAttack, snLevelMp, snVal, snEquipment, snEquip, snItem, snElements, snElement, snDamage,
  snRenameOnAdd, snRenameOnStatus, snHideEmptyLists, snBattleMenus, snWep, snWeak, snStrong, snAbsorb,
  // inventory, shops, maps
  snSize, snSlots, snNum, snShop, snStock, snOrigType, snOrigId, snOrigStock, snMap,
  snLastSaveName,
};

// Registers the codes with the document once; later calls cost a look-up.
void register_save_name_codes(RELOAD::ReloadDocument* doc);
// The code of a node's name; snUnknown for names outside the table, and
// for a node of a document whose codes were not registered.
SaveName save_name_code(const RELOAD::ReloadNode* node);

// The first child with that code; null when there is none.
RELOAD::ReloadNode* child_by_code(RELOAD::ReloadNode* parent, SaveName code);
// A node's integer held at the ends of the 32-bit range.
std::int32_t node_int32(const RELOAD::ReloadNode* node);
// child_by_code's integer; 0 when the child is missing.
std::int32_t child_int32(RELOAD::ReloadNode* parent, SaveName code);
// A node's number; fallback for a NaN or an infinity.
double node_float(const RELOAD::ReloadNode* node, double fallback);
// "savegame:" + line + ", in " + routine + ": unexpected node " + path +
// the node's name, through save_slot_error.
void report_unexpected(std::int32_t line, const char* routine, const char* path, const RELOAD::ReloadNode* node);
