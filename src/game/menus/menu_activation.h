// What an item of a run-time menu does when the player selects it or a
// script uses it: a built-in screen, another menu, a text box or a script,
// then its tag changes and the closing of its menu.
#pragma once

#include <cstdint>

struct MenuDefItem;

// MenuDefItem::type.
enum MenuItemType : std::int32_t {
  kMenuItemCaption = 0,
  kMenuItemSpecial = 1,
  kMenuItemMenu = 2,
  kMenuItemTextbox = 3,
  kMenuItemScript = 4,
};

// The subtype of a special item: its built-in action.
enum MenuSpecial : std::int32_t {
  kSpecialItems = 0,
  kSpecialSpells = 1,
  kSpecialStatus = 2,
  kSpecialEquip = 3,
  kSpecialOrder = 4,
  kSpecialTeam = 5,
  kSpecialOrderOrTeam = 6,
  kSpecialMap = 7,
  kSpecialSave = 8,
  kSpecialLoad = 9,
  kSpecialQuit = 10,
  kSpecialVolume = 11,
  kSpecialMapAlways = 12,
  kSpecialSaveAlways = 13,
  kSpecialMargins = 14,
  kSpecialWindowed = 16,
  kSpecialFullscreen = 17,
  kSpecialMusic = 18,
  kSpecialSound = 19,
};

// False for disabled and unselectable captions and for the items that act
// only by Left and Right (margins, music, sound).
bool item_counts_as_activation(const MenuDefItem& item);
// item is a copy of the selected item; slot the stack slot of its menu.
// True when the item counted as activated.
bool activate_menu_item(const MenuDefItem& item, std::int32_t slot);
