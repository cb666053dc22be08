/*
 * Carries out one selected menu item in two stages. The item's type picks an action, which runs at
 * once or leaves a menu, a text box or a close in an Outcome; then the tags, the closing and the
 * rest of the Outcome follow in that order. The item must be a copy, as it is still read after its
 * menu may have been removed. Items that do not count as activations leave before the second
 * stage.
 */
#include "game/menus/menu_activation.h"

#include <string>

#include "game/display.h"
#include "game/game_state.h"
#include "game/loop_hooks.h"
#include "game/menus/menu_defs.h"
#include "game/menus/menu_engine_hooks.h"
#include "game/menus/menu_screens.h"
#include "game/menus/menu_stack.h"
#include "game/menus/quit_prompt.h"
#include "game/state/tags.h"
#include "gamedata/general.h"
#include "gamedata/names.h"
#include "gamedata/session.h"
#include "graphics/input/input_sampling.h"
#include "graphics/pages/backend_calls.h"
#include "script/fibres.h"
#include "script/interpreter.h"
#include "slices/planks.h"

namespace {

// What an item asks for once its own action is done.
struct Outcome {
  std::int32_t menu = -1;    // a menu record to open
  std::int32_t textbox = 0;  // a box to show
  bool close = false;
};

// A party of one is not asked whose screen to open.
std::int32_t pick_hero(std::int32_t text, const char* default_prompt) {
  // A negative result means nobody was picked, and the callers then open no screen.
  return menu_screen_hooks().pick_hero(short_name_from_table(text, default_prompt, 20), true);
}

void play_accept_sound() {
  // The stored number is one above the effect's, with 0 for silence: 5 plays effect 4.
  if (gen()[173] > 0) game_loop_hooks().play_sound_effect(gen()[173] - 1);
}

// A menu of the look of menu 0 holding the Music and Sound items. They
// come after the handles were given out, so they have none.
void open_volume_menu() {
  add_menu(-1, false);
  MenuDef& menu = menu_at(topmenu());
  Menu0Look look;
  load_menu0_look(look);
  menu.boxstyle = look.box_style;
  menu.textcolor = look.text_colour;
  menu.bits[kMenuTranslucent] = look.first_option_bit;
  menu.bordersize = look.border;
  menu.textalign = look.text_alignment;
  menu.min_chars = look.min_chars;
  for (const Menu0Look::Item& entry : look.items) {
    append_menu_item(menu, entry.caption, entry.type, entry.subtype);
    // append_menu_item links at the end of itemlist, so last is the item just made. Setting the
    // flag afterwards does not disturb the display order, as a new item is not disabled and so not
    // hidden.
    static_cast<MenuDefItem*>(menu.itemlist.last)->hide_if_disabled = entry.hide_when_disabled;
  }
  init_menu_state_for_menu(menu_state_at(topmenu()), &menu);
}

void special_action(const MenuDefItem& item, Outcome& out) {
  const MenuScreenHooks& screens = menu_screen_hooks();
  std::int32_t hero = -1;
  switch (item.subtype) {
    case kSpecialItems:
      out.textbox = screens.items_menu();
      out.close = out.textbox > 0;
      break;
    case kSpecialSpells:
      if ((hero = pick_hero(106, "Whose Spells?")) >= 0) screens.spells_menu(hero);
      break;
    case kSpecialStatus:
      if ((hero = pick_hero(104, "Whose Status?")) >= 0) screens.status_screen(hero);
      break;
    case kSpecialEquip:
      if ((hero = pick_hero(108, "Equip Who?")) >= 0) screens.equip_menu(hero, true);
      break;
    case kSpecialOrder:
      screens.hero_swap_menu(false);
      break;
    case kSpecialTeam:
      screens.hero_swap_menu(true);
      break;
    case kSpecialOrderOrTeam:
      screens.hero_swap_menu(read_general_bitset(5));
      break;
    case kSpecialMap:
    case kSpecialMapAlways:
      // The leader's trail entry is entry 0.
      screens.minimap(cats()[0].x, cats()[0].y);
      break;
    case kSpecialSave:
    case kSpecialSaveAlways: {
      const std::int32_t slot = screens.save_menu();
      if (slot >= 0) screens.save_game(slot);
      break;
    }
    case kSpecialLoad: {
      // Served at the end of the tick, after this tick's menu work.
      const std::int32_t slot = game_loop_hooks().load_menu();
      // Slots count from 0 here and from 1 in the request, so slot 0 is stored as 1; a negative
      // slot leaves no request.
      if (slot >= 0) play_state().load_request = LoadRequest{slot + 1, ""};
      break;
    }
    case kSpecialQuit:
      play_accept_sound();
      verify_quit();
      break;
    case kSpecialVolume:
      open_volume_menu();
      break;
    case kSpecialWindowed:
    case kSpecialFullscreen:
      backend_setwindowed(item.subtype == kSpecialWindowed);
      set_window_mode_changed(true);
      break;
    default:
      break;
  }
}

void queue_item_script(const MenuDefItem& item, std::int32_t slot) {
  // A slot outside the stack gives the item's own caption and record -1, so menu_at is not called
  // with it.
  const bool have_menu = slot >= 0 && slot <= topmenu();
  const std::string caption = have_menu ? menu_engine_hooks().menu_item_caption(item, menu_at(slot)) : item.caption;
  const std::int32_t record = have_menu ? menu_at(slot).record : -1;
  // This asks the top menu, which need not be the one at slot.
  const bool gameplay = topmenu() >= 0 && menu_at(topmenu()).bits[kMenuAllowGameplay];
  trigger_script(item.subtype, gameplay ? 4 : 3, true, "menuitem",
                 "item '" + caption + "' in menu " + std::to_string(record), 0);
  // The handle is passed only with gameplay allowed, so the extras are arguments 1 to 3 then and 0
  // to 2 otherwise.
  std::int32_t arg = 0;
  // The item is gone once its menu closes.
  if (gameplay) TRIGGER_SCRIPT_ARG(arg++, item.close_when_activated ? 0 : item.handle, "item handle");
  for (std::int32_t i = 0; i < 3; ++i) TRIGGER_SCRIPT_ARG(arg++, item.extra[i], "extra" + std::to_string(i));
}

}  // namespace

bool item_counts_as_activation(const MenuDefItem& item) {
  if (item.type == kMenuItemCaption) return item.subtype != 1 && item.subtype != 2;
  if (item.type == kMenuItemSpecial)
    return item.subtype != kSpecialMargins && item.subtype != kSpecialMusic && item.subtype != kSpecialSound;
  return true;
}

bool activate_menu_item(const MenuDefItem& item, std::int32_t slot) {
  const bool counts = item_counts_as_activation(item);
  Outcome out;
  switch (item.type) {
    case kMenuItemSpecial:
      special_action(item, out);
      break;
    case kMenuItemMenu:
      out.menu = item.subtype;
      break;
    case kMenuItemTextbox:
      out.textbox = item.subtype;
      break;
    case kMenuItemScript:
      queue_item_script(item, slot);
      break;
    default:
      break;
  }
  // A margins, music or sound item ends here, with its tags and closing flag ignored.
  if (!counts) return false;
  bool tag_changed = false;
  if (item.settag < -1 || item.settag > 1) {
    set_tag_or_onetime(item.settag, kTagBySign);
    tag_changed = true;
  }
  // The toggle reads the tag after settag has been applied, so the same tag in both fields ends up
  // opposite to what settag gave it.
  if (item.togtag > 1) {
    set_tag_or_onetime(item.togtag, check_tag_or_onetime(item.togtag, false) ? 0 : 1);
    tag_changed = true;
  }
  if (item.close_when_activated || out.close) {
    remove_menu(slot, !item.skip_close_script);
    // When the item is used from inside the interpreter, the key state is left alone.
    if (!inside_interpreter()) SETKEYS(play_state().text_input);
  }
  if (out.menu >= 0) add_menu(out.menu, false);
  if (out.textbox > 0) game_loop_hooks().show_textbox(out.textbox);
  // Hero and item tags are worked out before the dependents are refreshed, once even when both
  // fields changed a tag.
  if (tag_changed) {
    evaluate_hero_tags();
    evaluate_item_tags();
    refresh_tag_dependents(-1);
  }
  return true;
}
